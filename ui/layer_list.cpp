/*
 * Draws the layer rows and edits the list and the selection in place. Checkbox and label clicks
 * take effect at once, while a move or removal is only recorded by its row and carried out after
 * the loop, so indices and references stay good while rows are drawn.
 */
#include "ui/layer_list.h"

#include "shell/widgets.h"
#include "ui/add_layer_menu.h"

#include <algorithm>
#include <variant>

namespace caelumix {
namespace {

void layers_header(std::vector<Layer>& layers, std::optional<std::size_t>& selected) {
  gui::Row row;
  gui::heading("Layers");
  gui::RightToLeft at_right_end;
  add_layer_menu(layers, selected);
}

// Added from the right end: the cross, then down, then up, so they read ⬆ ⬇ 🗙.
void layer_controls(std::size_t i, std::size_t count, std::optional<LayerAction>& action) {
  // A delta of 0 stands for removal; the one action slot is shared by all rows, so a later click
  // in the same frame would replace an earlier one.
  if (gui::remove_button("Remove")) action = LayerAction{i, 0};
  {
    gui::Disabled disabled(i + 1 >= count);
    if (gui::small_button("\u2b07")) action = LayerAction{i, +1};
    gui::hover_text("Later (drawn over more)");
  }
  {
    gui::Disabled disabled(i == 0);
    if (gui::small_button("\u2b06")) action = LayerAction{i, -1};
    gui::hover_text("Earlier (drawn under more)");
  }
}

void layer_row(std::vector<Layer>& layers, std::optional<std::size_t>& selected, std::size_t i,
               std::optional<LayerAction>& action, std::size_t count) {
  Layer& layer = layers[i];
  gui::Row row;
  // The layer stores the opposite of what the box shows, so it is flipped both ways.
  bool shown = !layer.hidden;
  if (gui::checkbox("shown", shown)) layer.hidden = !shown;
  gui::hover_text("Shown");
  {
    // The buttons before the label, so that the label ends before them (cut where it must).
    gui::RightToLeft at_right_end;
    layer_controls(i, count, action);
  }
  // With nothing selected the comparison is false for every row.
  if (gui::selectable(layer_row_label(layer, i), selected == i)) selected = i;
}

}  // namespace

std::string layer_row_label(const Layer& layer, std::size_t index) {
  std::string label = std::to_string(index + 1) + ". ";
  if (const auto* light = std::get_if<LightParams>(&layer.params))
    return label + "Light, " + std::string(shape_label(light->shape));
  if (const auto* planet = std::get_if<PlanetParams>(&layer.params))
    return label + "Planet, " + std::string(surface_label(planet->surface));
  return label + std::string(kind_label(layer.kind()));
}

void apply_layer_action(std::vector<Layer>& layers, std::optional<std::size_t>& selected,
                        const LayerAction& action) {
  const std::size_t i = action.index;
  // Also covers an empty list, so the code below can rely on a valid index.
  if (i >= layers.size()) return;
  if (action.delta == 0) {
    layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i));
    if (layers.empty()) selected.reset();
    else selected = std::min(i, layers.size() - 1);
    return;
  }
  // The buttons' enable rules keep the other place inside the list.
  if (action.delta < 0 ? i == 0 : i + 1 >= layers.size()) return;
  // Only the sign of delta counts, so a move is always one place.
  const std::size_t other = action.delta < 0 ? i - 1 : i + 1;
  std::swap(layers[i], layers[other]);
  selected = other;
}

void layer_list(std::vector<Layer>& layers, std::optional<std::size_t>& selected) {
  layers_header(layers, selected);
  gui::small_weak_label("Drawn top to bottom: each layer over the ones above it.");
  // Every row sees the same list: moves and removals wait for the last one.
  const std::size_t count = layers.size();
  std::optional<LayerAction> action;
  for (std::size_t i = 0; i < count; ++i) {
    // Rows repeat the same widget names, so each needs its own scope; it follows the position, not
    // the layer.
    gui::IdScope scope("layer " + std::to_string(i + 1));
    layer_row(layers, selected, i, action, count);
  }
  if (action) apply_layer_action(layers, selected, *action);
  if (count == 0) gui::weak_label("No layers: the box is black. Add one.");
}

}  // namespace caelumix
