#include "ui/menu_bar.h"

#include "ui/editor_state.h"

namespace caelumix {

void menu_bar(EditorState&, Host&) {}

}  // namespace caelumix
