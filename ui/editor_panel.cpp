/*
 * Draws the editor's left column anew each frame, from the preset buttons down to the selected
 * layer's parameters. The widgets get references into state.preset, so an edit lands there at
 * once, and EditorState::update finds it afterwards by comparing with its synced copy. Order
 * matters: the preset buttons come first because a click can replace the preset the sections below
 * show, and the layer list comes before the selected layer because it can change both the list and
 * the selection.
 */
#include "ui/editor_panel.h"

#include "core/preset/preset.h"
#include "shell/widgets.h"
#include "ui/editor_state.h"
#include "ui/files.h"
#include "ui/gradient_stops.h"
#include "ui/layer_list.h"
#include "ui/layer_params.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace caelumix {
namespace {

// The order of the preset groups and of the entries in the Type combo alike.
constexpr std::array<BoxType, 3> BOX_TYPES{BoxType::abstract, BoxType::space, BoxType::landscape};
// Crunched pixels on a face's side offered after "Full" (0, the export's own size).
constexpr std::array<std::uint32_t, 8> PIXEL_SIZES{64, 96, 128, 192, 256, 384, 512, 1024};

constexpr float COLUMN_SPACING = 8;
constexpr float ROW_SPACING = 6;

// An edited preset keeps its built-in's button selected while it keeps the name.
void preset_buttons(EditorState& state, BoxType type) {
  for (const Preset& preset : state.presets) {
    if (preset.type != type) continue;
    // Selection goes by name alone: renaming the preset in the box section clears its button, and
    // typing another built-in's name lights that one.
    if (gui::selectable(preset.name, preset.name == state.preset.name)) {
      state.status = "Started from " + preset.name + ".";
      // preset is a reference into state.presets and the loop is still walking that vector, so
      // adopt_preset must leave the vector as it is.
      adopt_preset(state, preset, std::nullopt);
    }
  }
}

void box_type_options(BoxType& type) {
  for (BoxType t : BOX_TYPES) gui::selectable_value(type, t, box_type_label(t));
}

// Serves the closed combo as well as its entries, so a size outside PIXEL_SIZES still reads
// properly: 100 gives "100 a face".
std::string pixels_text(std::uint32_t pixels) {
  return pixels == 0 ? std::string("Full") : std::to_string(pixels) + " a face";
}

void pixels_options(std::uint32_t& pixels) {
  gui::selectable_value(pixels, std::uint32_t{0}, pixels_text(0));
  for (std::uint32_t n : PIXEL_SIZES) gui::selectable_value(pixels, n, pixels_text(n));
}

void turn_row(std::array<float, 3>& turn) {
  // Holds the three fields together as one cell, which keeps the two-column grid pairing labels
  // with widgets.
  gui::Row row;
  gui::drag_value("yaw", turn[0], {.min = -180, .max = 180, .speed = 0.5, .suffix = "\u00b0"});
  gui::drag_value("pitch", turn[1], {.min = -90, .max = 90, .speed = 0.5, .suffix = "\u00b0"});
  gui::drag_value("roll", turn[2], {.min = -180, .max = 180, .speed = 0.5, .suffix = "\u00b0"});
}

void crunch_rows(CrunchSettings& crunch) {
  gui::label("Colours");
  // Logarithmic because 2 to 256 is seven doublings: 16 sits three sevenths along, where a linear
  // slider would squeeze it into the first 6%.
  gui::slider("colours", crunch.colours, 2u, 256u, {.logarithmic = true});
  gui::label("Pixels");
  gui::hover_text("A face's side in crunched pixels, blown up with hard edges. Full: the export's own.");
  if (gui::Combo combo("pixels", pixels_text(crunch.pixels)); combo) pixels_options(crunch.pixels);
  gui::label("Dither");
  gui::hover_text("How much the ordered dither mixes neighbouring colours.");
  gui::slider("dither", crunch.dither, 0.0f, 1.0f);
}

// Each label and its widget make one row of the grid.
void box_section(std::string& name, BoxType& type, std::uint32_t& seed, std::array<float, 3>& turn,
                 std::optional<CrunchSettings>& crunch) {
  gui::label("Name");
  gui::text_field("name", name);
  gui::label("Type");
  if (gui::Combo combo("type", box_type_label(type)); combo) box_type_options(type);
  gui::label("Seed");
  // The upper bound is the largest 32-bit value, so every seed can be reached.
  gui::drag_value("seed", seed, {.min = 0, .max = 4294967295.0, .speed = 1});
  gui::label("Turn");
  gui::hover_text("Yaw, pitch and roll of the whole box, in degrees. The export bakes it in.");
  turn_row(turn);
  gui::label("Crunch");
  gui::hover_text("The retro look: few colours made from the box's own, an ordered dither, and big square pixels.");
  // Ticking always starts from the same values: unticking forgets the ones set before.
  bool on = crunch.has_value();
  // Assigned only on a click; doing it every frame would put the defaults back over whatever
  // crunch_rows had changed.
  if (gui::checkbox("crunch", on)) crunch = on ? std::optional<CrunchSettings>(CrunchSettings{}) : std::nullopt;

  // Tested after the box, so the rows come in the frame of the tick.
  if (crunch) crunch_rows(*crunch);
}

// What a kind shows below its rows: a gradient's stops, or a note for three kinds.
void below_the_rows(Layer& layer) {
  switch (layer.kind()) {
    case LayerKind::gradient:
      // std::get throws if the variant holds another type, so kind() has to agree with params.
      gradient_stops_editor(std::get<GradientParams>(layer.params).stops);
      break;
    case LayerKind::terrain:
      gui::small_weak_label(
          "The first terrain shapes the ground; the eye stands at the middle of its map. "
          "Water and lava fill it up to their level.");
      break;
    case LayerKind::planet:
      gui::small_weak_label("Lit by the first sun. Made huge and put below (toward 0 -90), it is the view from orbit.");
      break;
    case LayerKind::calibration:
      gui::label(
          "Each face coloured and named (+X, \u2212X \u2026), an arrow pointing up its image, and a grid of "
          "eighths. Export it and load the strip somewhere to see which way round it lands.");
      break;
    default:
      break;
  }
}

void selected_layer(Layer& layer, std::size_t index) {
  gui::separator();
  gui::heading(std::to_string(index + 1) + ". " + std::string(kind_label(layer.kind())));
  {
    // The inner block ends the grid before below_the_rows, whose notes and stops editor would
    // otherwise be laid out as grid cells.
    gui::Grid grid("layer", 2, COLUMN_SPACING, ROW_SPACING);
    layer_params(layer.opacity, layer.blend, layer.params);
  }
  below_the_rows(layer);
}

}  // namespace

void editor_panel(EditorState& state) {
  gui::space(4);
  gui::heading("Presets");
  for (BoxType type : BOX_TYPES) {
    // Keeps widget ids apart between groups, should two types hold presets of the same name.
    gui::IdScope scope(box_type_word(type));
    gui::small_weak_label(box_type_label(type));
    gui::WrapRow row;
    preset_buttons(state, type);
  }

  gui::separator();
  gui::heading("Box");
  {
    Preset& preset = state.preset;
    gui::Grid grid("box", 2, COLUMN_SPACING, ROW_SPACING);
    box_section(preset.name, preset.type, preset.seed, preset.turn, preset.crunch);
  }

  gui::separator();
  std::vector<Layer>& layers = state.preset.layers;
  layer_list(layers, state.selected);
  // Checked after layer_list has run, since a removal there can leave the index past the end: with
  // three layers, a selection of 3 draws nothing.
  if (state.selected && *state.selected < layers.size()) selected_layer(layers[*state.selected], *state.selected);
}

}  // namespace caelumix
