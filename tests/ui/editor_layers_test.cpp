// The layer list and its Add menu, headless: row labels, the shown box, moves and removals
// applied after the last row with the selection that follows them, the disabled arrows, the
// empty list's note, and where Add puts a new layer at every selection state.

#include "core/preset/cmxp.h"
#include "tests/support/editor_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::EditorDriver;
using Kinds = std::vector<LayerKind>;

constexpr std::string_view UP = "\u2b06";
constexpr std::string_view DOWN = "\u2b07";
constexpr std::string_view CROSS = "\U0001F5D9";

// Gradient, sun, clouds: three kinds told apart at a glance.
constexpr std::string_view THREE = R"(cmxp 1
name Three
layer gradient {
  stop 0 #000000
}
layer sun {
}
layer clouds {
}
)";

// Scope names count rows from 1, while layer indices and the selection count from 0: layer index 2
// is found in row(3) under the label "3. Clouds".
std::string row(std::size_t n) { return "layer " + std::to_string(n); }
// A row's label for a kind without a shape or surface.
std::string label_of(std::size_t index, LayerKind kind) {
  return std::to_string(index + 1) + ". " + std::string(kind_label(kind));
}

TEST(LayerList, RowsNameTheirLayersWithShapeAndSurface) {
  EditorDriver editor;
  editor.open(R"(cmxp 1
name Rows
layer sun {
}
layer light {
  shape ring
}
layer clouds {
}
layer light {
}
layer planet {
  surface gas
}
layer calibration {
}
)");
  // Only the light and the planet carry a second word. The second light gives no shape in its text
  // and still reads "Disc", so the label shows the value in use, not just what was written.
  const std::vector<std::string> labels{"1. Sun",          "2. Light, Ring", "3. Clouds",
                                        "4. Light, Disc", "5. Planet, Gas", "6. Calibration"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    const LoggedItem* label = editor.find(labels[i], row(i + 1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->kind, ItemKind::selectable);
    // Opening a preset selects its first layer, which several tests below rely on.
    EXPECT_EQ(label->selected, std::optional<bool>(i == 0));
  }
  EXPECT_TRUE(editor.text_item("Drawn top to bottom: each layer over the ones above it."));

  // A click moves the selection, and the panel below the rows follows in the same frame.
  editor.gui.move_to(editor.find("5. Planet, Gas")->centre(), editor.ui);
  // Press and release are driven by hand so that the checks see the frame of the release itself;
  // the rows' own highlight is checked only after settling.
  editor.gui.press(editor.ui);
  editor.gui.release(editor.ui);
  EXPECT_EQ(editor.state.selected, std::optional<std::size_t>(4));
  EXPECT_TRUE(editor.text_item("5. Planet")) << "the heading names the kind, not the surface";
  EXPECT_FALSE(editor.text_item("1. Sun"));
  editor.settle();
  EXPECT_EQ(editor.find("5. Planet, Gas")->selected, std::optional<bool>(true));
  EXPECT_EQ(editor.find("1. Sun")->selected, std::optional<bool>(false));

  // Unticking the box hides the layer, and the text says so.
  const LoggedItem* shown = editor.find("shown", row(2));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->hover, "Shown");
  EXPECT_EQ(shown->selected, std::optional<bool>(true));
  editor.click("shown", row(2));
  EXPECT_TRUE(editor.state.preset.layers[1].hidden);
  // The source text has to follow each edit made through the list, so it is compared with a fresh
  // write of the preset.
  EXPECT_EQ(editor.state.source, write_preset(editor.state.preset));
  EXPECT_NE(editor.state.source.find("hidden"), std::string::npos);
  EXPECT_EQ(editor.find("shown", row(2))->selected, std::optional<bool>(false));
  editor.click("shown", row(2));
  EXPECT_FALSE(editor.state.preset.layers[1].hidden);
}

// Ten layers, the 2nd and the 10th rectangle lights: the longest labels, with one and two digits.
std::string rectangles() {
  std::string text = "cmxp 1\nname Rectangles\n";
  // The other eight layers are stars, so a light that has moved can be recognised by its kind
  // alone.
  for (int n = 1; n <= 10; ++n) text += n == 2 || n == 10 ? "layer light {\n  shape rect\n}\n" : "layer stars {\n}\n";
  return text;
}

// A window tall enough to show the tenth row without scrolling.
const ImVec2 TALL{1440, 1200};

// Drags the left panel's inner edge until the panel is `width` wide.
void narrow_left_panel(EditorDriver& editor, float width) {
  const LoggedItem* panel = editor.find("editor panel");
  ASSERT_TRUE(panel);
  // The grab point is one pixel inside the panel's right edge, and the drag is the difference in
  // width: going from 300 to 240 moves the pointer by -60. The assertion after it makes sure that
  // later checks measure the width they name.
  editor.gui.drag_from({panel->max.x - 1, panel->centre().y}, {width - panel->width(), 0}, editor.ui);
  editor.settle();
  ASSERT_EQ(editor.find("editor panel")->width(), width);
}

TEST(LayerList, LongLabelsEndBeforeTheButtonsWhichTakeClicksOnTheirWholeRectangle) {
  for (const float width : {240.0f, 250.0f, 262.0f}) {
    for (const std::size_t n : {2u, 10u}) {
      const std::string label = std::to_string(n) + ". Light, Rectangle";
      SCOPED_TRACE(label + " in a panel " + std::to_string(width) + " wide");
      EditorDriver editor(TALL);
      editor.open(rectangles());
      narrow_left_panel(editor, width);
      const LoggedItem* text = editor.find(label, row(n));
      const LoggedItem* up = editor.find(UP, row(n));
      ASSERT_TRUE(text && up);
      EXPECT_LT(text->max.x, up->min.x) << "the label ends before the buttons";
      // Whole, or cut with an ellipsis after the start of the label.
      if (text->text != label) {
        ASSERT_TRUE(text->text.ends_with("\u2026")) << text->text;
        // The ellipsis is one character but three bytes in UTF-8, so three bytes come off before
        // what is left is compared with the start of the full label.
        EXPECT_TRUE(label.starts_with(text->text.substr(0, text->text.size() - 3))) << text->text;
      }

      // Clicked just inside its left or its right edge, a button does what it says.
      for (const std::string_view button : {UP, CROSS}) {
        for (const bool left_edge : {true, false}) {
          SCOPED_TRACE(std::string(button) + (left_edge ? " left edge" : " right edge"));
          // Each click changes the list, so every button and edge gets an editor of its own with
          // all ten layers in place.
          EditorDriver clicked(TALL);
          clicked.open(rectangles());
          narrow_left_panel(clicked, width);
          const LoggedItem* at = clicked.find(button, row(n));
          ASSERT_TRUE(at);
          clicked.gui.click_at({left_edge ? at->min.x + 1 : at->max.x - 1, at->centre().y}, clicked.ui);
          const std::vector<Layer>& layers = clicked.state.preset.layers;
          if (button == UP) {
            ASSERT_EQ(layers.size(), 10u);
            // Row n is index n - 1, so one place earlier is n - 2: the light of row 10 goes from
            // index 9 to 8. The selection goes with the moved layer, although the first layer was
            // selected before the click.
            EXPECT_EQ(layers[n - 2].kind(), LayerKind::light) << "moved one place earlier";
            EXPECT_EQ(clicked.state.selected, std::optional<std::size_t>(n - 2));
          } else {
            ASSERT_EQ(layers.size(), 9u);
            // After a removal the selection is the removed layer's index, or the new last layer if
            // that index is gone: row 2 gives 1, while row 10 would give 9 and is held to 8.
            EXPECT_EQ(clicked.state.selected, std::optional<std::size_t>(std::min<std::size_t>(n - 1, 8)));
          }
        }
      }
    }
  }
}

TEST(LayerList, ArrowsAreOffAtTheEndsAndTheCrossAlwaysOn) {
  EditorDriver editor;
  editor.open(THREE);
  struct Expect {
    std::size_t n;
    bool up, down;
  };
  // With three layers the first has nothing above it and the last nothing below it; the middle row
  // is the one where both arrows work.
  for (const Expect& e : std::vector<Expect>{{1, false, true}, {2, true, true}, {3, true, false}}) {
    SCOPED_TRACE(row(e.n));
    const LoggedItem* up = editor.find(UP, row(e.n));
    const LoggedItem* down = editor.find(DOWN, row(e.n));
    const LoggedItem* cross = editor.find(CROSS, row(e.n));
    ASSERT_TRUE(up && down && cross);
    EXPECT_EQ(up->enabled, e.up);
    EXPECT_EQ(down->enabled, e.down);
    EXPECT_TRUE(cross->enabled);
    EXPECT_EQ(up->hover, "Earlier (drawn under more)");
    EXPECT_EQ(down->hover, "Later (drawn over more)");
    EXPECT_EQ(cross->hover, "Remove");
    // Left to right they read up, down, cross, at the row's right end.
    EXPECT_LT(up->max.x, down->min.x);
    EXPECT_LT(down->max.x, cross->min.x);
    EXPECT_GT(cross->min.x, editor.find("3. Clouds")->max.x);
  }
  // A disabled arrow ignores clicks.
  editor.click(UP, row(1));
  editor.click(DOWN, row(3));
  EXPECT_EQ(editor.layer_kinds(), (Kinds{LayerKind::gradient, LayerKind::sun, LayerKind::clouds}));
  // A click on a disabled arrow must not select its row either: the second click was on row 3, yet
  // the first layer stays selected.
  EXPECT_EQ(editor.state.selected, std::optional<std::size_t>(0));
}

TEST(LayerList, MovesAndRemovalsApplyAfterTheRowsAndMoveTheSelection) {
  constexpr LayerKind G = LayerKind::gradient, S = LayerKind::sun, C = LayerKind::clouds;
  struct Case {
    std::string what;
    std::size_t selected;
    std::size_t row;
    std::string_view button;
    Kinds after;
    std::optional<std::size_t> selected_after;
  };
  // `selected` and `selected_after` are indices, `row` counts from 1. The layer selected
  // beforehand differs from the clicked one in most cases, to show that the result depends on the
  // clicked row: "first later" starts with index 2 selected and ends at 1, where the moved
  // gradient now is. "Remove the third" ends at 1 because index 2 no longer exists.
  const std::vector<Case> cases{
      {"remove the third", 0, 3, CROSS, {G, S}, 1},
      {"remove the first", 2, 1, CROSS, {S, C}, 0},
      {"remove the middle", 0, 2, CROSS, {G, C}, 1},
      {"first later", 2, 1, DOWN, {S, G, C}, 1},
      {"second later", 0, 2, DOWN, {G, C, S}, 2},
      {"third earlier", 0, 3, UP, {G, C, S}, 1},
      {"second earlier", 2, 2, UP, {S, G, C}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorDriver editor;
    editor.open(THREE);
    // The selection is made by clicking the label, as a user would, and asserted before the button
    // is tried, so a failed set-up is not taken for a wrong move.
    editor.click(label_of(c.selected, editor.state.preset.layers[c.selected].kind()));
    ASSERT_EQ(editor.state.selected, std::optional<std::size_t>(c.selected));
    editor.click(c.button, row(c.row));
    EXPECT_EQ(editor.layer_kinds(), c.after);
    EXPECT_EQ(editor.state.selected, c.selected_after);
    EXPECT_EQ(editor.state.source, write_preset(editor.state.preset));
    // The rows show the new order.
    for (std::size_t i = 0; i < c.after.size(); ++i)
      EXPECT_TRUE(editor.find(label_of(i, c.after[i]), row(i + 1)));
  }
}

TEST(LayerList, RemovingTheLastLayerLeavesNoSelectionAndTheNoteNextFrame) {
  EditorDriver editor;
  editor.open("cmxp 1\nname One\nlayer haze {\n}\n");
  // A lone layer is both first and last, so both arrows are off at once.
  EXPECT_FALSE(editor.find(UP, row(1))->enabled);
  EXPECT_FALSE(editor.find(DOWN, row(1))->enabled);
  EXPECT_TRUE(editor.text_item("1. Haze")) << "the selected layer's heading";
  constexpr std::string_view NOTE = "No layers: the box is black. Add one.";
  EXPECT_FALSE(editor.text_item(NOTE));

  // The click's frame: the list is emptied after its last row, and the layer's panel is gone.
  editor.gui.move_to(editor.find(CROSS, row(1))->centre(), editor.ui);
  // The removal waits until the rows have been drawn, so the frame of the click has neither the
  // layer's panel nor the note yet. Running the frames by hand makes that in-between state
  // visible; the note is due one frame later.
  editor.gui.press(editor.ui);
  editor.gui.release(editor.ui);
  EXPECT_TRUE(editor.state.preset.layers.empty());
  EXPECT_FALSE(editor.state.selected);
  EXPECT_FALSE(editor.text_item("1. Haze"));
  EXPECT_FALSE(editor.text_item(NOTE));
  editor.frame();
  EXPECT_TRUE(editor.text_item(NOTE));
  EXPECT_FALSE(editor.find("shown"));
}

// Opens Add and returns the entries' labels and their tops, in drawing order.
struct MenuEntries {
  std::vector<std::string> labels;
  std::vector<float> tops;
};
// The entries are read from the log by item kind, so a menu that did not open gives empty lists.
// The greyed-out Add at 32 layers is tested that way.
MenuEntries open_add_menu(EditorDriver& editor) {
  editor.click("Add");
  MenuEntries entries;
  for (const LoggedItem& item : editor.gui.log().items())
    if (item.kind == ItemKind::menu_item) {
      entries.labels.push_back(item.text);
      entries.tops.push_back(item.min.y);
    }
  return entries;
}

TEST(AddLayerMenu, ListsTheKindsInFiveGroups) {
  EditorDriver editor;
  editor.settle();
  const LoggedItem* add = editor.find("Add");
  const LoggedItem* heading = editor.text_item("Layers");
  ASSERT_TRUE(add && heading);
  EXPECT_NEAR(add->centre().y, heading->centre().y, 2) << "on the header's line";
  EXPECT_GT(add->min.x, editor.find("editor panel")->centre().x) << "at its right end";

  const MenuEntries entries = open_add_menu(editor);
  const std::vector<std::string> expected{"Gradient", "Sun",    "Clouds", "Haze",   "Terrain",
                                          "Water",    "Lava",   "Stars",  "Nebula", "Galaxy",
                                          "Planet",   "Light",  "Band",   "Noise",  "Calibration"};
  ASSERT_EQ(entries.labels, expected);
  // A separator's gap stands before positions 4, 7, 11 and 14 and nowhere else.
  std::vector<std::size_t> gaps;
  // The first two entries belong to one group, so their distance is the plain row step. A distance
  // more than 2 pixels above it counts as a separator's gap, which leaves room for rounding.
  const float step = entries.tops[1] - entries.tops[0];
  for (std::size_t i = 1; i < entries.tops.size(); ++i)
    if (entries.tops[i] - entries.tops[i - 1] > step + 2) gaps.push_back(i);
  // Positions count from 0 and name the first entry of each later group: Terrain, Stars, Light and
  // Calibration.
  EXPECT_EQ(gaps, (std::vector<std::size_t>{4, 7, 11, 14}));
}

TEST(AddLayerMenu, InsertsAfterTheSelectionAndSelectsTheNewLayer) {
  constexpr LayerKind G = LayerKind::gradient, S = LayerKind::sun, C = LayerKind::clouds;
  constexpr LayerKind T = LayerKind::terrain;
  struct Case {
    std::string what;
    std::string_view text;
    std::optional<std::size_t> selected;
    Kinds after;
    std::size_t selected_after;
  };
  // The new layer goes to the index after the selected one, or to the end when nothing is
  // selected. Terrain is not among the three kinds, so its place in the list is plain: with index
  // 1 selected it lands at 2, before the clouds.
  const std::vector<Case> cases{
      {"no layers", "cmxp 1\nname Empty\n", std::nullopt, {T}, 0},
      {"the first of three", THREE, 0, {G, T, S, C}, 1},
      {"the middle of three", THREE, 1, {G, S, T, C}, 2},
      {"the last of three", THREE, 2, {G, S, C, T}, 3},
      {"none of three", THREE, std::nullopt, {G, S, C, T}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorDriver editor;
    editor.open(c.text);
    // Set directly because opening a preset with layers selects one; settling then draws the
    // editor with this selection before the menu opens.
    editor.state.selected = c.selected;
    editor.settle();
    open_add_menu(editor);
    editor.click_popup_entry("Terrain");
    EXPECT_EQ(editor.layer_kinds(), c.after);
    EXPECT_EQ(editor.state.selected, std::optional<std::size_t>(c.selected_after));
    EXPECT_FALSE(editor.popup_entry("Terrain")) << "the menu closes";
    EXPECT_EQ(editor.state.source, write_preset(editor.state.preset));
  }
}

TEST(AddLayerMenu, NewLayersHaveTheirKindsDefaultsWhateverIsSelected) {
  EditorDriver editor;
  // The haze has an opacity, a blend and a hidden flag of its own, so a new layer that copied
  // anything from the selected one would fail the checks below.
  editor.open("cmxp 1\nname Faint\nlayer haze {\n  opacity 0.3\n  blend screen\n  hidden\n}\n");
  const std::vector<LayerParams> defaults = default_kinds();
  for (std::size_t k = 0; k < defaults.size(); ++k) {
    const LayerKind kind = kind_of(defaults[k]);
    SCOPED_TRACE(kind_label(kind));
    // Adding selects the new layer, so the haze at index 0 is selected again each round. That puts
    // each new layer at index 1 and pushes the earlier ones down; after round k there are k + 1
    // new layers and the haze.
    editor.state.selected = 0;
    editor.settle();
    open_add_menu(editor);
    editor.click_popup_entry(kind_label(kind));
    ASSERT_EQ(editor.state.preset.layers.size(), k + 2);
    const Layer& added = editor.state.preset.layers[1];
    EXPECT_EQ(added.params, defaults[k]);
    EXPECT_EQ(added.opacity, 1.0f);
    EXPECT_FALSE(added.hidden);
    // These three kinds start with the add blend, the others with normal.
    const bool adds = kind == LayerKind::sun || kind == LayerKind::light || kind == LayerKind::stars;
    EXPECT_EQ(added.blend, adds ? BlendMode::add : BlendMode::normal);
  }
  // Each new layer's blend is its kind's own, which the text leaves out: only the haze's shows.
  std::size_t blends = 0;
  // The leading line break and indent match only a line that begins with the word, and starting
  // again at `at + 1` moves past the match just counted.
  for (std::size_t at = editor.state.source.find("\n  blend "); at != std::string::npos;
       at = editor.state.source.find("\n  blend ", at + 1))
    ++blends;
  EXPECT_EQ(blends, 1u);
}

TEST(AddLayerMenu, StopsAtThirtyTwoLayers) {
  EditorDriver editor;
  std::string text = "cmxp 1\nname Full\n";
  // One layer short of the limit, so that the same test sees Add work once and then switch off.
  for (int i = 0; i < 31; ++i) text += "layer stars {\n}\n";
  editor.open(text);
  ASSERT_EQ(editor.state.preset.layers.size(), 31u);
  EXPECT_TRUE(editor.find("Add")->enabled);
  open_add_menu(editor);
  editor.click_popup_entry("Noise");
  ASSERT_EQ(editor.state.preset.layers.size(), 32u);
  // The first layer was selected on opening, so the new one is at index 1, not at the end.
  EXPECT_EQ(editor.state.preset.layers[1].kind(), LayerKind::noise);

  EXPECT_FALSE(editor.find("Add")->enabled);
  const MenuEntries entries = open_add_menu(editor);
  EXPECT_TRUE(entries.labels.empty()) << "a greyed-out Add does not open";
  EXPECT_EQ(editor.state.preset.layers.size(), 32u);
  // The text of 32 layers still reads back.
  EXPECT_TRUE(std::holds_alternative<Preset>(parse_preset(editor.state.source)));
}

}  // namespace
}  // namespace caelumix
