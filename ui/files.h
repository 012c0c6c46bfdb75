#pragma once
// Files to the edited preset and back: opening checks and reads a file's bytes, adopting makes
// a preset the edited one, saving writes the canonical text through the host's save dialog.
// They report through the status line only.

#include "core/preset/preset.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace caelumix {

struct EditorState;
class Host;

void open_file(EditorState& state, const std::string& name, std::span<const std::uint8_t> bytes);
void adopt_preset(EditorState& state, Preset preset, std::optional<std::string> file_name);
void save_preset(EditorState& state, Host& host);


}  // namespace caelumix
