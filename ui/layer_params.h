#pragma once
// The rows that edit the selected layer inside the editor panel's two-column grid: opacity,
// blend, and the parameters of its kind. Each row is two cells (a label and its widget), so
// the caller's grid moves on to the next row by itself.

#include "core/preset/preset.h"

namespace caelumix {

void layer_params(float& opacity, BlendMode& blend, LayerParams& params);

}  // namespace caelumix
