#include "ui/menu_bar.h"

#include "core/base/version.h"
#include "core/preset/preset.h"
#include "shell/widgets.h"
#include "ui/editor_state.h"
#include "ui/export_job.h"
#include "ui/files.h"
#include "ui/host.h"

#include <string>

namespace caelumix {
namespace {

// The built-in presets of one box type, in the table's order. Each entry closes the menu
// with the submenus it was opened from.
void preset_menu_items(EditorState& state, BoxType type) {
  for (const Preset& preset : state.presets) {
    if (preset.type != type) continue;
    if (gui::menu_item(preset.name)) {
      state.status = "Started from " + preset.name + ".";
      adopt_preset(state, preset, std::nullopt);
    }
  }
}

void new_from_preset_menu(EditorState& state) {
  for (BoxType type : {BoxType::abstract, BoxType::space, BoxType::landscape}) {
    if (gui::Menu menu(box_type_label(type)); menu) preset_menu_items(state, type);
  }
}

void file_menu(EditorState& state, Host& host) {
  if (gui::Menu menu("New from preset"); menu) new_from_preset_menu(state);
  if (gui::menu_item("Open .cmxp\u2026", gui::command_shortcut_text('O'))) host.open_preset();
  if (gui::menu_item("Save .cmxp\u2026", gui::command_shortcut_text('S'))) save_preset(state, host);
  gui::separator();
  const bool idle = !state.export_job;
  if (gui::menu_item("Export strip\u2026", gui::command_shortcut_text('E'), idle)) start_export(state);
}

void view_menu(PreviewCamera& camera, PreviewMode& mode) {
  // A click on the mode already shown sets it again; either way the entry closes the menu.
  gui::selectable_value(mode, PreviewMode::look_around, "Look around");
  gui::selectable_value(mode, PreviewMode::strip_view, "Strip");
  gui::separator();
  if (gui::menu_item("Reset the view")) camera = PreviewCamera{};
}

void version_label() { gui::weak_label("Caelumix " + std::string(VERSION)); }

}  // namespace

void menu_bar(EditorState& state, Host& host) {
  if (gui::Menu menu("File"); menu) file_menu(state, host);
  if (gui::Menu menu("View"); menu) view_menu(state.camera, state.preview_mode);
  gui::RightToLeft at_right_end;
  version_label();
}

}  // namespace caelumix
