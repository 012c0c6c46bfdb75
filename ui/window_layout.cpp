/*
 * Takes the command shortcuts out of the frame's input and fills the window's five panels. The
 * shortcuts come back as flags for the caller to act on; nothing is opened, saved or exported
 * here. The panel contents all work on the one EditorState passed in, so they need no links to
 * each other.
 */
#include "ui/window_layout.h"

#include "shell/frame.h"
#include "shell/shortcuts.h"
#include "shell/widgets.h"
#include "ui/editor_panel.h"
#include "ui/editor_state.h"
#include "ui/export_row.h"
#include "ui/menu_bar.h"
#include "ui/preview_widget.h"
#include "ui/source_view.h"

#include <array>


namespace caelumix {
namespace {

// Panel ids, fixed for the run: the side panels keep their widths under them.
constexpr const char* TOP_PANEL = "top panel";
constexpr const char* BOTTOM_PANEL = "bottom panel";
constexpr const char* LEFT_PANEL = "editor panel";
constexpr const char* RIGHT_PANEL = "source panel";
constexpr const char* CENTRAL_PANEL = "preview panel";

void top_bar(EditorState& state, Host& host) {
  gui::MenuBar bar;
  menu_bar(state, host);
}

void bottom_bar(EditorState& state) {
  gui::space(4);
  {
    // The inner braces end the row's lifetime here, before the status label is drawn.
    gui::Row row;
    export_line(state);
  }
  gui::label(state.status);
  gui::space(2);
}

void left_panel(EditorState& state) {
  // Must stay alive until the function returns, so that the whole editor panel is drawn inside it.
  gui::ScrollArea scroll("editor scroll");
  editor_panel(state);
}

}  // namespace

CommandShortcuts consume_editor_shortcuts() {
  constexpr std::array<int, 3> keys{KEY_O, KEY_S, KEY_E};
  CommandShortcuts pressed;
  // Each key sets its own flag: O and S in one frame give open and save, with export_strip still
  // false.
  for (int key : consume_command_keys(ImGui::GetIO(), keys)) {
    if (key == KEY_O) pressed.open = true;
    if (key == KEY_S) pressed.save = true;
    if (key == KEY_E) pressed.export_strip = true;
  }
  return pressed;
}

void lay_out_panels(EditorState& state, Frame& frame, Host& host) {
  gui::Panels panels;
  panels.top(TOP_PANEL, [&] { top_bar(state, host); });
  panels.bottom(BOTTOM_PANEL, [&] { bottom_bar(state); });
  panels.left(LEFT_PANEL, {290, 240}, [&] { left_panel(state); });
  panels.right(RIGHT_PANEL, {260, 180}, [&] { source_panel(state); });
  panels.central(CENTRAL_PANEL, [&] { show_preview(state, frame); });
  // A panel that measured itself anew this frame looks different in the next one.
  if (gui::needs_another_frame()) frame.request_repaint();
}

}  // namespace caelumix
