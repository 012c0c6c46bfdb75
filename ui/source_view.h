#pragma once
// The right panel: the preset as its cmxp text, edited in place and read back at every change.

namespace caelumix {

struct EditorState;

// The heading, the note, the reading fault while there is one, and the text in a scroll area
// that fills the rest of the panel.
void source_panel(EditorState& state);

// The code editor on `state.source`. A frame that changed the text reads it whole: a text that
// reads becomes the edited preset (the text stays as typed), a faulty one only sets
// `source_error`. A frame without a change reads nothing.
void source_editor(EditorState& state);

}  // namespace caelumix
