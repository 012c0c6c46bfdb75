// The menu bar, headless: the File menu's entries and their enable rule while an export runs,
// starting from a built-in preset through the submenus, and the View menu's modes and reset.
// No GPU: an export is only ever started, never stepped.

#include "core/preset/cmxp.h"
#include "core/preset/presets.h"
#include "tests/support/editor_driver.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::EditorDriver;

// Whether the File menu is open: its entries are drawn only then.
bool file_menu_open(const EditorDriver& editor) { return editor.find("Open .cmxp\u2026") != nullptr; }

TEST(MenuBar, FileEntriesShowTheirShortcutsAndExportIsOffWhileAJobRuns) {
  EditorDriver editor;
  editor.state.settings.face_size = 16;  // the started job's strip stays small
  editor.panels_only = true;             // no renderer to step the job
  editor.settle();
  const LoggedItem* version = editor.text_item("Caelumix 0.6.3");
  const LoggedItem* top = editor.find("top panel");
  ASSERT_TRUE(version && top);
  EXPECT_GT(version->min.x, top->min.x + top->width() / 2) << "at the right end of the bar";
  EXPECT_LE(version->max.x, top->max.x);

  editor.click("File");
  struct Entry {
    std::string label, shortcut;
  };
  const std::vector<Entry> entries{
      {"Open .cmxp\u2026", "Ctrl+O"}, {"Save .cmxp\u2026", "Ctrl+S"}, {"Export strip\u2026", "Ctrl+E"}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.label);
    const LoggedItem* item = editor.find(e.label);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, ItemKind::menu_item);
    EXPECT_EQ(item->detail, e.shortcut);
    EXPECT_TRUE(item->enabled);
  }
  ASSERT_TRUE(editor.find("New from preset"));
  EXPECT_EQ(editor.find("New from preset")->kind, ItemKind::menu);

  // Exporting from the menu starts the job and closes the menu.
  editor.click("Export strip\u2026");
  ASSERT_TRUE(editor.state.export_job);
  EXPECT_EQ(editor.state.status, "Rendering a 96\u00d716 strip\u2026");
  EXPECT_FALSE(file_menu_open(editor));

  // While it runs the entry is greyed out and a click on it changes nothing.
  editor.state.export_job->faces_done = 3;
  editor.state.status = "Rendering face 4 of 6 (-Y)\u2026";
  editor.click("File");
  ASSERT_TRUE(editor.find("Export strip\u2026"));
  EXPECT_FALSE(editor.find("Export strip\u2026")->enabled);
  EXPECT_TRUE(editor.find("Open .cmxp\u2026")->enabled);
  EXPECT_TRUE(editor.find("Save .cmxp\u2026")->enabled);
  editor.click("Export strip\u2026");
  ASSERT_TRUE(editor.state.export_job);
  EXPECT_EQ(editor.state.export_job->faces_done, 3u);
  EXPECT_EQ(editor.state.status, "Rendering face 4 of 6 (-Y)\u2026");

  // Open and Save still work, each closing the menu.
  if (!file_menu_open(editor)) editor.click("File");
  editor.click("Open .cmxp\u2026");
  EXPECT_EQ(editor.host.open_dialogs, 1);
  EXPECT_FALSE(file_menu_open(editor));
  editor.click("File");
  editor.click("Save .cmxp\u2026");
  ASSERT_EQ(editor.host.saves.size(), 1u);
  EXPECT_EQ(editor.host.saves[0].file_name, "archipelago.cmxp");
  EXPECT_EQ(editor.host.calls, (std::vector<std::string>{"open", "save archipelago.cmxp"}));
  EXPECT_FALSE(file_menu_open(editor));
}

// Opens File > New from preset > `type` and returns the names of the entries shown.
std::vector<std::string> open_preset_submenu(EditorDriver& editor, const std::string& type) {
  editor.settle();
  editor.click("File");
  editor.click("New from preset");
  editor.click_popup_entry(type);
  std::vector<std::string> names;
  for (const LoggedItem& item : editor.gui.log().items())
    if (item.kind == ItemKind::menu_item && item.scope.starts_with("##Menu_") &&
        !item.text.ends_with("\u2026"))
      names.push_back(item.text);
  return names;
}

TEST(MenuBar, NewFromPresetListsEachTypesBuiltInsInTableOrder) {
  const std::vector<Preset> builtins = builtin_presets();
  struct Case {
    std::string title;
    BoxType type;
    std::size_t count;
  };
  for (const Case& c : std::vector<Case>{{"Abstract", BoxType::abstract, 10},
                                         {"Space", BoxType::space, 9},
                                         {"Landscape", BoxType::landscape, 11}}) {
    SCOPED_TRACE(c.title);
    EditorDriver editor;
    std::vector<std::string> expected;
    for (const Preset& p : builtins)
      if (p.type == c.type) expected.push_back(p.name);
    EXPECT_EQ(expected.size(), c.count);
    EXPECT_EQ(open_preset_submenu(editor, c.title), expected);
  }
}

TEST(MenuBar, StartingFromRedCanyonAdoptsItAndForgetsTheFileName) {
  EditorDriver editor;
  editor.open("cmxp 1\nname Mine\nlayer sun {\n}\n", "mine.cmxp");
  ASSERT_EQ(editor.state.file_name, std::optional<std::string>("mine.cmxp"));

  const std::vector<std::string> shown = open_preset_submenu(editor, "Landscape");
  ASSERT_NE(std::find(shown.begin(), shown.end(), "Red Canyon"), shown.end());
  editor.click("Red Canyon");

  Preset red_canyon;
  for (const Preset& p : builtin_presets())
    if (p.name == "Red Canyon") red_canyon = p;
  EXPECT_EQ(editor.state.status, "Started from Red Canyon.");
  EXPECT_EQ(editor.state.preset, red_canyon);
  EXPECT_EQ(editor.state.title, "Caelumix 0.6.3 - Red Canyon");
  EXPECT_EQ(editor.state.source, write_preset(red_canyon));
  EXPECT_FALSE(editor.state.file_name);
  EXPECT_EQ(editor.state.selected, std::optional<std::size_t>(0));
  // The whole menu is gone, submenus and all.
  EXPECT_FALSE(file_menu_open(editor));
  EXPECT_FALSE(editor.gui.log().find("Red Canyon", ItemKind::menu_item));
  // The next save suggests a name made from the preset's.
  editor.gui.key(GLFW_KEY_S, editor.ui, test::ctrl);
  ASSERT_EQ(editor.host.saves.size(), 1u);
  EXPECT_EQ(editor.host.saves[0].file_name, "red-canyon.cmxp");
}

TEST(MenuBar, ViewModesAndResetTheView) {
  EditorDriver editor;
  editor.settle();
  editor.click("View");
  ASSERT_TRUE(editor.popup_entry("Look around") && editor.popup_entry("Strip"));
  EXPECT_EQ(editor.popup_entry("Look around")->selected, std::optional<bool>(true));
  EXPECT_EQ(editor.popup_entry("Strip")->selected, std::optional<bool>(false));

  editor.click_popup_entry("Strip");
  EXPECT_EQ(editor.state.preview_mode, PreviewMode::strip_view);
  EXPECT_FALSE(editor.popup_entry("Strip")) << "the menu closes";

  // In the frame of a click on Look around, Strip below it already shows unselected.
  editor.click("View");
  EXPECT_EQ(editor.popup_entry("Strip")->selected, std::optional<bool>(true));
  editor.gui.move_to(editor.popup_entry("Look around")->centre(), editor.ui);
  editor.gui.press(editor.ui);
  editor.gui.release(editor.ui);
  EXPECT_EQ(editor.state.preview_mode, PreviewMode::look_around);
  ASSERT_TRUE(editor.popup_entry("Strip"));
  EXPECT_EQ(editor.popup_entry("Strip")->selected, std::optional<bool>(false));
  editor.settle();
  EXPECT_FALSE(editor.popup_entry("Strip")) << "the menu closes";

  editor.click("View");
  editor.click_popup_entry("Strip");
  // Strip again: nothing changes but the menu closes.
  editor.click("View");
  ASSERT_TRUE(editor.popup_entry("Strip"));
  EXPECT_EQ(editor.popup_entry("Strip")->selected, std::optional<bool>(true));
  editor.click_popup_entry("Strip");
  EXPECT_EQ(editor.state.preview_mode, PreviewMode::strip_view);
  EXPECT_FALSE(editor.popup_entry("Strip"));

  // Reset the view puts the start camera back and keeps the mode.
  editor.state.camera = {40, -12, 60};
  editor.click("View");
  editor.click_popup_entry("Reset the view");
  EXPECT_EQ(editor.state.camera, (PreviewCamera{0, 0, 90}));
  EXPECT_EQ(editor.state.preview_mode, PreviewMode::strip_view);
  EXPECT_FALSE(editor.popup_entry("Reset the view"));

  editor.click("View");
  editor.click_popup_entry("Look around");
  EXPECT_EQ(editor.state.preview_mode, PreviewMode::look_around);
  EXPECT_FALSE(editor.popup_entry("Look around"));
}

// Where the text of a popup's entry starts: the leftmost glyph vertex in the text colour within
// the entry's rectangle, in the popup's own draw list, in the last frame.
float text_left(const LoggedItem& entry) {
  const std::string window = entry.scope.substr(0, entry.scope.find('/'));
  const ImGuiWindow* popup = ImGui::FindWindowByName(window.c_str());
  float left = FLT_MAX;
  if (!popup) return left;
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  for (const ImDrawVert& v : popup->DrawList->VtxBuffer)
    if (v.col == text && v.pos.x >= entry.min.x && v.pos.x <= entry.max.x && v.pos.y >= entry.min.y &&
        v.pos.y <= entry.max.y)
      left = std::min(left, v.pos.x);
  return left;
}

TEST(MenuBar, ViewEntriesStartTheirTextsInOneColumn) {
  EditorDriver editor;
  editor.settle();
  editor.click("View");
  const LoggedItem* look = editor.popup_entry("Look around");
  const LoggedItem* strip = editor.popup_entry("Strip");
  const LoggedItem* reset = editor.popup_entry("Reset the view");
  ASSERT_TRUE(look && strip && reset);
  const float column = text_left(*reset);
  ASSERT_LT(column, FLT_MAX);
  // The glyphs' own left bearings differ by less than a point.
  EXPECT_NEAR(text_left(*look), column, 1);
  EXPECT_NEAR(text_left(*strip), column, 1);
  // The selected entry's fill and the hovered entry's reach as far either way.
  EXPECT_FLOAT_EQ(look->min.x, reset->min.x);
  EXPECT_FLOAT_EQ(look->max.x, reset->max.x);
}

}  // namespace
}  // namespace caelumix
