// The left panel, headless: the built-in preset buttons, the Box grid (name, type, seed, turn,
// crunch and its rows), the selected layer's heading and note, values outside the widgets'
// ranges left alone until the user edits them, and the layout at both window sizes.

#include "core/preset/cmxp.h"
#include "core/preset/presets.h"
#include "tests/support/editor_driver.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::EditorDriver;

Preset builtin(std::string_view name) {
  for (const Preset& p : builtin_presets())
    if (p.name == name) return p;
  ADD_FAILURE() << "no built-in " << name;
  return {};
}

TEST(EditorPanel, PresetButtonsInThreeGroupsWithTheEditedOneSelected) {
  EditorDriver editor;
  editor.settle();
  struct Group {
    std::string scope, title;
    std::size_t count;
  };
  for (const Group& g : std::vector<Group>{{"abstract", "Abstract", 10}, {"space", "Space", 9},
                                           {"landscape", "Landscape", 11}}) {
    SCOPED_TRACE(g.title);
    EXPECT_EQ(editor.items_in(g.scope, ItemKind::selectable).size(), g.count);
    EXPECT_TRUE(editor.find(g.title, g.scope));
  }
  auto selected_buttons = [&] {
    std::vector<std::string> names;
    for (const std::string scope : {"abstract", "space", "landscape"})
      for (const LoggedItem* item : editor.items_in(scope, ItemKind::selectable))
        if (item->selected == std::optional<bool>(true)) names.push_back(item->text);
    return names;
  };
  EXPECT_EQ(selected_buttons(), std::vector<std::string>{"Archipelago"});

  // An edited preset named like another built-in selects that one's button; a click on it
  // still replaces the edited preset with the built-in.
  editor.state.preset.name = "Red Canyon";
  editor.state.file_name = "mine.cmxp";
  editor.settle();
  EXPECT_EQ(selected_buttons(), std::vector<std::string>{"Red Canyon"});
  editor.click("Red Canyon", "landscape");
  EXPECT_EQ(editor.state.preset, builtin("Red Canyon"));
  EXPECT_EQ(editor.state.status, "Started from Red Canyon.");
  EXPECT_EQ(editor.state.source, write_preset(builtin("Red Canyon")));
  EXPECT_FALSE(editor.state.file_name);

  // The buttons wrap inside the panel.
  const LoggedItem* panel = editor.find("editor panel");
  ASSERT_TRUE(panel);
  for (const LoggedItem* item : editor.items_in("landscape", ItemKind::selectable))
    EXPECT_LE(item->max.x, panel->max.x) << item->text;
}

TEST(EditorPanel, BoxRowsEditThePreset) {
  EditorDriver editor;
  editor.open("cmxp 1\nname Box\nseed 4294967290\nturn 10 0 0\nlayer sun {\n}\n");

  const std::vector<std::pair<std::string, std::string>> hovers{
      {"Turn", "Yaw, pitch and roll of the whole box, in degrees. The export bakes it in."},
      {"Crunch", "The retro look: few colours made from the box's own, an ordered dither, and big square pixels."},
  };
  for (const auto& [label, hover] : hovers) {
    ASSERT_TRUE(editor.text_item(label));
    EXPECT_EQ(editor.text_item(label)->hover, hover);
  }
  EXPECT_EQ(editor.find("type")->text, "Abstract");
  EXPECT_EQ(editor.find("seed")->text, "4294967290");
  EXPECT_EQ(editor.find("yaw")->text, "10\u00b0");

  // Type: an entry of the combo stores its type.
  editor.click("type");
  editor.click_popup_entry("Landscape");
  EXPECT_EQ(editor.state.preset.type, BoxType::landscape);
  EXPECT_EQ(editor.find("type")->text, "Landscape");

  // Seed: one a point of drag, held at the largest u32.
  editor.drag("seed", {-20, 0});
  EXPECT_EQ(editor.state.preset.seed, 4294967270u);
  editor.drag("seed", {60, 0});
  EXPECT_EQ(editor.state.preset.seed, 4294967295u);

  // Turn: half a degree a point, each held in its own range.
  struct Drag {
    std::string id;
    float points;
    std::size_t index;
    float after;
  };
  for (const Drag& d : std::vector<Drag>{{"yaw", 40, 0, 30}, {"pitch", -300, 1, -90}, {"roll", 500, 2, 180}}) {
    SCOPED_TRACE(d.id);
    editor.drag(d.id, {d.points, 0});
    EXPECT_EQ(editor.state.preset.turn[d.index], d.after);
  }
  EXPECT_EQ(editor.find("pitch")->text, "-90\u00b0");

  // Name: typed into the field, the title follows in the same frame.
  editor.click("name", "box");
  editor.gui.key(GLFW_KEY_END, editor.ui);
  editor.gui.type(" Two", editor.ui);
  EXPECT_EQ(editor.state.preset.name, "Box Two");
  EXPECT_EQ(editor.state.title, "Caelumix 0.6.3 - Box Two");
  EXPECT_EQ(editor.state.source, write_preset(editor.state.preset));

  // Cleared, the name is empty; the panel says nothing about it.
  editor.gui.key(GLFW_KEY_A, editor.ui, test::ctrl);
  editor.gui.key(GLFW_KEY_BACKSPACE, editor.ui);
  EXPECT_EQ(editor.state.preset.name, "");
  EXPECT_EQ(editor.state.title, "Caelumix 0.6.3 - ");
}

TEST(EditorPanel, CrunchStartsFromTheSameValuesEachTimeItIsTicked) {
  EditorDriver editor;
  editor.settle();
  ASSERT_FALSE(editor.state.preset.crunch);
  EXPECT_FALSE(editor.text_item("Colours"));

  // The rows come in the frame of the tick.
  editor.gui.move_to(editor.find("crunch")->centre(), editor.ui);
  editor.gui.press(editor.ui);
  editor.gui.release(editor.ui);
  ASSERT_TRUE(editor.state.preset.crunch);
  EXPECT_EQ(*editor.state.preset.crunch, (CrunchSettings{64, 256, 0.35f}));
  for (const std::string label : {"Colours", "Pixels", "Dither"}) EXPECT_TRUE(editor.text_item(label)) << label;
  EXPECT_EQ(editor.find("pixels")->text, "256 a face");
  EXPECT_EQ(editor.text_item("Pixels")->hover,
            "A face's side in crunched pixels, blown up with hard edges. Full: the export's own.");
  ASSERT_TRUE(editor.text_item("Dither", "editor panel"));  // the export row has a "Dither" too
  EXPECT_EQ(editor.text_item("Dither", "editor panel")->hover, "How much the ordered dither mixes neighbouring colours.");

  // Change all three, untick: the crunch and its rows are gone.
  editor.settle();
  editor.click("pixels");
  editor.click_popup_entry("Full");
  editor.drag("colours", {-30, 0});
  editor.drag("dither", {40, 0});
  const CrunchSettings changed = *editor.state.preset.crunch;
  EXPECT_EQ(changed.pixels, 0u);
  EXPECT_EQ(editor.find("pixels")->text, "Full");
  EXPECT_LT(changed.colours, 64u);
  EXPECT_GE(changed.colours, 2u);
  EXPECT_GT(changed.dither, 0.35f);
  editor.click("crunch");
  EXPECT_FALSE(editor.state.preset.crunch);
  EXPECT_FALSE(editor.text_item("Colours"));
  EXPECT_EQ(editor.state.source.find("crunch"), std::string::npos);

  editor.click("crunch");
  ASSERT_TRUE(editor.state.preset.crunch);
  EXPECT_EQ(*editor.state.preset.crunch, (CrunchSettings{64, 256, 0.35f}));
  EXPECT_NE(editor.state.source.find("crunch 64 256 0.35\n"), std::string::npos);
}

TEST(EditorPanel, PixelsNotInTheListShowTheirNumberWithNoEntrySelected) {
  EditorDriver editor;
  editor.open("cmxp 1\nname Big\ncrunch 16 4096 0.5\nlayer sun {\n}\n");
  EXPECT_EQ(editor.find("pixels")->text, "4096 a face");
  editor.click("pixels");
  const std::vector<std::string> entries{"Full",       "64 a face",  "96 a face",  "128 a face", "192 a face",
                                         "256 a face", "384 a face", "512 a face", "1024 a face"};
  // The list scrolls: its entries as drawn at the top, then with the wheel turned down.
  std::vector<std::string> shown;
  for (int turn = 0; turn < 2; ++turn) {
    const LoggedItem* first = nullptr;
    for (const LoggedItem& item : editor.gui.log().items()) {
      if (item.kind != ItemKind::selectable || !item.scope.starts_with("##Combo_")) continue;
      if (!first) first = &item;
      if (std::find(shown.begin(), shown.end(), item.text) == shown.end()) shown.push_back(item.text);
      EXPECT_EQ(item.selected, std::optional<bool>(false)) << item.text;
    }
    ASSERT_TRUE(first);
    editor.gui.scroll_at(first->centre(), {0, -20}, editor.ui);
  }
  EXPECT_EQ(shown, entries);
  EXPECT_EQ(editor.state.preset.crunch->pixels, 4096u) << "an open list changes nothing";
  editor.gui.scroll_at(editor.popup_entry("1024 a face")->centre(), {0, 20}, editor.ui);
  editor.click_popup_entry("Full");
  EXPECT_EQ(editor.state.preset.crunch->pixels, 0u);
}

TEST(EditorPanel, SelectedLayerHeadingAndNoteByKind) {
  EditorDriver editor({1440, 2400});  // tall enough for a terrain's rows and the note below them
  editor.open(R"(cmxp 1
name Kinds
layer gradient {
  stop 0 #000000
}
layer light {
  shape rect
}
layer terrain {
}
layer planet {
}
layer calibration {
}
layer sun {
}
)");
  constexpr std::string_view TERRAIN =
      "The first terrain shapes the ground; the eye stands at the middle of its map. Water and lava fill it up "
      "to their level.";
  constexpr std::string_view PLANET =
      "Lit by the first sun. Made huge and put below (toward 0 -90), it is the view from orbit.";
  constexpr std::string_view CALIBRATION =
      "Each face coloured and named (+X, \u2212X \u2026), an arrow pointing up its image, and a grid of eighths. "
      "Export it and load the strip somewhere to see which way round it lands.";
  struct Case {
    std::string row_label, heading;
    std::optional<std::string_view> note;
  };
  const std::vector<Case> cases{
      {"1. Gradient", "1. Gradient", std::nullopt},      {"2. Light, Rectangle", "2. Light", std::nullopt},
      {"3. Terrain", "3. Terrain", TERRAIN},             {"4. Planet, Rock", "4. Planet", PLANET},
      {"5. Calibration", "5. Calibration", CALIBRATION}, {"6. Sun", "6. Sun", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    editor.click(c.row_label);
    const LoggedItem* heading = editor.text_item(c.heading);
    EXPECT_TRUE(heading);
    for (std::string_view note : {TERRAIN, PLANET, CALIBRATION})
      EXPECT_EQ(editor.text_item(note) != nullptr, c.note == note) << note;
  }
}

// A box whose turn and crunch pixels lie outside what the widgets offer, and layers of every
// kind: drawing every panel with every layer selected in turn must not touch a byte of it.
constexpr std::string_view OUT_OF_RANGE = R"(cmxp 1
name Out Of Range
type space
seed 4294967295
turn 270 100 -400
crunch 2 4096 1

layer gradient {
  stop 0 #102030
  stop 1 #405060
}

layer light {
  shape ring
}

layer terrain {
}

layer planet {
  surface gas
}

layer calibration {
}

layer stars {
}
)";

TEST(EditorPanel, DrawingNeverChangesAValueOutsideAWidgetsRange) {
  EditorDriver editor;
  editor.open(OUT_OF_RANGE, "far.cmxp");
  const Preset opened = test::read_preset(OUT_OF_RANGE);
  const std::string text = write_preset(opened);
  ASSERT_EQ(editor.state.preset, opened);
  EXPECT_EQ(editor.find("yaw")->text, "270\u00b0");
  EXPECT_EQ(editor.find("pitch")->text, "100\u00b0");
  EXPECT_EQ(editor.find("roll")->text, "-400\u00b0");
  EXPECT_EQ(editor.find("pixels")->text, "4096 a face");

  for (std::size_t i = 0; i < opened.layers.size(); ++i) {
    editor.state.selected = i;
    editor.settle();
    // Hover the grid's widgets and open the combos, without choosing anything.
    for (const std::string id : {"yaw", "pitch", "roll", "seed", "colours", "dither"})
      editor.gui.move_to(editor.find(id)->centre(), editor.ui);
    editor.click("pixels");
    editor.click("type");
    editor.click("View");
    editor.frames(3);
  }
  EXPECT_EQ(editor.state.preset, opened);
  EXPECT_EQ(editor.state.source, text);
  EXPECT_EQ(write_preset(editor.state.preset), text);
  EXPECT_EQ(editor.state.title, "Caelumix 0.6.3 - Out Of Range");
  EXPECT_EQ(editor.state.file_name, std::optional<std::string>("far.cmxp"));

  // Nor beyond what a file may hold: sliders shown past both ends keep their values.
  const CrunchSettings beyond{1000, 5000, 2.5f};
  editor.state.preset.crunch = beyond;
  editor.settle();
  for (const std::string id : {"colours", "dither"}) editor.gui.move_to(editor.find(id)->centre(), editor.ui);
  editor.frames(5);
  EXPECT_EQ(editor.state.preset.crunch, std::optional<CrunchSettings>(beyond));
  EXPECT_EQ(editor.find("pixels")->text, "5000 a face");

  // The user's drag is what clamps: yaw 270 dragged at all goes to the range's end.
  editor.settle();
  editor.drag("yaw", {-4, 0});
  EXPECT_EQ(editor.state.preset.turn[0], 180.0f);
  EXPECT_EQ(editor.state.preset.turn[1], 100.0f);
  EXPECT_EQ(editor.state.source, write_preset(editor.state.preset));
}

// Every item of the left panel drawn in the last frame: what its scroll area holds.
std::vector<const LoggedItem*> left_panel_items(const EditorDriver& editor) {
  std::vector<const LoggedItem*> items;
  for (const LoggedItem& item : editor.gui.log().items())
    if (item.scope.starts_with("editor panel") && item.kind != ItemKind::panel) items.push_back(&item);
  return items;
}

TEST(EditorPanel, NothingRunsPastThePanelsRightEdge) {
  struct Case {
    ImVec2 window;
    float panel_width;  // 290 by default; dragged to the narrowest, 240
  };
  for (const Case& c : std::vector<Case>{{{1440, 880}, 290}, {{900, 560}, 290}, {{900, 560}, 240}}) {
    SCOPED_TRACE(std::to_string(c.window.x) + " x " + std::to_string(c.window.y) + ", panel " +
                 std::to_string(c.panel_width));
    EditorDriver editor(c.window);
    editor.open(OUT_OF_RANGE);
    if (c.panel_width < 290) {
      const LoggedItem* panel = editor.find("editor panel");
      ASSERT_TRUE(panel);
      editor.gui.drag_from({panel->max.x - 1, panel->centre().y}, {-200, 0}, editor.ui);
      editor.settle();
    }
    for (std::size_t i = 0; i < editor.state.preset.layers.size(); ++i) {
      editor.state.selected = i;
      editor.settle();
      const LoggedItem* panel = editor.find("editor panel");
      ASSERT_TRUE(panel);
      EXPECT_EQ(panel->width(), c.panel_width);
      // Scroll through the whole panel, a wheel's turn at a time, looking at what is drawn.
      const ImVec2 inside(panel->centre().x, panel->min.y + 60);
      const std::string heading =
          std::to_string(i + 1) + ". " + std::string(kind_label(editor.state.preset.layers[i].kind()));
      std::size_t seen = 0;
      bool heading_seen = false;
      std::vector<float> bottoms;     // of the last item drawn, a turn at a time
      std::set<std::string> outside;  // items past the inner margins
      for (int turn = 0; turn < 40; ++turn) {
        bottoms.push_back(0);
        for (const LoggedItem* item : left_panel_items(editor)) {
          ++seen;
          heading_seen = heading_seen || (item->kind == ItemKind::text && item->text == heading);
          if (item->max.x > panel->max.x - 8 || item->min.x < panel->min.x + 8) outside.insert(item->id_text);
          bottoms.back() = std::max(bottoms.back(), item->max.y);
        }
        editor.gui.scroll_at(inside, {0, -3}, editor.ui);
      }
      EXPECT_GT(seen, 100u);
      EXPECT_TRUE(heading_seen) << heading;
      EXPECT_EQ(bottoms[bottoms.size() - 2], bottoms.back()) << "the scrolling reached the end";
      EXPECT_TRUE(outside.empty()) << *outside.begin();
      editor.gui.scroll_at(inside, {0, 200}, editor.ui);
    }
  }
}

}  // namespace
}  // namespace caelumix
