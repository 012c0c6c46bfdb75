#include "ui/source_view.h"

#include "ui/editor_state.h"

namespace caelumix {

void source_panel(EditorState&) {}

}  // namespace caelumix
