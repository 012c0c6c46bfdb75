// Command-key shortcuts, headless: an ImGui context without a window, keys set the way ImGui
// 1.86's GLFW backend sets them, and a focused multi-line text editor that must not see a
// consumed press.
#include "shell/shortcuts.h"
#include "shell/widgets.h"

#include "shell/imgui_input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <string>
#include <vector>

namespace caelumix {
namespace {

static_assert(KEY_O == GLFW_KEY_O && KEY_S == GLFW_KEY_S && KEY_E == GLFW_KEY_E);

struct Modifiers {
  bool ctrl = false, shift = false, alt = false, super = false;
};

// An ImGui context with the GLFW backend's key map and a multi-line editor in a window.
class HeadlessGui {
 public:
  HeadlessGui() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(640, 480);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    gui::use_glfw_key_codes(io);
  }
  ~HeadlessGui() { ImGui::DestroyContext(); }

  void set_text(const char* text) { std::strcpy(text_, text); }
  std::string text() const { return text_; }

  // The backend's view of the keyboard for the next frame.
  void hold(int key, bool down) { gui::feed_key(ImGui::GetIO(), key, down); }
  void set_modifiers(Modifiers m) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = m.ctrl;
    io.KeyShift = m.shift;
    io.KeyAlt = m.alt;
    io.KeySuper = m.super;
  }
  void type(ImWchar c) { ImGui::GetIO().AddInputCharacter(c); }

  // One frame: NewFrame, then the shortcuts consumed (when `consume` names keys), then the
  // editor. Returns the keys consumed.
  std::vector<int> frame(std::vector<int> consume = {}) {
    ImGui::NewFrame();
    std::vector<int> pressed;
    if (!consume.empty()) pressed = consume_command_keys(ImGui::GetIO(), consume);
    pressed_after_consume_ = consume.empty() ? false : gui::key_pressed(ImGui::GetIO(), consume[0]);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("source");
    ImGui::InputTextMultiline("##text", text_, sizeof text_, ImVec2(380, 260));
    ImGui::End();
    ImGui::Render();
    return pressed;
  }
  // Whether a widget could still read the first consumed key as pressed.
  bool pressed_after_consume() const { return pressed_after_consume_; }

 private:
  char text_[256] = "";
  bool pressed_after_consume_ = false;
};

// A click into the editor below its text: it takes the keyboard focus with its cursor at the
// end of the text.
void focus_editor(HeadlessGui& gui, const char* text) {
  gui.set_text(text);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(300, 200);
  gui.frame();
  io.MouseDown[0] = true;
  gui.frame();
  io.MouseDown[0] = false;
  gui.frame();
  ASSERT_TRUE(io.WantTextInput) << "the editor did not take the focus";
}

TEST(CommandKeys, CtrlSIsReportedOnceAndTheFocusedEditorNeverSeesIt) {
  HeadlessGui gui;
  focus_editor(gui, "sky");

  gui.set_modifiers({.ctrl = true});
  gui.hold(KEY_S, true);
  EXPECT_EQ(gui.frame({KEY_S}), std::vector<int>{KEY_S});
  EXPECT_FALSE(gui.pressed_after_consume());
  EXPECT_EQ(gui.text(), "sky");
  // Still held in the next frame: no second report.
  EXPECT_TRUE(gui.frame({KEY_S}).empty());

  // Released, then a plain "s" typed: it reaches the editor.
  gui.hold(KEY_S, false);
  gui.set_modifiers({});
  gui.frame({KEY_S});
  gui.hold(KEY_S, true);
  gui.type('s');
  EXPECT_TRUE(gui.frame({KEY_S}).empty());
  EXPECT_EQ(gui.text(), "skys");
}

// The editor's own command+A selects all, so a typed letter replaces the text; consumed, the
// press never selects, and the letter is added.
TEST(CommandKeys, AConsumedPressDoesNotReachTheEditorWhileAnUnconsumedOneDoes) {
  for (bool consumed : {false, true}) {
    SCOPED_TRACE(consumed ? "consumed" : "not consumed");
    HeadlessGui gui;
    focus_editor(gui, "hello");
    gui.set_modifiers({.ctrl = true});
    gui.hold(GLFW_KEY_A, true);
    gui.frame(consumed ? std::vector<int>{GLFW_KEY_A} : std::vector<int>{});
    gui.hold(GLFW_KEY_A, false);
    gui.set_modifiers({});
    gui.type('x');
    gui.frame();
    EXPECT_EQ(gui.text(), consumed ? "hellox" : "x");
  }
}

TEST(CommandKeys, CommandWithShiftOrAltMatchesAndOtherModifiersDoNot) {
  struct Case {
    const char* name;
    Modifiers modifiers;
    bool matches;
  };
  const Case cases[] = {
      {"Ctrl", {.ctrl = true}, true},
      {"Ctrl+Shift", {.ctrl = true, .shift = true}, true},
      {"Ctrl+Alt", {.ctrl = true, .alt = true}, true},
      {"Ctrl+Shift+Alt", {.ctrl = true, .shift = true, .alt = true}, true},
      {"none", {}, false},
      {"Shift", {.shift = true}, false},
      {"Alt", {.alt = true}, false},
      {"Super", {.super = true}, false},  // the command key on macOS only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessGui gui;
    gui.frame();
    gui.set_modifiers(c.modifiers);
    gui.hold(KEY_E, true);
    const std::vector<int> pressed = gui.frame({KEY_E});
    EXPECT_EQ(pressed, c.matches ? std::vector<int>{KEY_E} : std::vector<int>{});
    // What is not consumed stays in the input.
    EXPECT_EQ(gui.pressed_after_consume(), !c.matches);
  }
}

TEST(CommandKeys, OnePassReportsEveryPressedKeyInTheGivenOrder) {
  HeadlessGui gui;
  gui.frame();
  gui.set_modifiers({.ctrl = true});
  gui.hold(KEY_S, true);
  gui.hold(KEY_O, true);
  const std::vector<int> keys = {KEY_O, KEY_S, KEY_E};
  EXPECT_EQ(gui.frame(keys), (std::vector<int>{KEY_O, KEY_S}));
  EXPECT_FALSE(gui::key_down(ImGui::GetIO(), KEY_O));
  EXPECT_FALSE(gui::key_down(ImGui::GetIO(), KEY_S));
}

// A backend that queues a character for the press (its letter or its control code) loses it
// with the press; other characters stay.
TEST(CommandKeys, TheCharacterAConsumedPressQueuedGoesWithIt) {
  for (ImWchar queued : {ImWchar('s'), ImWchar('S'), ImWchar(0x13)}) {
    SCOPED_TRACE(int(queued));
    HeadlessGui gui;
    gui.frame();
    gui.set_modifiers({.ctrl = true});
    gui.hold(KEY_S, true);
    gui.type('a');
    gui.type(queued);
    ImGui::NewFrame();
    EXPECT_EQ(consume_command_keys(ImGui::GetIO(), std::vector<int>{KEY_S}),
              std::vector<int>{KEY_S});
    const ImVector<ImWchar>& left = ImGui::GetIO().InputQueueCharacters;
    ASSERT_EQ(left.Size, 1);
    EXPECT_EQ(left[0], ImWchar('a'));
    ImGui::Render();
  }
}

TEST(CommandKeys, ShortcutTextsNameCtrlAndTheKey) {
  HeadlessGui gui;
  EXPECT_EQ(gui::command_shortcut_text('O'), "Ctrl+O");
  EXPECT_EQ(gui::command_shortcut_text('S'), "Ctrl+S");
  EXPECT_EQ(gui::command_shortcut_text('E'), "Ctrl+E");
  EXPECT_EQ(gui::command_shortcut_text('1'), "Ctrl+1");
}

}  // namespace
}  // namespace caelumix
