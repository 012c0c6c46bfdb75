#pragma once
// The "Add" menu of the layer list's header: the fifteen kinds in five groups; a click puts a
// new layer of that kind, with its defaults, just after the selected layer and selects it.

#include "core/preset/preset.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace caelumix {

// Disabled once the list holds MAX_LAYERS layers, the most a preset may read back.
void add_layer_menu(std::vector<Layer>& layers, std::optional<std::size_t>& selected);

}  // namespace caelumix
