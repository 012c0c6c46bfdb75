#pragma once
// A gradient's stops below its parameter grid: one row a stop, removal and "Add a stop".

#include "core/preset/preset.h"
#include "shell/widgets.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace caelumix {

// The "Stops" label, the grid of stops, then "Add a stop". Edits `stops` in place; a stop's
// removal is applied after its grid, so every row of a frame sees the same list.
void gradient_stops_editor(std::vector<GradientStop>& stops);

// The body of the stops grid: a row for each of the first `count` stops; a click on a row's
// cross records that stop in `removal`.
void gradient_stops(gui::Grid& grid, std::size_t count, std::vector<GradientStop>& stops,
                    std::optional<std::size_t>& removal);

// Inserts a stop in the middle of the widest gap between 0, the stops and 1 (the first of
// equal gaps), with the colour bytes of the stop before the gap (the first stop's for the
// first gap; grey for an empty list) and intensity 1.
void add_stop(std::vector<GradientStop>& stops);

}  // namespace caelumix
