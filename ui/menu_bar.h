#pragma once
// The menu bar of the window's top panel: File, View and the program's version at the right.

namespace caelumix {

struct EditorState;
class Host;

void menu_bar(EditorState& state, Host& host);

}  // namespace caelumix
