#pragma once
// The editor window's five panels and the shortcuts taken before them.

namespace caelumix {

struct EditorState;
class Frame;
class Host;

// The command+O, S and E presses of this frame, taken out of the input before any widget
// sees them.
struct CommandShortcuts {
  bool open = false;
  bool save = false;
  bool export_strip = false;
};
CommandShortcuts consume_editor_shortcuts();

// Top: the menu bar; bottom: the export row and the status line; left: presets, box and
// layers; right: the source text; centre: the preview.
void lay_out_panels(EditorState& state, Frame& frame, Host& host);

}  // namespace caelumix
