#include "ui/add_layer_menu.h"

#include "shell/widgets.h"

#include <algorithm>

namespace caelumix {
namespace {

// Menu positions that start a new group: sky, ground, space, shapes, the test pattern.
bool starts_group(std::size_t position) {
  return position == 4 || position == 7 || position == 11 || position == 14;
}

// Just after the selected layer, so the new one is drawn over it; at the end without one.
void insert_layer(std::vector<Layer>& layers, std::optional<std::size_t>& selected, LayerParams params) {
  const std::size_t at = selected ? std::min(*selected + 1, layers.size()) : layers.size();
  layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), new_layer(std::move(params)));
  selected = at;
}

void add_layer_items(std::vector<Layer>& layers, std::optional<std::size_t>& selected) {
  std::vector<LayerParams> kinds = default_kinds();
  for (std::size_t position = 0; position < kinds.size(); ++position) {
    if (starts_group(position)) gui::separator();
    // The entry closes the menu itself.
    if (gui::menu_item(kind_label(kind_of(kinds[position]))))
      insert_layer(layers, selected, std::move(kinds[position]));
  }
}

}  // namespace

void add_layer_menu(std::vector<Layer>& layers, std::optional<std::size_t>& selected) {
  if (gui::MenuButton menu("Add", layers.size() < MAX_LAYERS); menu) add_layer_items(layers, selected);
}

}  // namespace caelumix
