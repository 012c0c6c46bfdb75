// The layer parameter rows and the gradient stops editor, drawn headless in a two-column grid
// of a left panel as the editor panel draws them: every kind's rows with their labels, hover
// texts, ranges, speeds and texts; the rows that follow a light's shape and a planet's
// surface; the pairs; the stops editor; and values outside the rows' ranges, which stay as
// they are until the user edits them.

#include "core/preset/cmxp.h"
#include "core/preset/presets.h"
#include "shell/widgets.h"
#include "tests/support/headless_gui.h"
#include "ui/gradient_stops.h"
#include "ui/layer_params.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace caelumix {
namespace {

using test::HeadlessGui;
using Ui = HeadlessGui::Ui;
using FloatPair = std::array<float, 2>;

constexpr std::string_view GRID = "layer grid";  // the scope in_grid looks for
// The text for the colour rows inside the layer grid. The intensity box of a gradient stop carries
// a different hover text, so this constant is compared with grid items alone.
constexpr std::string_view INTENSITY_HOVER =
    "Intensity: above 1 is brighter than white (RGBM keeps up to 4×, HDR and EXR any)";

// ADD_FAILURE is used because the ASSERT macros need a function returning void. A parse error
// therefore marks the test failed and hands back a default Preset, and the caller runs on with it.
// On success the preset is moved out of the variant, which is local and not used again.
Preset read_preset(const std::string& text) {
  ParseResult result = parse_preset(text);
  if (const auto* error = std::get_if<ParseError>(&result)) {
    ADD_FAILURE() << parse_error_text(*error) << " in\n" << text;
    return {};
  }
  return std::get<Preset>(std::move(result));
}

// A layer read from the lines of its block.
Layer read_layer(std::string_view kind, std::string_view body) {
  // The closing brace is appended straight after the body, so a body that isn't empty has to end
  // with a newline. For example "light" with "  shape ring\n" becomes a block of three lines:
  // "layer light {", "  shape ring" and "}".
  const Preset preset = read_preset("cmxp 1\nname Test\n\nlayer " + std::string(kind) + " {\n" +
                                    std::string(body) + "}\n");
  // Guards the access to layers[0] below. It also catches a body that closes its block early and
  // opens a second one. As in read_preset, the test is marked failed and goes on with a default
  // Layer.
  if (preset.layers.size() != 1) {
    ADD_FAILURE() << "no " << kind << " layer read";
    return {};
  }
  return preset.layers[0];
}

// The layer's rows as the editor panel draws them: its grid, then a gradient's stops.
void draw_layer(Layer& layer) {
  {
    // The grid lives in its own block so that it is closed before the stops editor is drawn. The
    // stops' widgets then lie outside the "layer grid" scope, and in_grid leaves them out of the
    // labels and of the intensity hover check.
    gui::Grid grid(GRID, 2, 8, 6);
    layer_params(layer.opacity, layer.blend, layer.params);
  }
  // get_if gives null for the other kinds of layer, so the stops editor follows the grid for
  // gradients alone.
  if (auto* gradient = std::get_if<GradientParams>(&layer.params))
    gradient_stops_editor(gradient->stops);
}

// Wraps a body in a fixed frame of left panel, scroll area and central panel. The returned
// function owns the body it was given, but whatever that body captures by reference must outlive
// every frame drawn with it. Tests that build their own Ui therefore keep the layer in a variable
// declared before it.
Ui in_left_panel(std::function<void()> body, float width = 290) {
  return [body = std::move(body), width] {
    gui::Panels panels;
    panels.left("left", {width, width}, [&] {
      gui::ScrollArea scroll("scroll", gui::ScrollSize::fill);
      body();
    });
    panels.central("rest", [] {});
  };
}

// Slashes are put round the scope so that "layer grid" matches as a whole path component, whether
// it stands first, in the middle or last. A scope of "left/scroll/layer grid/Toward" is searched
// as "/left/scroll/layer grid/Toward/" and matches, while a component such as "layer grid 2" would
// not. The name is written out here, so it has to change together with GRID.
bool in_grid(const LoggedItem& item) {
  std::string scope = "/";
  scope += item.scope;
  scope += '/';
  return scope.find("/layer grid/") != std::string::npos;
}

// Label text and hover text are compared together, so a row with the right name and the wrong
// explanation counts as a mismatch.
struct Label {
  std::string text, hover;
  bool operator==(const Label&) const = default;
};
// Lets GoogleTest print a readable list when two vectors of labels differ, instead of the bytes of
// each Label.
std::ostream& operator<<(std::ostream& out, const Label& label) {
  return out << '"' << label.text << "\" (" << label.hover << ")";
}

// The first cells of the grid drawn in the last frame: the labels and their hover texts.
std::vector<Label> grid_labels(const ItemLog& log) {
  // The items come out in the order they were drawn, which is the order of the rows. Filtering on
  // the text kind drops the combos, drags, checkboxes and swatches of the second column, so a
  // combo that shows "Ice" is not mistaken for the row labelled "Ice".
  std::vector<Label> labels;
  for (const LoggedItem& item : log.items())
    if (item.kind == ItemKind::text && in_grid(item)) labels.push_back({item.text, item.hover});
  return labels;
}

// For checks of order alone, without the hover texts. The list begins with "Opacity" and "Blend",
// so a kind's own rows start at index 2.
std::vector<std::string> label_texts(const ItemLog& log) {
  std::vector<std::string> texts;
  for (const Label& label : grid_labels(log)) texts.push_back(label.text);
  return texts;
}

// Matches the whole label, not a part of it. Called from each_frame it looks at the rows which the
// current frame has just drawn, and that is how the tests see a row appear or vanish in the very
// frame of a change.
bool has_label(const ItemLog& log, std::string_view text) {
  for (const Label& label : grid_labels(log))
    if (label.text == text) return true;
  return false;
}

// Holds one layer and a Ui that draws it. The helpers find a widget in the log of the last frame,
// send it input and draw more frames; a test then compares the layer's fields and the new log. The
// log describes frames already drawn, so after setting the layer directly a test has to draw
// before it looks anything up.
class LayerRows : public ::testing::Test {
 protected:
  // Takes the layer by value, so later edits don't reach the caller's own copy, such as the start
  // layer that a test compares with. It doesn't clear each_frame: a check installed before the
  // call also runs in the frames drawn here, with the new layer.
  void show(Layer shown) {
    layer = std::move(shown);
    gui.move_to({2000, 2000}, ui);  // the pointer away from every widget
    gui.frames(2, ui);              // the grid's columns measured
  }

  // A drag value of a row (also a slider's value box); a failure when there is none.
  const LoggedItem& number(std::string_view scope, std::string_view id) {
    // Looks for the drag kind because a slider logs its value box as one too, so sliders and drags
    // can be tested alike. When there is none, the test is marked failed and the empty item is
    // returned, which keeps callers free of null checks. The reference leads into the log, so
    // callers use it at once, before another frame is drawn.
    if (const LoggedItem* item = gui.log().find_in(scope, id, ItemKind::drag)) return *item;
    ADD_FAILURE() << "no number " << id << " in " << scope;
    return missing;
  }
  // Returns a copy of the text, so it can be kept while further frames are drawn.
  std::string shown(std::string_view scope, std::string_view id) { return number(scope, id).text; }

  // ImGui counts clicks less than 0.3 s apart as one double or triple click: a third of a
  // second of frames keeps each interaction's clicks its own.
  void settle() { gui.frames(20, ui); }

  // A double click turns the number into a text field, the typed text replaces what was there, and
  // Enter commits it. Values go through the same limits as a user's typing: "-99999999999" typed
  // into a yaw ends up as -180. The pointer then leaves, so that the next lookup isn't affected by
  // hovering.
  void type_into(std::string_view scope, std::string_view id, std::string_view text) {
    settle();
    gui.double_click_at(number(scope, id).centre(), ui);
    gui.type(text, ui);
    gui.key(GLFW_KEY_ENTER, ui);
    gui.move_to({2000, 2000}, ui);
  }

  // Presses on it and moves `dx` points in one step, then lets go.
  void drag_by(std::string_view scope, std::string_view id, float dx) {
    // The settling keeps this press from counting as the second click of a double click, which
    // would open the text field instead of dragging. The single step applies all of dx at the
    // speed the value had at the start; that matters for the metre rows, whose speed depends on
    // their value.
    settle();
    gui.drag_from(number(scope, id).centre(), {dx, 0}, ui, 1);
    gui.move_to({2000, 2000}, ui);
  }

  // Opens the combo, waits, then clicks the entry by its text. Without the second wait both clicks
  // could count as one double click. An ASSERT here leaves this helper alone, and the calling test
  // goes on. Nothing is drawn after the last click, so a test can look at the log as that click
  // left it.
  void choose(std::string_view row, std::string_view combo, std::string_view entry) {
    settle();
    const LoggedItem* closed = gui.log().find_in(row, combo, ItemKind::combo);
    ASSERT_NE(closed, nullptr) << combo;
    gui.click_at(closed->centre(), ui);
    settle();
    const LoggedItem* choice = gui.log().find(entry, ItemKind::selectable);
    ASSERT_NE(choice, nullptr) << entry;
    gui.click_at(choice->centre(), ui);
  }

  // The GUI and its log are shared by all helpers, including tests that draw with a Ui of their
  // own.
  HeadlessGui gui;
  // The layer being edited. The rows write straight into it, so tests read results here and not
  // from the log.
  Layer layer;
  // What number() returns when its widget is not found, so that it has something to refer to.
  LoggedItem missing;
  // Checks run inside every frame, after the rows are drawn.
  std::function<void()> each_frame;
  // Captures the fixture, not a particular layer, and reads layer and each_frame anew in each
  // frame. That is why show() can swap the layer, and a test can set or clear each_frame, without
  // building a new Ui.
  Ui ui = in_left_panel([this] {
    draw_layer(layer);
    if (each_frame) each_frame();
  });
};

// ---- Every kind's rows -----------------------------------------------------------------------

struct KindRows {
  std::string_view kind;
  std::string_view body;
  std::vector<Label> labels;  // after "Opacity" and "Blend"
};

// Compares the complete list of labels, so a missing, extra, renamed or reordered row fails. Kinds
// whose rows depend on a field appear more than once: a light is listed with its shapes, since a
// ring adds "Thickness" and a rectangle replaces "Radius" with "Size", "Spin" and "Round".
TEST_F(LayerRows, EachKindShowsItsRowsInTableOrderWithTheirHoverTexts) {
  const std::string softness = "How wide its edge's fade is, degrees: 0 sharp.";
  const std::string glow = "A halo round it: how strong (0 none) and how far it reaches, degrees.";
  const std::string level = "Metres above the lowest valley.";
  const std::vector<KindRows> kinds = {
      {"gradient", "  stop 0 #000000\n", {{"Toward", "Where the last stop is: yaw and pitch in degrees. 0 90 is straight up."}}},
      {"light", "", {{"Toward", "Where its middle is: yaw and pitch in degrees. 0 0 is straight ahead (+Z)."}, {"Shape", ""}, {"Radius", ""}, {"Softness", softness}, {"Glow", glow}, {"Colour", ""}}},
      {"light", "  shape ring\n", {{"Toward", "Where its middle is: yaw and pitch in degrees. 0 0 is straight ahead (+Z)."}, {"Shape", ""}, {"Radius", ""}, {"Thickness", ""}, {"Softness", softness}, {"Glow", glow}, {"Colour", ""}}},
      {"light", "  shape rect\n",
       {{"Toward", "Where its middle is: yaw and pitch in degrees. 0 0 is straight ahead (+Z)."},
        {"Shape", ""},
        {"Size", "Width and height in degrees. 360 wide goes all the way round: a band of light."},
        {"Spin", "Turned about its middle, degrees."},
        {"Round", "Its corners' radius, degrees."},
        {"Softness", softness},
        {"Glow", glow},
        {"Colour", ""}}},
      {"band", "",
       {{"Toward", "The pole of the circle the band goes round: 0 90 puts it on the horizon."},
        {"At", "Its middle, degrees above the circle (toward the pole)."},
        {"Width", ""},
        {"Softness", "How wide its edges' fade is, degrees: 0 sharp."},
        {"Floor", "Fill everything below it too."},
        {"Colour", ""}}},
      {"noise", "",
       {{"Scale", "How many blots go round the sphere: 1 a few huge ones, 20 many small."},
        {"Detail", "Octaves added up: more is finer detail."},
        {"Contrast", ""},
        {"Seed", "Added to the preset's seed: another pattern."},
        {"Low", ""},
        {"High", ""}}},
      {"sun", "",
       {{"Toward", "Where it is: yaw and pitch in degrees. It lights the land, the clouds and the planets from there."},
        {"Radius", ""},
        {"Softness", softness},
        {"Glow", glow},
        {"Colour", "The disc's colour and intensity: a sun is far brighter than white."},
        {"Light", "How strongly it lights the land and the clouds, times its colour."}}},
      {"clouds", "",
       {{"Height", "Metres above the eye. The lower against their size, the flatter the sky looks."},
        {"Scale", "A cloud's size, metres."},
        {"Cover", "How much of the sky they cover."},
        {"Softness", ""},
        {"Detail", ""},
        {"Seed", "Added to the preset's seed: other clouds."},
        {"Lit", "Their colour where the sun lights them."},
        {"Shade", "Their shaded side."}}},
      {"haze", "",
       {{"Colour", ""},
        {"Density", "How thick it is at the lowest valley, per kilometre: 0.1 thin, 1 thick."},
        {"Height", "How fast it thins upward: metres in which it falls to a third."},
        {"Sun", "How much it glows toward the sun."}}},
      {"calibration", "", {}},
      {"terrain", "",
       {{"Scale", "The largest hills' size, metres. The map repeats every 8 of them, to the horizon."},
        {"Height", "The highest peak above the lowest valley, metres."},
        {"Detail", ""},
        {"Seed", "Added to the preset's seed: other land."},
        {"Ridges", "0 rolling hills, 1 sharp ridged mountains."},
        {"Power", "The heights raised to this: above 1 flat valleys and steep peaks, below 1 plateaus."},
        {"Terraces", "Steps (0 none) and how soft their edges are: canyons and mesas."},
        {"Craters", "Bowls with raised rims, 0 none: a moon."},
        {"Dunes", "Wind-blown ridges with sharp crests: how far apart in metres, and how high (0 none to 1 as high as the hills)."},
        {"Basin", "Lowers the land round the eye: a radius in metres, and how far down (0 to 1). A valley to stand in."},
        {"Eye", "The eye's height above the ground (or the water) under it, metres."},
        {"Low", "The valleys' colour."},
        {"High", "The heights' colour."},
        {"Cliff", "Bare rock where it is steep."},
        {"Cliffs", "How steep before the rock shows, degrees."},
        {"Snow", ""},
        {"Snowline", "Where the snow starts, 0 to 1 of the height: 1 none."},
        {"Grain", "Colour variation and small bumps over the land."},
        {"Ambient", "How much the sky lights the shadows: 0 black."}}},
      {"water", "",
       {{"Level", level},
        {"Colour", "Its depths, seen looking down into it."},
        {"Mirror", "How much it mirrors looking down; it always mirrors more at a glancing angle."},
        {"Ripples", ""}}},
      {"lava", "",
       {{"Level", level},
        {"Glow", "The molten rock's colour, usually past white."},
        {"Crust", ""},
        {"Scale", "The crust's plates' size, metres."},
        {"Light", "The light it throws on the land: how strong, and how high it reaches in metres."}}},
      {"stars", "",
       {{"Density", "How many: thousands of stars over the whole sky."},
        {"Size", "The brightest stars' radius, degrees. None is ever smaller than a pixel: a faint star dims instead."},
        {"Brightness", "The brightest stars' intensity."},
        {"Spikes", "How many of the brightest have spikes."},
        {"Seed", "Added to the preset's seed: other stars."},
        {"Warm", "The coolest stars' colour."},
        {"Cool", "The hottest stars' colour."}}},
      {"nebula", "",
       {{"Scale", "How many clouds go round the sky: 1 one huge one, 10 many."},
        {"Detail", ""},
        {"Seed", "Added to the preset's seed: another nebula."},
        {"Warp", "How much the gas is swirled."},
        {"Cover", "How much of the sky it fills."},
        {"Dust", "Dark lanes through it, hiding what is behind."},
        {"Inner", "The densest gas's colour."},
        {"Outer", "The thin gas's colour."}}},
      {"galaxy", "",
       {{"Toward", "The pole of the circle it goes round: 0 90 puts it round the horizon."},
        {"Width", ""},
        {"Scale", "How clumpy it is: 1 a few big clouds, 10 many small."},
        {"Dust", "The dark lane splitting it."},
        {"Seed", ""},
        {"Colour", ""}}},
      {"planet", "",
       {{"Toward", "Where its middle is: yaw and pitch in degrees. 0 -90 is straight down."},
        {"Radius", "How big it looks, degrees. Huge and below: the view from orbit."},
        {"Pole", "Where its pole points: yaw and pitch. Bands, rings and the clouds turn about it."},
        {"Surface", ""},
        {"Detail", ""},
        {"Seed", ""},
        {"Seas", ""},
        {"Land", ""},
        {"Atmosphere", "How thick (0 none, 1 its radius) and its glow's colour."},
        {"Clouds", "How much of it the cloud shell covers."},
        {"Night lights", "Lights on the night side's land: intensity 0 none."},
        {"Rings", "Inner and outer radius, in the planet's radii (equal: none), and how solid."},
        {"Ring colour", ""}}},
  };
  for (const KindRows& kind : kinds) {
    SCOPED_TRACE(std::string(kind.kind) + " " + std::string(kind.body));
    show(read_layer(kind.kind, kind.body));
    std::vector<Label> expected = {
        {"Opacity", ""},
        {"Blend", "How it goes over the layers above it: in place of them, added (light), "
                  "multiplied (tints, shadows) or screened (lightens)."}};
    // The two rows shared by all layers come first, then the kind's own. Calibration adds none, so
    // for it the expected list is just "Opacity" and "Blend".
    expected.insert(expected.end(), kind.labels.begin(), kind.labels.end());
    EXPECT_EQ(grid_labels(gui.log()), expected);
    // Every colour row carries its hover text on the intensity itself.
    for (const LoggedItem* intensity : gui.log().find_all("intensity", ItemKind::drag))
      if (in_grid(*intensity)) {
        // find_all also returns the intensity boxes of a gradient's stops, which have their own
        // hover text; in_grid leaves them out.
        EXPECT_EQ(intensity->hover, INTENSITY_HOVER) << intensity->scope;
      }
  }
}

// Checks both directions for a combo: the stored value shown as a name, and a chosen name stored
// as a value. The extra frame before the last "Lava" check lets the closed combo be drawn from the
// value just stored.
TEST_F(LayerRows, ChoiceCombosShowTheNamesAndStoreTheChosenValue) {
  show(read_layer("planet", "  surface ice\n"));
  EXPECT_EQ(gui.log().find_in("Blend", "blend", ItemKind::combo)->text, "Normal");
  EXPECT_EQ(gui.log().find_in("Surface", "surface", ItemKind::combo)->text, "Ice");
  choose("Blend", "blend", "Screen");
  EXPECT_EQ(layer.blend, BlendMode::screen);
  choose("Surface", "surface", "Lava");
  EXPECT_EQ(std::get<PlanetParams>(layer.params).surface, PlanetSurface::lava);
  gui.frame(ui);
  EXPECT_EQ(gui.log().find_in("Surface", "surface", ItemKind::combo)->text, "Lava");

  show(read_layer("light", "  shape ring\n"));
  EXPECT_EQ(gui.log().find_in("Shape", "shape", ItemKind::combo)->text, "Ring");
  const Layer before = layer;
  // Picking the entry that is already chosen must not count as an edit. Comparing the whole layer
  // also shows that the sizes and the thickness weren't reset on the way.
  choose("Shape", "shape", "Ring");  // the current one: nothing changes
  EXPECT_EQ(layer, before);
}

// The band is read without a floor line and starts unticked, so one click has to leave the field
// true. The swatch is looked up after that click and must still show the colour as read.
TEST_F(LayerRows, CheckboxAndColourButtonEditTheirFields) {
  show(read_layer("band", "  color #e8dcc8\n"));
  const LoggedItem* floor = gui.log().find_in("Floor", "value", ItemKind::checkbox);
  ASSERT_NE(floor, nullptr);
  gui.click_at(floor->centre(), ui);
  EXPECT_TRUE(std::get<BandParams>(layer.params).floor);
  const LoggedItem* swatch = gui.log().find_in("Colour", "colour", ItemKind::colour);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->text, "#e8dcc8");
}

// ---- Ranges, speeds and texts of every number ------------------------------------------------

struct NumberCase {
  // One number widget and what is expected of it. The kind and body make the layer, the scope and
  // id find the widget, and the rest describes its limits, its speed and its field. Limits are
  // doubles because a float can't hold 4294967295, the largest seed, exactly.
  std::string_view kind;
  std::string_view body;
  std::string_view scope;  // the row
  std::string_view id;     // the number in it
  double min, max;
  // A zero also makes the main test skip the drag for this entry, so a slider is checked through
  // typed values alone.
  double speed;  // a point of drag; 0 for a slider (the toolkit's own speed)
  std::string_view shown_at_max;
  // Plain function pointers, so the lambdas in the table can't capture anything. This one reads
  // the field back after a drag.
  double (*get)(const LayerParams&);
  // Applies the expected edit to a copy of the layer's parameters, including changes that go along
  // with it. Null marks the opacity, which sits in the layer itself and not in its parameters.
  void (*set)(LayerParams&, double);
};

// std::get throws if the layer holds another kind, so an entry whose kind and parameter type don't
// belong together fails instead of reading a wrong field.
#define GET(Type, member) \
  [](const LayerParams& p) { return static_cast<double>(std::get<Type>(p).member); }
// Expands to two initialisers, the getter and the setter, and so fills the last two members of a
// NumberCase. The setter casts to the field's own type, which lets one macro serve float fields
// and whole-number fields such as the seed. The reference has to be removed first, because
// decltype of a reference variable is a reference type.
#define FIELD(Type, member)                                                              \
  GET(Type, member), [](LayerParams& p, double v) {                                      \
        auto& field = std::get<Type>(p).member;                                          \
        field = static_cast<std::remove_reference_t<decltype(field)>>(v);                \
      }

constexpr std::string_view STOPS = "  stop 0 #000000\n  stop 1 #ffffff\n";
constexpr std::string_view RING = "  shape ring\n";
constexpr std::string_view RECT = "  shape rect\n";
// Gives the dunes a spacing inside the row's range. A terrain without dunes has a spacing of 0,
// and editing the height then raises the spacing too, which would break the check that an edit
// changes one field.
constexpr std::string_view DUNES = "  dunes 100 0.5\n";
// Starts with real rings for the same reason: with radii of 0, an edit of the opacity would change
// the radii as well. The inner radius of 1.5 is also why the outer one's lower limit is 1.5 in the
// table.
constexpr std::string_view RINGS = "  rings 1.5 2.5 0.5\n";
constexpr double SEED_MAX = 4294967295.0;

// The opacity's getter is a dummy that is not called, since its speed is 0. A number with limits
// of its own needs an entry here; EachKindShowsItsRowsInTableOrderWithTheirHoverTexts checks the
// labels but not the values.
std::vector<NumberCase> number_cases() {
  return {
      {"gradient", STOPS, "Opacity", "value", 0, 1, 0, "1", [](const LayerParams&) { return 0.0; }, nullptr},
      {"gradient", STOPS, "Toward", "yaw", -180, 180, 0.5, "180°", FIELD(GradientParams, toward[0])},
      {"gradient", STOPS, "Toward", "pitch", -90, 90, 0.5, "90°", FIELD(GradientParams, toward[1])},
      {"light", "", "Toward", "yaw", -180, 180, 0.5, "180°", FIELD(LightParams, toward[0])},
      {"light", "", "Toward", "pitch", -90, 90, 0.5, "90°", FIELD(LightParams, toward[1])},
      {"light", "", "Radius", "value", 0, 180, 0.2, "180°", GET(LightParams, size[0]),
       [](LayerParams& p, double v) {
         // A disc has one radius but the record holds a width and a height, so an edit of the
         // radius writes both. The expected layer has to do the same, or the comparison of whole
         // layers would fail.
         auto& size = std::get<LightParams>(p).size;
         size[0] = size[1] = static_cast<float>(v);
       }},
      {"light", RING, "Radius", "value", 0, 180, 0.2, "180°", GET(LightParams, size[0]),
       [](LayerParams& p, double v) {
         // A ring's radius behaves like a disc's: both sizes take the value, and the thickness
         // stays.
         auto& size = std::get<LightParams>(p).size;
         size[0] = size[1] = static_cast<float>(v);
       }},
      {"light", RING, "Thickness", "value", 0, 180, 0.2, "180°", FIELD(LightParams, thickness)},
      {"light", RECT, "Size", "width", 0, 360, 0.2, "360°", FIELD(LightParams, size[0])},
      {"light", RECT, "Size", "height", 0, 180, 0.2, "180°", FIELD(LightParams, size[1])},
      {"light", RECT, "Spin", "value", -180, 180, 0.5, "180°", FIELD(LightParams, spin)},
      {"light", RECT, "Round", "value", 0, 90, 0.2, "90°", FIELD(LightParams, round)},
      {"light", "", "Softness", "value", 0, 90, 0.2, "90°", FIELD(LightParams, softness)},
      {"light", "", "Glow", "strength", 0, 1, 0.005, "1", FIELD(LightParams, glow[0])},
      {"light", "", "Glow", "reach", 0, 180, 0.2, "180°", FIELD(LightParams, glow[1])},
      {"light", "", "Colour", "intensity", 0, 64, 0.01, "×64", FIELD(LightParams, color.intensity)},
      {"band", "", "Toward", "yaw", -180, 180, 0.5, "180°", FIELD(BandParams, toward[0])},
      {"band", "", "Toward", "pitch", -90, 90, 0.5, "90°", FIELD(BandParams, toward[1])},
      {"band", "", "At", "value", -90, 90, 0.2, "90°", FIELD(BandParams, at)},
      {"band", "", "Width", "value", 0, 180, 0.2, "180°", FIELD(BandParams, width)},
      {"band", "", "Softness", "value", 0, 90, 0.2, "90°", FIELD(BandParams, softness)},
      {"band", "", "Colour", "intensity", 0, 64, 0.01, "×64", FIELD(BandParams, color.intensity)},
      {"noise", "", "Scale", "value", 0.01, 1000, 0.02, "1000", FIELD(NoiseParams, scale)},
      {"noise", "", "Detail", "value", 1, 8, 0, "8", FIELD(NoiseParams, detail)},
      {"noise", "", "Contrast", "value", 0, 100, 0.01, "100", FIELD(NoiseParams, contrast)},
      {"noise", "", "Seed", "value", 0, SEED_MAX, 1, "4294967295", FIELD(NoiseParams, seed)},
      {"noise", "", "Low", "intensity", 0, 64, 0.01, "×64", FIELD(NoiseParams, low.intensity)},
      {"noise", "", "High", "intensity", 0, 64, 0.01, "×64", FIELD(NoiseParams, high.intensity)},
      {"sun", "", "Toward", "yaw", -180, 180, 0.5, "180°", FIELD(SunParams, toward[0])},
      {"sun", "", "Toward", "pitch", -90, 90, 0.5, "90°", FIELD(SunParams, toward[1])},
      {"sun", "", "Radius", "value", 0, 90, 0.2, "90°", FIELD(SunParams, size)},
      {"sun", "", "Softness", "value", 0, 90, 0.2, "90°", FIELD(SunParams, softness)},
      {"sun", "", "Glow", "strength", 0, 1, 0.005, "1", FIELD(SunParams, glow[0])},
      {"sun", "", "Glow", "reach", 0, 180, 0.2, "180°", FIELD(SunParams, glow[1])},
      {"sun", "", "Colour", "intensity", 0, 64, 0.01, "×64", FIELD(SunParams, color.intensity)},
      {"sun", "", "Light", "value", 0, 100, 0.01, "100", FIELD(SunParams, light)},
      {"clouds", "", "Height", "value", 1, 100000, 1000, "100000 m", FIELD(CloudsParams, height)},
      {"clouds", "", "Scale", "value", 1, 100000, 1000, "100000 m", FIELD(CloudsParams, scale)},
      {"clouds", "", "Cover", "value", 0, 1, 0, "1", FIELD(CloudsParams, cover)},
      {"clouds", "", "Softness", "value", 0, 1, 0, "1", FIELD(CloudsParams, softness)},
      {"clouds", "", "Detail", "value", 1, 8, 0, "8", FIELD(CloudsParams, detail)},
      {"clouds", "", "Seed", "value", 0, SEED_MAX, 1, "4294967295", FIELD(CloudsParams, seed)},
      {"clouds", "", "Lit", "intensity", 0, 64, 0.01, "×64", FIELD(CloudsParams, color.intensity)},
      {"clouds", "", "Shade", "intensity", 0, 64, 0.01, "×64", FIELD(CloudsParams, shade.intensity)},
      {"haze", "", "Colour", "intensity", 0, 64, 0.01, "×64", FIELD(HazeParams, color.intensity)},
      {"haze", "", "Density", "value", 0, 100, 0.002, "100", FIELD(HazeParams, density)},
      {"haze", "", "Height", "value", 1, 100000, 1000, "100000 m", FIELD(HazeParams, height)},
      {"haze", "", "Sun", "value", 0, 1, 0, "1", FIELD(HazeParams, sun)},
      {"terrain", "", "Scale", "value", 1, 100000, 1000, "100000 m", FIELD(TerrainParams, scale)},
      {"terrain", "", "Height", "value", 1, 100000, 1000, "100000 m", FIELD(TerrainParams, height)},
      {"terrain", "", "Detail", "value", 1, 8, 0, "8", FIELD(TerrainParams, detail)},
      {"terrain", "", "Seed", "value", 0, SEED_MAX, 1, "4294967295", FIELD(TerrainParams, seed)},
      {"terrain", "", "Ridges", "value", 0, 1, 0, "1", FIELD(TerrainParams, ridges)},
      {"terrain", "", "Power", "value", 0.2f, 5, 0, "5", FIELD(TerrainParams, power)},
      {"terrain", "", "Terraces", "steps", 0, 64, 0.1, "64", FIELD(TerrainParams, terrace[0])},
      {"terrain", "", "Terraces", "softness", 0, 1, 0.005, "1", FIELD(TerrainParams, terrace[1])},
      {"terrain", "", "Craters", "value", 0, 1, 0, "1", FIELD(TerrainParams, craters)},
      {"terrain", DUNES, "Dunes", "spacing", 1, 100000, 1000, "100000 m", FIELD(TerrainParams, dunes[0])},
      {"terrain", DUNES, "Dunes", "height", 0, 1, 0.005, "1", FIELD(TerrainParams, dunes[1])},
      {"terrain", "", "Basin", "radius", 0, 100000, 1000, "100000 m", FIELD(TerrainParams, basin[0])},
      {"terrain", "", "Basin", "depth", 0, 1, 0.005, "1", FIELD(TerrainParams, basin[1])},
      {"terrain", "", "Eye", "value", 0, 100000, 1000, "100000 m", FIELD(TerrainParams, eye)},
      {"terrain", "", "Low", "intensity", 0, 64, 0.01, "×64", FIELD(TerrainParams, low.intensity)},
      {"terrain", "", "High", "intensity", 0, 64, 0.01, "×64", FIELD(TerrainParams, high.intensity)},
      {"terrain", "", "Cliff", "intensity", 0, 64, 0.01, "×64", FIELD(TerrainParams, cliff.intensity)},
      {"terrain", "", "Cliffs", "value", 0, 90, 0.2, "90°", FIELD(TerrainParams, cliffs)},
      {"terrain", "", "Snow", "intensity", 0, 64, 0.01, "×64", FIELD(TerrainParams, snow.intensity)},
      {"terrain", "", "Snowline", "value", 0, 1, 0, "1", FIELD(TerrainParams, snowline)},
      {"terrain", "", "Grain", "value", 0, 1, 0, "1", FIELD(TerrainParams, grain)},
      {"terrain", "", "Ambient", "value", 0, 10, 0.01, "10", FIELD(TerrainParams, ambient)},
      {"water", "", "Level", "value", -100000, 100000, 1000, "100000 m", FIELD(WaterParams, level)},
      {"water", "", "Colour", "intensity", 0, 64, 0.01, "×64", FIELD(WaterParams, color.intensity)},
      {"water", "", "Mirror", "value", 0, 1, 0, "1", FIELD(WaterParams, mirror)},
      {"water", "", "Ripples", "value", 0, 1, 0, "1", FIELD(WaterParams, ripples)},
      {"lava", "", "Level", "value", -100000, 100000, 1000, "100000 m", FIELD(LavaParams, level)},
      {"lava", "", "Glow", "intensity", 0, 64, 0.01, "×64", FIELD(LavaParams, color.intensity)},
      {"lava", "", "Crust", "intensity", 0, 64, 0.01, "×64", FIELD(LavaParams, crust.intensity)},
      {"lava", "", "Scale", "value", 1, 100000, 1000, "100000 m", FIELD(LavaParams, scale)},
      {"lava", "", "Light", "strength", 0, 10, 0.01, "10", FIELD(LavaParams, glow[0])},
      {"lava", "", "Light", "reach", 0, 100000, 1000, "100000 m", FIELD(LavaParams, glow[1])},
      {"stars", "", "Density", "value", 0.001, 1000, 0.05, "1000 k", FIELD(StarsParams, density)},
      {"stars", "", "Size", "value", 0, 10, 0.002, "10°", FIELD(StarsParams, size)},
      {"stars", "", "Brightness", "value", 0, 1000, 0.05, "1000", FIELD(StarsParams, brightness)},
      {"stars", "", "Spikes", "value", 0, 1, 0, "1", FIELD(StarsParams, spikes)},
      {"stars", "", "Seed", "value", 0, SEED_MAX, 1, "4294967295", FIELD(StarsParams, seed)},
      {"stars", "", "Warm", "intensity", 0, 64, 0.01, "×64", FIELD(StarsParams, warm.intensity)},
      {"stars", "", "Cool", "intensity", 0, 64, 0.01, "×64", FIELD(StarsParams, cool.intensity)},
      {"nebula", "", "Scale", "value", 0.01, 1000, 0.02, "1000", FIELD(NebulaParams, scale)},
      {"nebula", "", "Detail", "value", 1, 8, 0, "8", FIELD(NebulaParams, detail)},
      {"nebula", "", "Seed", "value", 0, SEED_MAX, 1, "4294967295", FIELD(NebulaParams, seed)},
      {"nebula", "", "Warp", "value", 0, 4, 0, "4", FIELD(NebulaParams, warp)},
      {"nebula", "", "Cover", "value", 0, 1, 0, "1", FIELD(NebulaParams, cover)},
      {"nebula", "", "Dust", "value", 0, 1, 0, "1", FIELD(NebulaParams, dust)},
      {"nebula", "", "Inner", "intensity", 0, 64, 0.01, "×64", FIELD(NebulaParams, inner.intensity)},
      {"nebula", "", "Outer", "intensity", 0, 64, 0.01, "×64", FIELD(NebulaParams, outer.intensity)},
      {"galaxy", "", "Toward", "yaw", -180, 180, 0.5, "180°", FIELD(GalaxyParams, toward[0])},
      {"galaxy", "", "Toward", "pitch", -90, 90, 0.5, "90°", FIELD(GalaxyParams, toward[1])},
      {"galaxy", "", "Width", "value", 0, 180, 0.2, "180°", FIELD(GalaxyParams, width)},
      {"galaxy", "", "Scale", "value", 0.01, 1000, 0.02, "1000", FIELD(GalaxyParams, scale)},
      {"galaxy", "", "Dust", "value", 0, 1, 0, "1", FIELD(GalaxyParams, dust)},
      {"galaxy", "", "Seed", "value", 0, SEED_MAX, 1, "4294967295", FIELD(GalaxyParams, seed)},
      {"galaxy", "", "Colour", "intensity", 0, 64, 0.01, "×64", FIELD(GalaxyParams, color.intensity)},
      {"planet", RINGS, "Toward", "yaw", -180, 180, 0.5, "180°", FIELD(PlanetParams, toward[0])},
      {"planet", RINGS, "Toward", "pitch", -90, 90, 0.5, "90°", FIELD(PlanetParams, toward[1])},
      {"planet", RINGS, "Radius", "value", 0.01, 89, 0.1, "89°", FIELD(PlanetParams, size)},
      {"planet", RINGS, "Pole", "yaw", -180, 180, 0.5, "180°", FIELD(PlanetParams, axis[0])},
      {"planet", RINGS, "Pole", "pitch", -90, 90, 0.5, "90°", FIELD(PlanetParams, axis[1])},
      {"planet", RINGS, "Detail", "value", 1, 8, 0, "8", FIELD(PlanetParams, detail)},
      {"planet", RINGS, "Seed", "value", 0, SEED_MAX, 1, "4294967295", FIELD(PlanetParams, seed)},
      {"planet", RINGS, "low", "intensity", 0, 64, 0.01, "×64", FIELD(PlanetParams, low.intensity)},
      {"planet", RINGS, "high", "intensity", 0, 64, 0.01, "×64", FIELD(PlanetParams, high.intensity)},
      {"planet", RINGS, "Atmosphere", "thickness", 0, 1, 0.002, "1", FIELD(PlanetParams, atmosphere)},
      {"planet", RINGS, "Atmosphere", "intensity", 0, 64, 0.01, "×64", FIELD(PlanetParams, atmosphere_color.intensity)},
      {"planet", RINGS, "Clouds", "value", 0, 1, 0, "1", FIELD(PlanetParams, clouds)},
      {"planet", RINGS, "Night lights", "intensity", 0, 64, 0.01, "×64", FIELD(PlanetParams, night.intensity)},
      // The inner radius takes the outer one along; the outer one stops at the inner.
      {"planet", RINGS, "Rings", "inner", 1, 20, 0.01, "20", GET(PlanetParams, rings[0]),
       [](LayerParams& p, double v) {
         // Mirrors the rule with the numbers of RINGS: typing the minimum gives 1 and leaves the
         // outer radius at 2.5, typing the maximum gives 20 and takes the outer one to 20, and the
         // drag back to 19.9 leaves the outer one at 20.
         auto& rings = std::get<PlanetParams>(p).rings;
         rings[0] = static_cast<float>(v);
         rings[1] = std::max(rings[1], rings[0]);
       }},
      {"planet", RINGS, "Rings", "outer", 1.5, 20, 0.01, "20", FIELD(PlanetParams, rings[1])},
      {"planet", RINGS, "Rings", "opacity", 0, 1, 0.005, "1", FIELD(PlanetParams, rings[2])},
      {"planet", RINGS, "Ring colour", "intensity", 0, 64, 0.01, "×64", FIELD(PlanetParams, ring.intensity)},
  };
}

// Each number goes through three edits in a fixed order: far below its range, far above it, then a
// drag down from the maximum. Starting the drag at the maximum leaves room for ten points without
// meeting a limit. A yaw goes to -180, to 180 with the text "180°", then to 180 - 10 * 0.5 = 175.
TEST_F(LayerRows, EveryNumberLandsInItsFieldWithinItsRangeAtItsSpeed) {
  for (const NumberCase& c : number_cases()) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::string(c.body) + ": " + std::string(c.scope) +
                 " " + std::string(c.id));
    const Layer start = read_layer(c.kind, c.body);
    show(start);
    // Each edit changes the layer from what it was before it in this field only (and what the
    // field takes along). The opacity is the layer's own field, not its record's.
    auto expect_edit = [&](const Layer& before, double value) {
      // The expected layer is built from the layer before the edit, and the whole layer is
      // compared. An edit that lands in the wrong field, or disturbs a second one, fails even if
      // the intended value is right.
      Layer expected = before;
      if (c.set) c.set(expected.params, value);
      else expected.opacity = static_cast<float>(value);
      EXPECT_EQ(layer, expected);
    };

    type_into(c.scope, c.id, "-99999999999");
    expect_edit(start, c.min);
    Layer before = layer;
    type_into(c.scope, c.id, "99999999999");
    expect_edit(before, c.max);
    EXPECT_EQ(shown(c.scope, c.id), c.shown_at_max);
    if (c.speed > 0) {
      before = layer;
      drag_by(c.scope, c.id, -10);
      // The tolerance grows with the maximum because floats get coarser as they grow: it is 0.1
      // for 100000 metres and 0.000001 for a range ending at 1. The value read back then serves as
      // the expected one for the whole-layer check, so rounding in the drag doesn't matter there.
      const double dragged = c.get(layer.params);
      EXPECT_NEAR(dragged, c.max - 10 * c.speed, 1e-6 * std::max(1.0, std::fabs(c.max)));
      expect_edit(before, dragged);
    }
  }
}

// ---- Rows that follow the record -------------------------------------------------------------

TEST_F(LayerRows, ShapeAndSurfaceRowsFollowTheComboInTheFrameOfTheChange) {
  // Checked in every frame: the rows drawn belong to the shape or surface it ends with.
  each_frame = [this] {
    // The shape is read after the rows were drawn, so it is the one the frame ends with. Rows
    // drawn from the shape at the start of the frame would show up here for one frame as a
    // mismatch.
    if (const auto* light = std::get_if<LightParams>(&layer.params)) {
      const bool rect = light->shape == LightShape::rect;
      EXPECT_EQ(has_label(gui.log(), "Size"), rect);
      EXPECT_EQ(has_label(gui.log(), "Spin"), rect);
      EXPECT_EQ(has_label(gui.log(), "Round"), rect);
      EXPECT_EQ(has_label(gui.log(), "Radius"), !rect);
      EXPECT_EQ(has_label(gui.log(), "Thickness"), light->shape == LightShape::ring);
    }
    if (const auto* planet = std::get_if<PlanetParams>(&layer.params)) {
      // The pairs stand in the numeric order of PlanetSurface: rock, gas, ice, lava. The loop
      // compares the enum's value with the index, so a surface added or moved in the enum needs
      // the same change here. Labels of the other three surfaces must be absent, not just those of
      // the current one present.
      const std::array<std::pair<std::string_view, std::string_view>, 4> names{
          {{"Seas", "Land"}, {"Dark bands", "Light bands"}, {"Cracks", "Ice"}, {"Crust", "Glow"}}};
      for (std::size_t s = 0; s < names.size(); ++s) {
        const bool current = static_cast<std::size_t>(planet->surface) == s;
        EXPECT_EQ(has_label(gui.log(), names[s].first), current) << names[s].first;
        EXPECT_EQ(has_label(gui.log(), names[s].second), current) << names[s].second;
      }
    }
  };
  show(read_layer("light", "  size 12 20\n"));
  choose("Shape", "shape", "Ring");
  ASSERT_EQ(std::get<LightParams>(layer.params).shape, LightShape::ring);
  // The labels are read straight after the choice, with no further frame, so the new row has to be
  // there already.
  EXPECT_EQ(label_texts(gui.log()),
            (std::vector<std::string>{"Opacity", "Blend", "Toward", "Shape", "Radius", "Thickness",
                                      "Softness", "Glow", "Colour"}));
  choose("Shape", "shape", "Rectangle");
  ASSERT_EQ(std::get<LightParams>(layer.params).shape, LightShape::rect);
  EXPECT_EQ(label_texts(gui.log()),
            (std::vector<std::string>{"Opacity", "Blend", "Toward", "Shape", "Size", "Spin",
                                      "Round", "Softness", "Glow", "Colour"}));
  // The size as read: a rectangle shows both values.
  EXPECT_EQ(shown("Size", "width"), "12°");
  // The change of shape leaves the stored size alone. The ring showed 12 as its radius, but the 20
  // was kept because nobody edited that radius.
  EXPECT_EQ(shown("Size", "height"), "20°");

  show(read_layer("planet", "  low #102030\n  high #405060\n"));
  // A copy, because the layer is edited in place. The reference taken further down shows the
  // values after the choice.
  const PlanetParams before = std::get<PlanetParams>(layer.params);
  choose("Surface", "surface", "Gas");
  const PlanetParams& after = std::get<PlanetParams>(layer.params);
  ASSERT_EQ(after.surface, PlanetSurface::gas);
  // A surface renames the two colour rows but keeps the colours: what was "Seas" becomes "Dark
  // bands" with the same value.
  EXPECT_EQ(after.low, before.low);
  EXPECT_EQ(after.high, before.high);
  const std::vector<std::pair<std::string_view, std::pair<std::string, std::string>>> names = {
      {"Ice", {"Cracks", "Ice"}}, {"Lava", {"Crust", "Glow"}}, {"Rock", {"Seas", "Land"}}};
  for (const auto& [surface, labels] : names) {
    choose("Surface", "surface", surface);
    const std::vector<std::string> texts = label_texts(gui.log());
    // Makes the two lookups below valid. A planet's rows are Opacity, Blend, Toward, Radius, Pole,
    // Surface, Detail and Seed at 0 to 7, so the two colours named after the surface stand at 8
    // and 9.
    ASSERT_GE(texts.size(), 10u);
    EXPECT_EQ(texts[8], labels.first) << surface;
    EXPECT_EQ(texts[9], labels.second) << surface;
  }
}

// The file may hold a disc with two different sizes, though the row shows one. Ten frames of
// drawing must keep 12 and 20; a drag of 10 points at 0.2 then gives 14 and writes it to both.
TEST_F(LayerRows, DiscRadiusSetsTheHeightOnlyWhenTheUserChangesIt) {
  show(read_layer("light", "  size 12 20\n"));
  gui.frames(10, ui);
  EXPECT_EQ(shown("Radius", "value"), "12°");
  EXPECT_EQ(std::get<LightParams>(layer.params).size, (FloatPair{12, 20}));
  drag_by("Radius", "value", 10);
  EXPECT_EQ(std::get<LightParams>(layer.params).size, (FloatPair{14, 14}));
}

// The speed follows the size of the value without its sign, so dragging right raises a negative
// level: -3000 moves 30 a point and reaches -2700 after ten. For small values a hundredth would
// hardly move, and from 0 not at all, so 0.1 is the least: 5 gains 1 in ten points, not 0.5.
TEST_F(LayerRows, MetresMoveAHundredthOfTheValueAPointAndNeverLessThanATenth) {
  struct Case {
    std::string_view kind, body, scope;
    float dx, expected;
  };
  const std::vector<Case> cases = {
      {"clouds", "  height 1500\n", "Height", 10, 1650},    // 15 m a point
      {"clouds", "  height 5\n", "Height", 10, 6},          // 0.1 m a point
      {"water", "  level -3000\n", "Level", 10, -2700},     // 30 m a point
      {"water", "  level -2500\n", "Level", -4, -2600},     // 25 m a point
      {"water", "  level 3\n", "Level", 7, 3.7f},           // 0.1 m a point
      {"terrain", "  eye 0\n", "Eye", 25, 2.5f},            // 0.1 m a point from 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::string(c.body));
    show(read_layer(c.kind, c.body));
    drag_by(c.scope, "value", c.dx);
    const float value = c.kind == "clouds"  ? std::get<CloudsParams>(layer.params).height
                        : c.kind == "water" ? std::get<WaterParams>(layer.params).level
                                            : std::get<TerrainParams>(layer.params).eye;
    EXPECT_FLOAT_EQ(value, c.expected);
  }
}

// The field is a float but holds whole steps. Each of the eight moves adds about 0.41 of a step,
// so the drag has to keep the fraction from move to move: rounding each one by itself would leave
// the value stuck at 7. In sum 7 + 3.3 = 10.3 is stored as 10, and the softness beside it stays at
// 0.25.
TEST_F(LayerRows, TerraceStepsMoveInWholeStepsAndStayUntilDragged) {
  show(read_layer("terrain", "  terrace 7 0.25\n"));
  gui.frames(10, ui);
  EXPECT_EQ(shown("Terraces", "steps"), "7");
  EXPECT_EQ(std::get<TerrainParams>(layer.params).terrace[0], 7.0f);
  std::vector<float> seen;
  // The lambda refers to the local vector but is stored in the fixture, so no frame may be drawn
  // with it after the test body has ended.
  each_frame = [&] { seen.push_back(std::get<TerrainParams>(layer.params).terrace[0]); };
  // 33 points at 0.1 a point, in eight moves: 3.3 steps up, written back as 10.
  gui.drag_from(number("Terraces", "steps").centre(), {33, 0}, ui, 8);
  // Looks at the value after every frame of the drag, so a fraction that was stored for a moment
  // and rounded on release would be found too.
  for (float steps : seen) EXPECT_EQ(steps, std::trunc(steps)) << steps;
  EXPECT_EQ(std::get<TerrainParams>(layer.params).terrace, (FloatPair{10, 0.25f}));
}

TEST_F(LayerRows, InnerRingRadiusDraggedPastTheOuterRaisesItInTheSameFrame) {
  show(read_layer("planet", "  rings 1.3 2.6 0.5\n"));
  const ImVec2 from = number("Rings", "inner").centre();
  // Pressed and moved by hand, because drag_by also releases and moves the pointer away, and the
  // log would then describe a later frame. With the button still down, the last frame is the one
  // in which the inner radius passed the outer: 1.3 + 170 * 0.01 = 3, above 2.6.
  gui.move_to(from, ui);
  gui.press(ui);
  gui.move_to({from.x + 170, from.y}, ui);  // 1.7 up
  // A reference into the layer, so the checks after the second drag see the new values through it.
  const auto& rings = std::get<PlanetParams>(layer.params).rings;
  EXPECT_FLOAT_EQ(rings[0], 3);
  EXPECT_FLOAT_EQ(rings[1], 3);
  EXPECT_EQ(shown("Rings", "outer"), "3");  // drawn so in that frame
  gui.release(ui);
  // Back below the outer one: the outer stays where it was taken.
  drag_by("Rings", "inner", -100);
  // From 3, a hundred points back at 0.01 give 2. The outer radius doesn't return to 2.6: the
  // value it had before the first drag isn't remembered.
  EXPECT_FLOAT_EQ(rings[0], 2);
  EXPECT_FLOAT_EQ(rings[1], 3);
}

// ---- The gradient stops editor ---------------------------------------------------------------

std::string stop_lines(const std::vector<std::string>& stops) {
  // Each entry holds what follows the word stop in the preset text, such as "0.2 #102030 3" for
  // position, colour and intensity. Each line ends with a newline, as read_layer needs.
  std::string lines;
  for (const std::string& stop : stops) lines += "  stop " + stop + "\n";
  return lines;
}

// Returns the stops inside the layer itself. It throws if the layer isn't a gradient, and the
// reference should be fetched again after show(), which replaces the whole layer.
std::vector<GradientStop>& stops_of(Layer& layer) {
  return std::get<GradientParams>(layer.params).stops;
}

// Builds the expected stop. The default intensity of 1 matches a stop line that gives none.
GradientStop stop(float position, std::uint32_t rgb, float intensity = 1) {
  return {position, rgb_color(rgb, intensity)};
}

// The stretches before the first stop and after the last one count as gaps too, from 0 and up to
// 1. The new stop takes the colour of the stop below it, or of the first stop if there is none
// below, but with an intensity of 1. So a stop of intensity 3 at 0.2 gives a new one at 0.4 with
// the same colour and intensity 1.
TEST_F(LayerRows, AddAStopGoesIntoTheMiddleOfTheFirstWidestGap) {
  struct Case {
    std::vector<std::string> stops;
    std::vector<GradientStop> after;
  };
  const std::vector<Case> cases = {
      {{"0 #1d2026", "1 #9fb4d0"},
       {stop(0, 0x1d2026), stop(0.5f, 0x1d2026), stop(1, 0x9fb4d0)}},
      // Gaps 0.2, 0.4 and 0.4: the first of the two widest.
      {{"0.2 #102030 3", "0.6 #405060"},
       {stop(0.2f, 0x102030, 3), stop(0.4f, 0x102030), stop(0.6f, 0x405060)}},
      // Gaps 0.5 and 0.5: before the only stop, with its colour.
      {{"0.5 #a0b0c0 2"}, {stop(0.25f, 0xa0b0c0), stop(0.5f, 0xa0b0c0, 2)}},
      // The widest gap is the last one, after the stop at 0.3.
      {{"0 #000000", "0.1 #111111", "0.3 #333333"},
       {stop(0, 0x000000), stop(0.1f, 0x111111), stop(0.3f, 0x333333), stop(0.65f, 0x333333)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(stop_lines(c.stops));
    show(read_layer("gradient", stop_lines(c.stops)));
    gui.click("Add a stop", ui);
    const std::vector<GradientStop>& after = stops_of(layer);
    ASSERT_EQ(after.size(), c.after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_FLOAT_EQ(after[i].position, c.after[i].position) << i;
      EXPECT_EQ(after[i].color, c.after[i].color) << i;
    }
  }
}

// Calls add_stop directly, without a GUI. With no stop to take a colour from, the new one is grey,
// and the whole range from 0 to 1 is the gap, so it lands at 0.5.
TEST(AddStop, AnEmptyListGetsAGreyStopInTheMiddle) {
  std::vector<GradientStop> stops;
  add_stop(stops);
  EXPECT_EQ(stops, (std::vector<GradientStop>{stop(0.5f, 0x808080)}));
}

TEST_F(LayerRows, RemovingAStopNeedsTwoAndTakesItOutAfterTheRows) {
  show(read_layer("gradient", stop_lines({"0.5 #a0b0c0"})));
  const LoggedItem* cross = gui.log().find_in("stops/0", "🗙");
  ASSERT_NE(cross, nullptr);
  EXPECT_FALSE(cross->enabled);
  EXPECT_EQ(cross->hover, "Remove the stop");
  // The click goes to a disabled button and has to leave the last stop in place, so the editor
  // can't empty a gradient.
  gui.click_at(cross->centre(), ui);
  EXPECT_EQ(stops_of(layer).size(), 1u);

  show(read_layer("gradient", stop_lines({"0 #000000", "0.4 #444444", "1 #ffffff"})));
  EXPECT_TRUE(gui.log().find_in("stops/0", "🗙")->enabled);
  // Rows are named by their current index, not by the stop they show. After a removal the stops
  // behind it move up, so frames are drawn before the next button is looked up. Removing "stops/1"
  // leaves 0 and 1, and "stops/0" then removes the stop at position 0.
  settle();
  gui.click_in("stops/1", "🗙", ui);
  EXPECT_EQ(stops_of(layer), (std::vector<GradientStop>{stop(0, 0x000000), stop(1, 0xffffff)}));
  settle();
  gui.click_in("stops/0", "🗙", ui);
  EXPECT_EQ(stops_of(layer), (std::vector<GradientStop>{stop(1, 0xffffff)}));
  // The click's own frame still began with two stops. One more frame draws the row of the single
  // stop left, and its button is now disabled.
  gui.frame(ui);
  EXPECT_FALSE(gui.log().find_in("stops/0", "🗙")->enabled);
}

// Height and top edge are both compared, since a button of the right height could still sit too
// low in its row.
TEST_F(LayerRows, AStopsRemoveButtonIsAsTallAsTheWidgetsOfItsRow) {
  show(read_layer("gradient", stop_lines({"0 #000000", "1 #ffffff"})));
  for (const std::string row : {"stops/0", "stops/1"}) {
    SCOPED_TRACE(row);
    const LoggedItem* cross = gui.log().find_in(row, "🗙");
    const LoggedItem* position = gui.log().find_in(row, "position");
    const LoggedItem* intensity = gui.log().find_in(row, "intensity");
    ASSERT_TRUE(cross && position && intensity);
    EXPECT_FLOAT_EQ(cross->height(), position->height());
    EXPECT_FLOAT_EQ(cross->height(), intensity->height());
    EXPECT_FLOAT_EQ(cross->min.y, position->min.y);
  }
}

TEST_F(LayerRows, EightStopsDisableAddAStopUntilOneIsRemovedInTheSameFrame) {
  show(read_layer("gradient", stop_lines({"0 #000000", "0.1 #111111", "0.2 #222222", "0.3 #333333",
                                          "0.4 #444444", "0.5 #555555", "0.6 #666666",
                                          "1 #ffffff"})));
  EXPECT_FALSE(gui.item("Add a stop").enabled);
  // At the limit of eight, a click on the disabled button must not add a ninth stop.
  gui.click("Add a stop", ui);
  EXPECT_EQ(stops_of(layer).size(), 8u);
  // In every frame the button's state counts the stops left after that frame's removal.
  each_frame = [this] {
    if (const LoggedItem* add = gui.log().find("Add a stop")) {
      // The button is drawn below the rows, so in the frame of a removal it must already count
      // seven and be enabled. A removal put off until the button was drawn would fail here for one
      // frame.
      EXPECT_EQ(add->enabled, stops_of(layer).size() < 8) << stops_of(layer).size();
    }
  };
  settle();
  gui.click_in("stops/3", "🗙", ui);
  ASSERT_EQ(stops_of(layer).size(), 7u);
  // The stop at 0.3 is gone and the one at 0.4 has moved from index 4 to 3.
  EXPECT_EQ(stops_of(layer)[3], stop(0.4f, 0x444444));
  // Left in place, the check would compare a button drawn enabled at seven stops with a list that
  // its click has just brought back to eight.
  each_frame = nullptr;  // a click on the button itself ends its frame with one stop more
  settle();
  gui.click("Add a stop", ui);  // into 0.6 to 1
  EXPECT_EQ(stops_of(layer).size(), 8u);
  // The removal left a gap of 0.2 between 0.2 and 0.4, but the one from 0.6 to 1 is wider. Its
  // middle is 0.8, at index 6, with the colour of the stop at 0.6.
  EXPECT_EQ(stops_of(layer)[6], stop(0.8f, 0x666666));
}

// The list stays sorted because each stop is held between the positions of its neighbours, or by 0
// and 1 at the ends. With stops at 0.2, 0.5 and 0.9 the middle one may go from 0.2 to 0.9, so two
// stops may share a position but not change places.
TEST_F(LayerRows, AStopMovesOnlyBetweenItsNeighbours) {
  struct Case {
    std::string_view row;
    std::string_view typed;
    float expected;
  };
  const std::vector<Case> cases = {
      {"stops/0", "-5", 0},   {"stops/0", "5", 0.5f}, {"stops/1", "-5", 0.2f},
      {"stops/1", "5", 0.9f}, {"stops/2", "-5", 0.5f}, {"stops/2", "5", 1},
      {"stops/1", "0.7", 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + std::string(c.typed));
    show(read_layer("gradient", stop_lines({"0.2 #000000", "0.5 #777777", "0.9 #ffffff"})));
    type_into(c.row, "position", c.typed);
    // Takes the index from the last character of the row's name, which works for one digit and so
    // for the eight stops an editor allows.
    const std::size_t index = c.row.back() - '0';
    EXPECT_FLOAT_EQ(stops_of(layer)[index].position, c.expected);
  }
  // Dragged: 0.002 a point, held at the neighbour.
  show(read_layer("gradient", stop_lines({"0.2 #000000", "0.5 #777777", "0.9 #ffffff"})));
  // 50 points at 0.002 move the stop from 0.5 to 0.6. The next drag would add 2 and is held at the
  // last stop's 0.9.
  drag_by("stops/1", "position", 50);
  EXPECT_FLOAT_EQ(stops_of(layer)[1].position, 0.6f);
  drag_by("stops/1", "position", 1000);
  EXPECT_FLOAT_EQ(stops_of(layer)[1].position, 0.9f);
  EXPECT_EQ(number("stops/1", "position").hover,
            "Position: 0 at the opposite pole, 1 toward the direction");
}

// A stop's limit is 16, where the colour rows of the grid go to 64. Typing 99 gives 16, and 50
// points back at 0.01 give 15.5. The swatch's text is unchanged, since the intensity is kept apart
// from the colour.
TEST_F(LayerRows, AStopsIntensityRunsToSixteen) {
  show(read_layer("gradient", stop_lines({"0 #000000 2"})));
  EXPECT_EQ(shown("stops/0", "intensity"), "×2");
  EXPECT_EQ(number("stops/0", "intensity").hover,
            "Intensity: above 1 is brighter than white (HDR, RGBM)");
  type_into("stops/0", "intensity", "99");
  EXPECT_EQ(stops_of(layer)[0].color.intensity, 16);
  drag_by("stops/0", "intensity", -50);
  EXPECT_FLOAT_EQ(stops_of(layer)[0].color.intensity, 15.5f);
  EXPECT_EQ(gui.log().find_in("stops/0", "colour", ItemKind::colour)->text, "#000000");
}

// ---- Values outside the rows' ranges ---------------------------------------------------------

// Every kind with values that the text format takes and the rows' ranges do not.
constexpr std::string_view OUT_OF_RANGE = R"(cmxp 1
name Out of range

layer gradient {
  toward 200 95
  stop 0 #102030 20
  stop 1 #405060 100
}

layer light {
  toward 270 -120
  size 300 20
  softness 120
  glow 0.5 150
  color #ffffff 100
}

layer light {
  shape ring
  toward -200 95
  size 200
  thickness 150
  softness 180
  color #ff00ff 70
}

layer light {
  shape rect
  toward 0 30
  size 300 300
  spin 270
  round 120
  softness 150
  color #00ffff 65
}

layer band {
  toward 200 95
  softness 120
  color #e8dcc8 100
}

layer noise {
  low #000000 100
  high #ffffff 80
}

layer sun {
  toward 400 -100
  softness 120
  color #fff2dc 80
}

layer clouds {
  color #ffffff 100
  shade #8a93a6 90
}

layer terrain {
  power 0.1
  terrace 7 0.25
  low #7a6a4c 70
  high #9c8a70 70
  cliff #5c524a 70
  snow #eef0f4 70
  snowline 0.5
}

layer terrain {
  power 8
}

layer water {
  color #1a3340 100
}

layer lava {
  color #ff6a1a 100
  crust #241410 100
}

layer haze {
  color #c4ccd6 100
}

layer stars {
  warm #ffc890 100
  cool #b0c8ff 100
}

layer nebula {
  inner #ff9a6a 100
  outer #6a2a9a 100
}

layer galaxy {
  toward 300 100
  color #e8dcf0 100
}

layer planet {
  toward -200 -95
  axis 0 120
  low #4a5a7a 100
  high #b8a88a 100
  atmosphere 0.5 #6aa0ff 100
  night #ffc070 100
}

layer planet {
  surface gas
  axis 190 -91
  rings 1.5 2.5 0.5
  ring #c8b898 100
}

layer calibration {
}
)";

TEST_F(LayerRows, DrawingNeverChangesAValueOutsideARowsRange) {
  Preset preset = read_preset(std::string(OUT_OF_RANGE));
  // An untouched copy to compare with, because the loop draws the layers of preset itself.
  const Preset read = preset;
  const std::string text = write_preset(preset);
  ASSERT_EQ(preset.layers.size(), 19u);
  for (std::size_t i = 0; i < preset.layers.size(); ++i) {
    SCOPED_TRACE("layer " + std::to_string(i + 1));
    // The layer is drawn in place and not through show(), which would work on a copy. A value
    // changed by drawing would then also reach the text written at the end.
    Layer& shown_layer = preset.layers[i];
    Ui draw = in_left_panel([&] { draw_layer(shown_layer); });
    gui.move_to({2000, 2000}, draw);
    gui.frames(30, draw);
    EXPECT_EQ(shown_layer, read.layers[i]);
  }
  // Comparing the written text covers the preset as a whole, as a file saved after looking at it
  // would hold it.
  EXPECT_EQ(write_preset(preset), text);

  // Shown as they are.
  struct Shown {
    // Counted from 0, while the trace message counts from 1 as the user sees the layers.
    std::size_t layer;
    std::string_view scope, id, text;
  };
  // Indexes 8 and 9 are the two terrains, with powers below and above the row's range of 0.2 to 5;
  // 16 and 17 are the two planets. The dunes' spacing and the radii of the rings weren't given for
  // layers 8 and 16: their 0 means none, lies below the row's minimum of 1, and must be shown as
  // 0.
  const std::vector<Shown> cases = {
      {0, "Toward", "yaw", "200°"},          {0, "Toward", "pitch", "95°"},
      {0, "stops/0", "intensity", "×20"},    {0, "stops/1", "intensity", "×100"},
      {1, "Radius", "value", "300°"},        {1, "Softness", "value", "120°"},
      {1, "Glow", "reach", "150°"},          {1, "Colour", "intensity", "×100"},
      {3, "Size", "height", "300°"},         {3, "Spin", "value", "270°"},
      {3, "Round", "value", "120°"},         {6, "Toward", "yaw", "400°"},
      {8, "Power", "value", "0.1"},          {8, "Dunes", "spacing", "0 m"},
      {9, "Power", "value", "8"},            {16, "Pole", "pitch", "120°"},
      {16, "Rings", "inner", "0"},           {16, "Rings", "outer", "0"},
      {16, "Atmosphere", "intensity", "×100"}, {17, "Pole", "yaw", "190°"},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE("layer " + std::to_string(c.layer + 1) + " " + std::string(c.scope));
    show(preset.layers[c.layer]);
    EXPECT_EQ(shown(c.scope, c.id), c.text);
  }
}

TEST_F(LayerRows, AnEditClampsOnlyTheValueEdited) {
  // The light's softness 120 stays until dragged, then is held at 90; its colour's intensity
  // of 100 stays meanwhile.
  show(read_layer("light", "  softness 120\n  color #ffffff 100\n"));
  // The drag asks for 120 - 10 * 0.2 = 118, which is still above the limit, so the result is 90.
  // The first edit brings the value into the range, however small it is.
  drag_by("Softness", "value", -10);
  EXPECT_FLOAT_EQ(std::get<LightParams>(layer.params).softness, 90);
  EXPECT_EQ(std::get<LightParams>(layer.params).color.intensity, 100);
  // An axis of 0 120, dragged up, is held at 90.
  show(read_layer("planet", "  axis 0 120\n"));
  // Dragging further out does the same: 120 + 4 * 0.5 = 122 is held at 90.
  drag_by("Pole", "pitch", 4);
  EXPECT_EQ(std::get<PlanetParams>(layer.params).axis, (Direction{0, 90}));
  // A rectangle's height of 300 stays while the width is edited.
  show(read_layer("light", "  shape rect\n  size 40 300\n"));
  // The two sizes share a row but are limited one by one: the width goes from 40 to 42, and the
  // height keeps its 300 although the row's maximum is 180.
  drag_by("Size", "width", 10);
  EXPECT_EQ(std::get<LightParams>(layer.params).size, (FloatPair{42, 300}));
}

TEST_F(LayerRows, EditedDunesAndRingsStillReadBack) {
  // A terrain without dunes (spacing 0) given a height, and a planet without rings (radii 0)
  // given an outer radius or an opacity: what is written must read back.
  struct Case {
    // Which number of the row is dragged. Each entry starts from a new layer, so each one is the
    // first edit made to absent dunes or rings.
    std::string_view kind, scope, id;
    float dx;
  };
  const std::vector<Case> cases = {
      {"terrain", "Dunes", "height", 40},  {"terrain", "Dunes", "spacing", 40},
      {"planet", "Rings", "outer", 40},    {"planet", "Rings", "opacity", 40},
      {"planet", "Rings", "inner", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::string(c.id));
    Preset preset = read_preset("cmxp 1\nname Edit\n\nlayer " + std::string(c.kind) + " {\n}\n");
    ASSERT_EQ(preset.layers.size(), 1u);
    Ui draw = in_left_panel([&] { draw_layer(preset.layers[0]); });
    gui.move_to({2000, 2000}, draw);
    gui.frames(2, draw);
    const LoggedItem* item = gui.log().find_in(c.scope, c.id, ItemKind::drag);
    ASSERT_NE(item, nullptr);
    // Drags within one step and checks the preset as the edit left it. A height of 40 * 0.005 =
    // 0.2 with a spacing still at 0 is the kind of half-filled pair that must not be left behind.
    gui.drag_from(item->centre(), {c.dx, 0}, draw, 1);
    const std::string text = write_preset(preset);
    EXPECT_TRUE(std::holds_alternative<Preset>(parse_preset(text))) << text;
    // Writing, reading and writing again must give the same text, so nothing is lost or altered on
    // the way through the file.
    EXPECT_EQ(write_preset(read_preset(text)), text);
    if (const auto* terrain = std::get_if<TerrainParams>(&preset.layers[0].params)) {
      // The spacing is raised to at least 1 even when the height was the number dragged.
      EXPECT_GE(terrain->dunes[0], 1);
    }
    if (const auto* planet = std::get_if<PlanetParams>(&preset.layers[0].params)) {
      // Holds whichever number was dragged, the opacity included: both radii leave 0 together, and
      // the outer one is not below the inner.
      EXPECT_GE(planet->rings[0], 1);
      EXPECT_GE(planet->rings[1], planet->rings[0]);
    }
  }
}

// The same promise as for values outside the ranges, checked on the presets that ship with the
// program. The expected count of 30 has to change when one is added or removed.
TEST_F(LayerRows, NoBuiltInPresetChangesByBeingLookedAt) {
  const std::vector<Preset> builtins = builtin_presets();
  ASSERT_EQ(builtins.size(), 30u);
  for (const Preset& builtin : builtins) {
    SCOPED_TRACE(builtin.name);
    // The rows need a layer they can write to, so a copy is drawn and then compared with the
    // built-in.
    Preset preset = builtin;
    for (Layer& looked_at : preset.layers) {
      Ui draw = in_left_panel([&] { draw_layer(looked_at); });
      gui.move_to({2000, 2000}, draw);
      gui.frames(4, draw);
    }
    EXPECT_EQ(preset, builtin);
    EXPECT_EQ(write_preset(preset), write_preset(builtin));
  }
}

// ---- Fit -------------------------------------------------------------------------------------

TEST_F(LayerRows, EveryKindsRowsFitTheDefaultPanel) {
  // Chosen for the widest rows: values with many digits or signs, such as "100000 m" and "-100000
  // m", the second row shape of a light, and a planet with the longer names of a gas surface.
  const std::vector<std::pair<std::string_view, std::string_view>> layers = {
      {"gradient", "  stop 0 #000000 16\n  stop 1 #ffffff\n"}, {"light", "  shape rect\n"},
      {"light", "  shape ring\n"}, {"band", ""}, {"noise", ""}, {"sun", ""}, {"clouds", ""},
      {"haze", ""}, {"terrain", "  dunes 100000 1\n  basin 100000 1\n"}, {"water", "  level -100000\n"},
      {"lava", "  glow 10 100000\n"}, {"stars", ""}, {"nebula", ""}, {"galaxy", ""},
      {"planet", "  surface gas\n  rings 19.5 20 1\n  night #ffffff 64\n"}, {"calibration", ""},
  };
  for (const auto& [kind, body] : layers) {
    SCOPED_TRACE(std::string(kind) + " " + std::string(body));
    // Set directly, because show() would draw with the fixture's Ui; the one below states the
    // width under test, even if the default of in_left_panel changes.
    layer = read_layer(kind, body);
    Ui narrow = in_left_panel([this] { draw_layer(layer); }, 290);
    // Several frames, because the grid's column widths are measured in one frame and used in the
    // next. Positions from the first frame could be wrong.
    gui.frames(3, narrow);
    const LoggedItem* panel = nullptr;
    for (const LoggedItem& item : gui.log().items())
      if (item.kind == ItemKind::panel && item.id_text == "left") panel = &item;
    // The panel's right edge is the measure for all items below, so the loop can't go on without
    // it.
    ASSERT_NE(panel, nullptr);
    for (const LoggedItem& item : gui.log().items()) {
      // rfind with position 0 can match at the start alone, so this keeps the items whose scope
      // begins with "left" and skips the central panel's. The panel itself is skipped too, since
      // it reaches its own edge.
      if (item.kind == ItemKind::panel || item.scope.rfind("left", 0) != 0) continue;
      // Inside the margin, with room for the scroll bar.
      EXPECT_LE(item.max.x, panel->max.x - 8 - 10) << item.scope << " " << item.id_text << " " << item.text;
    }
  }
}

}  // namespace
}  // namespace caelumix
