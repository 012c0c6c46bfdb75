#include "ui/layer_params.h"

namespace caelumix {

void layer_params(float&, BlendMode&, LayerParams&) {}

}  // namespace caelumix
