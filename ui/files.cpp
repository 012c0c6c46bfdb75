/*
 * Moves a preset between file bytes and the editor state. open_file checks the bytes as UTF-8,
 * parses them and passes the result to adopt_preset, which replaces the preset together with the
 * selection, source text, file name and title that go with it. save_preset writes the current
 * preset through the host and takes over the chosen name. A failed open or save changes nothing
 * but the status.
 */
#include "ui/files.h"

#include "core/base/paths.h"
#include "core/base/utf8.h"
#include "core/preset/cmxp.h"
#include "ui/editor_state.h"
#include "ui/host.h"

#include <string_view>
#include <variant>

namespace caelumix {
void open_file(EditorState& state, const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!is_utf8(text)) {
    state.status = name + " is not text: a .cmxp is a text file.";
    return;
  }
  ParseResult read = parse_preset(text);
  if (const ParseError* error = std::get_if<ParseError>(&read)) {
    state.status = name + ": " + parse_error_text(*error);
    return;
  }
  state.status = "Opened " + name + ".";
  adopt_preset(state, std::get<Preset>(std::move(read)), name);
}

void adopt_preset(EditorState& state, Preset preset, std::optional<std::string> file_name) {
  state.selected = preset.layers.empty() ? std::nullopt : std::optional<std::size_t>(0);
  // The source text and the synced copy are taken before `preset` is moved from; the title is then
  // built from state.preset.
  state.source = write_preset(preset);
  state.source_error.reset();
  state.synced = preset;
  state.preset = std::move(preset);
  state.file_name = std::move(file_name);
  state.title = window_title(state.preset);
}

void save_preset(EditorState& state, Host& host) {
  const std::string suggested = state.file_name ? *state.file_name : file_stem(state.preset.name) + ".cmxp";
  const std::string text = write_preset(state.preset);
  const auto outcome = host.save_file(
      suggested, "Caelumix preset", "cmxp",
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!outcome) return;  // cancelled: nothing changes
  if (!outcome->saved) {
    state.status = "Could not save " + suggested + ": " + outcome->text;
    return;
  }
  state.status = "Saved " + outcome->text + ".";
  const std::string_view name = final_component(outcome->text);
  // A path without a final component falls back to the suggested name.
  state.file_name = name.empty() ? suggested : lossy_utf8(name);
}

}  // namespace caelumix
