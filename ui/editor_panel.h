#pragma once
// The left panel: the built-in presets, the box settings, the layer list and the selected
// layer's parameters.

namespace caelumix {

struct EditorState;

void editor_panel(EditorState& state);

}  // namespace caelumix
