#include "ui/editor_panel.h"

#include "ui/editor_state.h"

namespace caelumix {

void editor_panel(EditorState&) {}

}  // namespace caelumix
