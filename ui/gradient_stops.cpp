#include "ui/gradient_stops.h"

namespace caelumix {

void gradient_stops_editor(std::vector<GradientStop>&) {}

}  // namespace caelumix
