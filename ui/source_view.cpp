#include "ui/source_view.h"

#include "core/preset/cmxp.h"
#include "shell/widgets.h"
#include "ui/editor_state.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace caelumix {
namespace {

// "##": the editor shows no label.
constexpr const char* EDITOR_ID = "##source";
constexpr int EDITOR_ROWS = 30;

// A selection at or past the new end becomes the last layer (none without layers); one below
// it stays, even when it now names another layer.
std::optional<std::size_t> clamp_selection(std::optional<std::size_t> selected, std::size_t count) {
  if (!selected || *selected < count) return selected;
  if (count == 0) return std::nullopt;
  return count - 1;
}

void read_source(EditorState& state) {
  ParseResult read = parse_preset(state.source);
  if (const ParseError* error = std::get_if<ParseError>(&read)) {
    state.source_error = parse_error_text(*error);
    return;
  }
  Preset& preset = std::get<Preset>(read);
  state.source_error.reset();
  state.selected = clamp_selection(state.selected, preset.layers.size());
  // `synced` equal to `preset` keeps the sync step from rewriting the text as typed.
  state.synced = preset;
  state.preset = std::move(preset);
  state.title = window_title(state.preset);
}

}  // namespace

void source_panel(EditorState& state) {
  gui::space(4);
  gui::heading("Source");
  gui::text("The preset as its .cmxp. Edit it here or in the panels: each follows the other.",
            {.font = gui::Font::small, .tone = gui::Tone::weak, .wrap = true});
  if (state.source_error) gui::error_label(*state.source_error);
  // Sideways too: a line wider than the panel shows whole by scrolling, not cut at the edge.
  gui::ScrollArea scroll("source scroll", gui::ScrollSize::fill, gui::ScrollAxes::both);
  source_editor(state);
}

void source_editor(EditorState& state) {
  if (gui::code_editor(EDITOR_ID, state.source, EDITOR_ROWS)) read_source(state);
}

}  // namespace caelumix
