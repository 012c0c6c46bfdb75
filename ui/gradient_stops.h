#pragma once
// A gradient's stops below its parameter grid: one row a stop, removal and "Add a stop".

#include "core/preset/preset.h"

#include <vector>

namespace caelumix {

void gradient_stops_editor(std::vector<GradientStop>& stops);

}  // namespace caelumix
