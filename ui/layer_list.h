#pragma once
// The editor panel's layer list: the "Layers" header with the Add menu, a note on the drawing
// order, one row per layer (shown box, selectable label, move and remove buttons), and the
// move or removal clicked in the frame, applied after the last row.

#include "core/preset/preset.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace caelumix {

// A row's button clicked in this frame: delta 0 removes the layer at `index`, +1 moves it one
// place later (drawn over more), -1 one place earlier.
struct LayerAction {
  std::size_t index = 0;
  std::int32_t delta = 0;
};

// The whole section; `selected` follows moves and removals.
void layer_list(std::vector<Layer>& layers, std::optional<std::size_t>& selected);

// "{n}. {Kind}", or for a light "{n}. Light, {Shape}" and a planet "{n}. Planet, {Surface}".
std::string layer_row_label(const Layer& layer, std::size_t index);

// Applies a row's action once all rows are drawn: the selection goes to the moved layer, or
// after a removal to the one that took its place (the new last one at the end).
void apply_layer_action(std::vector<Layer>& layers, std::optional<std::size_t>& selected,
                        const LayerAction& action);

}  // namespace caelumix
