#pragma once
// The right panel: the preset as its cmxp text, edited in place and read back at every change.

namespace caelumix {

struct EditorState;

void source_panel(EditorState& state);

}  // namespace caelumix
