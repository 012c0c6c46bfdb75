// The source view, headless: the user clicks into the code editor and types, and each change
// of the text is read back into the edited preset, or shows the reader's fault. Messages and
// line numbers are the reader's documented ones.

#include "core/preset/cmxp.h"
#include "tests/support/headless_gui.h"
#include "tests/support/recording_host.h"
#include "shell/widgets.h"
#include "ui/editor_state.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace caelumix {
namespace {

constexpr std::string_view EDITOR = "source";

constexpr std::string_view SKY =
    "cmxp 1\n"
    "name Evening Sky\n"
    "seed 7\n"
    "layer sun {\n"
    "}\n"
    "layer haze {\n"
    "}\n";

Preset read(std::string_view text) {
  ParseResult result = parse_preset(text);
  EXPECT_TRUE(std::holds_alternative<Preset>(result)) << text;
  return std::holds_alternative<Preset>(result) ? std::get<Preset>(result) : Preset{};
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

class SourceViewTest : public ::testing::Test {
 protected:
  void frame() { gui.frame(ui); }
  void frames(int count) { gui.frames(count, ui); }
  void key(int glfw_key, int modifiers = test::no_modifiers) { gui.key(glfw_key, ui, modifiers); }
  void type(std::string_view text) { gui.type(text, ui); }

  // Clicks into the first line of the code editor, which then has the keyboard.
  void focus_editor() {
    frame();
    const LoggedItem& editor = gui.item(EDITOR);
    ASSERT_EQ(editor.kind, ItemKind::text_edit);
    gui.click_at({editor.min.x + 12, editor.min.y + 6}, ui);
  }
  // The whole text replaced as a user does it: select all, type.
  void retype(std::string_view text) {
    key(GLFW_KEY_A, test::ctrl);
    type(text);
  }
  // The caret to the start (or the end) of a 1-based line.
  void caret_to_line(int line, bool end = false) {
    key(GLFW_KEY_HOME, test::ctrl);
    for (int i = 1; i < line; ++i) key(GLFW_KEY_DOWN);
    key(end ? GLFW_KEY_END : GLFW_KEY_HOME);
  }
  bool shown(std::string_view text) const { return gui.log().find_text(text) != nullptr; }

  test::HeadlessGui gui;
  EditorState state{nullptr};
  test::RecordingHost host;
  // A change of the preset made in this frame's panels, before the sync step sees it.
  std::function<void(EditorState&)> panel_edit;
  test::HeadlessGui::Ui ui = [this] {
    if (panel_edit) {
      panel_edit(state);
      panel_edit = nullptr;
    }
    state.update(gui.shell(), host);
  };
};

TEST_F(SourceViewTest, HeadingNoteFaultAndEditorStackUpInsideThePanel) {
  constexpr std::string_view NOTE =
      "The preset as its .cmxp. Edit it here or in the panels: each follows the other.";
  // The longest fault of the reader, which has to wrap.
  const std::string fault =
      "line 4: `Sun` is not a kind of layer: gradient, sun, clouds, haze, terrain, water, lava, stars, "
      "nebula, galaxy, planet, light, band, noise, calibration";
  host.loaded.push_back({"sky.cmxp", bytes_of(SKY)});  // a short text: the editor's 30 rows
  for (const ImVec2 size : {ImVec2(1440, 880), ImVec2(900, 560)}) {
    SCOPED_TRACE(size.x);
    gui.set_display_size(size);
    frames(2);
    EXPECT_FALSE(shown(fault));
    state.source_error = fault;
    frames(2);
    const LoggedItem& panel = gui.item("source panel");
    const LoggedItem* stack[] = {gui.log().find_text("Source"), gui.log().find_text(NOTE),
                                 gui.log().find_text(fault), &gui.item(EDITOR)};
    for (std::size_t i = 0; i < std::size(stack); ++i) {
      ASSERT_NE(stack[i], nullptr) << i;
      EXPECT_GE(stack[i]->min.x, panel.min.x) << i;
      EXPECT_LE(stack[i]->max.x, panel.max.x) << i;
      if (i > 0) {
        EXPECT_GE(stack[i]->min.y, stack[i - 1]->max.y) << i;
      }
    }
    const LoggedItem& editor = *stack[3];
    EXPECT_EQ(editor.kind, ItemKind::text_edit);
    EXPECT_EQ(editor.text, state.source);
    EXPECT_GE(editor.height(), 30 * 13);  // 30 rows of the 13 point monospace text
    EXPECT_GT(editor.width(), panel.width() - 40);
    state.source_error.reset();
  }
}

// Archipelago's first comment lines are wider than the panel: the editor takes their width and
// the panel's scroll area scrolls sideways to their ends, instead of cutting them at its edge.
TEST_F(SourceViewTest, LinesWiderThanThePanelShowWholeBySidewaysScrolling) {
  frames(2);
  float widest = 0;
  ImFont* mono = gui::font(gui::Font::monospace);
  for (std::size_t begin = 0; begin < state.source.size();) {
    const std::size_t end = std::min(state.source.find('\n', begin), state.source.size());
    const std::string line = state.source.substr(begin, end - begin);
    widest = std::max(widest, mono->CalcTextSizeA(mono->FontSize, FLT_MAX, 0, line.c_str()).x);
    begin = end + 1;
  }
  const LoggedItem& panel = gui.item("source panel");
  ASSERT_GT(widest, panel.width());
  EXPECT_GE(gui.item(EDITOR).width(), widest + 8);  // its inner margins too
  const ImGuiWindow* area = nullptr;  // the scroll area's window, before the editor's own
  for (const ImGuiWindow* window : gui.context()->Windows)
    if (!area && std::string_view(window->Name).find("/source scroll_") != std::string_view::npos) area = window;
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->ScrollbarX) << "a scroll bar along its bottom";
  EXPECT_GE(area->ScrollMax.x + area->InnerClipRect.GetWidth(), widest + 8);
}

TEST_F(SourceViewTest, AFaultyTextKeepsThePresetAndShowsTheFaultFromTheNextFrame) {
  focus_editor();
  retype(SKY);
  state.selected = 1;
  const Preset good = state.preset;
  ASSERT_EQ(good, read(SKY));
  const std::string title = state.title;
  ASSERT_EQ(title, "Caelumix 0.6.3 - Evening Sky");

  caret_to_line(3, true);
  type("%");  // shown as it is, never taken for a format
  const std::string fault = "line 3: `7%` is not a whole number from 0";
  EXPECT_EQ(state.source, "cmxp 1\nname Evening Sky\nseed 7%\nlayer sun {\n}\nlayer haze {\n}\n");
  EXPECT_EQ(state.source_error, std::optional<std::string>(fault));
  EXPECT_EQ(state.preset, good);
  EXPECT_EQ(state.synced, good);
  EXPECT_EQ(state.selected, std::optional<std::size_t>(1));
  EXPECT_EQ(state.title, title);
  EXPECT_FALSE(shown(fault));  // drawn before the editor read the change
  frame();
  EXPECT_TRUE(shown(fault));
  EXPECT_EQ(*state.preview_preset, good);

  // Still faulty, with another fault: the line shows the new one.
  key(GLFW_KEY_BACKSPACE);
  key(GLFW_KEY_BACKSPACE);
  EXPECT_EQ(state.source_error, std::optional<std::string>("line 3: `seed` takes a whole number"));
  EXPECT_EQ(state.preset, good);

  // Fixed: the preset follows the text and the fault line goes from the next frame.
  type("9");
  EXPECT_FALSE(state.source_error);
  Preset seed_9 = good;
  seed_9.seed = 9;
  EXPECT_EQ(state.preset, seed_9);
  EXPECT_EQ(state.synced, seed_9);
  frame();
  EXPECT_FALSE(shown("line 3: `seed` takes a whole number"));
  EXPECT_EQ(*state.preview_preset, seed_9);
  EXPECT_EQ(state.source, "cmxp 1\nname Evening Sky\nseed 9\nlayer sun {\n}\nlayer haze {\n}\n");
}

TEST_F(SourceViewTest, DeletingLayersClampsTheSelectionToTheNewCount) {
  constexpr std::string_view THREE =
      "cmxp 1\nname Three\nlayer sun {\n}\nlayer haze {\n}\nlayer stars {\n}\n";
  struct Case {
    std::optional<std::size_t> selected;
    int from_line;  // everything from its start to the end of the text is deleted
    std::size_t layers_left;
    std::optional<std::size_t> selected_after;
  };
  const std::vector<Case> cases{
      {2, 7, 2, 1},                        // the deleted last layer: the new last one
      {0, 7, 2, 0},                        // below the count: unchanged
      {std::nullopt, 7, 2, std::nullopt},  // none stays none
      {1, 3, 0, std::nullopt},             // no layers left: no selection
  };
  focus_editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from_line);
    retype(THREE);
    ASSERT_EQ(state.preset.layers.size(), 3u);
    state.selected = c.selected;
    caret_to_line(c.from_line);
    key(GLFW_KEY_END, test::ctrl | test::shift);
    key(GLFW_KEY_DELETE);
    EXPECT_FALSE(state.source_error);
    EXPECT_EQ(state.preset.layers.size(), c.layers_left);
    EXPECT_EQ(state.selected, c.selected_after);
    std::size_t line_start = 0;
    for (int line = 1; line < c.from_line; ++line) line_start = THREE.find('\n', line_start) + 1;
    EXPECT_EQ(state.source, THREE.substr(0, line_start));
  }
}

TEST_F(SourceViewTest, TheTextStaysAsTypedAndARenameRetitlesAtOnce) {
  const std::string canonical = state.source;
  const Preset start = state.preset;
  // The lines of the start text that this test edits, found in it.
  const auto line_of = [&](std::string_view start_of_line) {
    const std::size_t at = canonical.find("\n" + std::string(start_of_line));
    EXPECT_NE(at, std::string::npos) << start_of_line;
    return 2 + static_cast<int>(std::count(canonical.begin(), canonical.begin() + at, '\n'));
  };
  ASSERT_EQ(start.name, "Archipelago");
  ASSERT_EQ(start.seed, 31u);
  focus_editor();

  // An equal preset from a text the writer would not write: a leading zero and a blank line.
  caret_to_line(line_of("seed 31"));
  for (int i = 0; i < 5; ++i) key(GLFW_KEY_RIGHT);
  type("0");
  key(GLFW_KEY_END);
  type("\n");
  std::string typed = canonical;
  typed.replace(typed.find("\nseed 31\n"), 9, "\nseed 031\n\n");
  EXPECT_EQ(state.source, typed);
  EXPECT_EQ(state.preset, start);
  EXPECT_FALSE(state.source_error);
  frames(3);
  EXPECT_EQ(state.source, typed);  // no rewrite into the canonical form

  // A rename shows in the title in the same frame; the text still stays as typed.
  caret_to_line(line_of("name Archipelago"), true);
  type(" II");
  EXPECT_EQ(state.title, "Caelumix 0.6.3 - Archipelago II");
  EXPECT_EQ(state.preset.name, "Archipelago II");
  typed.replace(typed.find("\nname Archipelago\n"), 18, "\nname Archipelago II\n");
  frame();
  EXPECT_EQ(state.source, typed);
  EXPECT_EQ(state.synced, state.preset);
}

// A text replaced from outside while the editor holds the keyboard is the one kept: the
// editor neither puts its old text back nor reads it again.
TEST_F(SourceViewTest, ATextReplacedWhileTheEditorHasTheKeyboardIsKept) {
  struct Case {
    std::string what;
    std::function<void()> replace;
    Preset expected;
  };
  Preset seed_5 = read(SKY);
  seed_5.seed = 5;
  const std::vector<Case> cases{
      {"a panel edit", [&] { panel_edit = [](EditorState& s) { s.preset.seed = 5; }; }, seed_5},
      {"an opened file",
       [&] { host.loaded.push_back({"other.cmxp", bytes_of("cmxp 1\nname Other\nlayer stars {\n}\n")}); },
       read("cmxp 1\nname Other\nlayer stars {\n}\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    focus_editor();
    retype(SKY);
    caret_to_line(3, true);
    type("x");  // a fault, in the editor's own copy of the text as well
    frame();
    ASSERT_TRUE(shown("line 3: `7x` is not a whole number from 0"));

    c.replace();
    frame();
    EXPECT_EQ(state.preset, c.expected);
    EXPECT_EQ(state.source, write_preset(c.expected));
    EXPECT_FALSE(state.source_error);
    frames(3);
    EXPECT_FALSE(shown("line 3: `7x` is not a whole number from 0"));
    EXPECT_EQ(state.source, write_preset(c.expected));
    EXPECT_EQ(state.preset, c.expected);
    EXPECT_EQ(gui.item(EDITOR).text, state.source);
  }
}

TEST_F(SourceViewTest, EscapeLeavesTheEditorKeepingTheTextAsTyped) {
  focus_editor();
  retype(SKY);
  caret_to_line(3, true);
  type("1");
  key(GLFW_KEY_ESCAPE);
  const std::string typed = "cmxp 1\nname Evening Sky\nseed 71\nlayer sun {\n}\nlayer haze {\n}\n";
  EXPECT_EQ(state.source, typed);
  EXPECT_EQ(state.preset.seed, 71u);
  type("2");  // the editor no longer has the keyboard
  frames(2);
  EXPECT_EQ(state.source, typed);
  EXPECT_EQ(gui.item(EDITOR).text, typed);
}

TEST_F(SourceViewTest, FramesWithoutAChangeReadNothing) {
  // A fault text the reader would clear if it read the (readable) text again.
  state.source_error = "line 9: not read again";
  frames(2);
  focus_editor();
  key(GLFW_KEY_DOWN);
  key(GLFW_KEY_END, test::shift);
  key(GLFW_KEY_A, test::ctrl);
  frames(2);
  EXPECT_EQ(state.source_error, std::optional<std::string>("line 9: not read again"));
  EXPECT_TRUE(shown("line 9: not read again"));
}

TEST_F(SourceViewTest, CommandKeysWhileTheEditorHasTheKeyboardActAndTypeNothing) {
  focus_editor();
  const std::string text = state.source;
  key(GLFW_KEY_S, test::ctrl);
  EXPECT_EQ(host.saves.size(), 1u);
  key(GLFW_KEY_S, test::ctrl | test::shift);
  EXPECT_EQ(host.saves.size(), 2u);
  key(GLFW_KEY_O, test::ctrl);
  EXPECT_EQ(host.open_dialogs, 1);
  EXPECT_EQ(state.source, text);
  EXPECT_FALSE(state.source_error);
  // The editor had the keyboard all along: the next character lands in the text.
  key(GLFW_KEY_HOME, test::ctrl);
  type("#");
  EXPECT_EQ(state.source, "#" + text);
}

}  // namespace
}  // namespace caelumix
