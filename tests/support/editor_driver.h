#pragma once
// The whole editor driven frame by frame without a window or GPU: its state, a recording
// host and the headless GUI, with the update as the frame's ui. A test with a running export
// (started from a menu, or set by hand) sets `panels_only` first, so that frames lay the
// panels out without stepping the job, which would need a renderer.

#include "core/preset/cmxp.h"
#include "core/preset/preset.h"
#include "shell/item_log.h"
#include "tests/support/headless_gui.h"
#include "tests/support/recording_host.h"
#include "ui/editor_state.h"
#include "ui/window_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace caelumix::test {

inline Preset read_preset(std::string_view text) {
  ParseResult read = parse_preset(text);
  if (const auto* error = std::get_if<ParseError>(&read)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->message;
    return {};
  }
  return std::get<Preset>(std::move(read));
}

struct EditorDriver {
  explicit EditorDriver(ImVec2 display = {1440, 880}) : gui(display) {}

  void frame() { gui.frame(ui); }
  void frames(int count) { gui.frames(count, ui); }
  // Opens a cmxp text as a file chosen in the open dialog would be.
  void open(std::string_view text, std::string name = "test.cmxp") {
    host.loaded.push_back({std::move(name), {text.begin(), text.end()}});
    settle();
  }
  // Draws frames until the layout stops changing, so the next input lands where the log
  // says. A panel or scroll area measured anew asks for another frame; ImGui shows or hides a
  // scroll bar a frame after that without asking, hence a few quiet frames in a row.
  void settle() {
    for (int i = 0, quiet = 0; i < 40 && quiet < 3; ++i) {
      frame();
      quiet = gui.shell().repaint_requests() == 0 ? quiet + 1 : 0;
    }
  }
  // Clicks, then settles, so the log shows what the click did: the frame of the click itself
  // drew what came before the clicked widget from the old state.
  void click(std::string_view id_text, std::string_view scope = {}) {
    if (scope.empty()) gui.click(id_text, ui);
    else gui.click_in(scope, id_text, ui);
    settle();
  }
  // Waits longer than a double-click takes first, so a drag right after a press on the same
  // widget is not read as a double-click (which starts typing into a number).
  void drag(std::string_view id_text, ImVec2 delta) {
    frames(20);
    gui.drag(id_text, delta, ui);
    settle();
  }
  const LoggedItem* find(std::string_view id_text, std::string_view scope = {}) const {
    return scope.empty() ? gui.log().find(id_text) : gui.log().find_in(scope, id_text);
  }
  // An entry of an open menu, submenu, combo list or menu button's menu in the last frame
  // (ImGui names their windows "##Menu_00", "##Combo_00", "##Popup_..."), not a widget of a
  // panel with the same text.
  static bool in_popup(const LoggedItem& item) {
    return item.scope.starts_with("##Menu_") || item.scope.starts_with("##Combo_") ||
           item.scope.starts_with("##Popup_");
  }
  const LoggedItem* popup_entry(std::string_view id_text) const {
    for (const LoggedItem& item : gui.log().items())
      if (item.id_text == id_text && in_popup(item)) return &item;
    return nullptr;
  }
  void click_popup_entry(std::string_view id_text) {
    if (const LoggedItem* item = popup_entry(id_text)) {
      gui.click_at(item->centre(), ui);
      settle();
    } else ADD_FAILURE() << "no open entry \"" << id_text << "\"";
  }
  // The first text (a label or heading, not a button) showing exactly `shown`.
  // The first text showing exactly `shown`, in the window (panel) named `window` when given.
  const LoggedItem* text_item(std::string_view shown, std::string_view window = {}) const {
    for (const LoggedItem& item : gui.log().items()) {
      if (item.kind != ItemKind::text || item.text != shown) continue;
      if (window.empty() || item.scope.substr(0, item.scope.find('/')) == window) return &item;
    }
    return nullptr;
  }
  // Every item of the last frame whose scope holds `scope` as whole parts.
  std::vector<const LoggedItem*> items_in(std::string_view scope, ItemKind kind) const {
    std::vector<const LoggedItem*> found;
    const std::string needle = "/" + std::string(scope) + "/";
    for (const LoggedItem& item : gui.log().items())
      if (item.kind == kind && ("/" + item.scope + "/").find(needle) != std::string::npos)
        found.push_back(&item);
    return found;
  }
  std::vector<LayerKind> layer_kinds() const {
    std::vector<LayerKind> kinds;
    for (const Layer& layer : state.preset.layers) kinds.push_back(layer.kind());
    return kinds;
  }

  HeadlessGui gui;
  EditorState state{nullptr};
  RecordingHost host;
  bool panels_only = false;
  HeadlessGui::Ui ui = [this] {
    if (panels_only) lay_out_panels(state, gui.shell(), host);
    else state.update(gui.shell(), host);
  };
};

}  // namespace caelumix::test
