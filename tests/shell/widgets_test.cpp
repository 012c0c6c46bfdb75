// The GUI toolkit driven headless: numbers, choices, colours, text, scopes, layouts, menus and
// the panel layout, through simulated pointer and keyboard input and the item log.
#include "shell/gui_style.h"
#include "shell/shortcuts.h"
#include "shell/widgets.h"
#include "tests/support/headless_gui.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::HeadlessGui;
using Ui = HeadlessGui::Ui;

// Draws `body` in a window that fills the display.
Ui in_window(std::function<void()> body) {
  // The body moves into the returned callable and runs again on each frame, with new Panels each
  // time. Whatever the body captures by reference must therefore outlive the last frame drawn. The
  // panel's name becomes the first part of its items' scope, as in "test/1" and "test/box" further
  // down.
  return [body = std::move(body)] {
    gui::Panels panels;
    panels.central("test", body);
  };
}

// The 0.01 on each side absorbs float rounding, so an item flush with the area's edge still counts
// as inside.
bool inside(const LoggedItem& item, const LoggedItem& area) {
  return item.min.x >= area.min.x - 0.01f && item.min.y >= area.min.y - 0.01f &&
         item.max.x <= area.max.x + 0.01f && item.max.y <= area.max.y + 0.01f;
}

// The comparisons are strict: two panels that share an edge, one ending at x = 350 and the other
// starting there, do not overlap.
bool overlap(const LoggedItem& a, const LoggedItem& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// ---- Fonts ---------------------------------------------------------------------------------

// The five text styles keep their sizes in points at any pixels per point, rasterised at the
// pixel size, and hold every character of the editor's texts.
TEST(Fonts, SizesInPointsAndTheEditorsCharactersAtAnyScale) {
  // A pointer to member lets the table name a font before any GuiFonts exists; it is applied below
  // to the fonts of each context in turn.
  struct Style {
    ImFont* GuiFonts::*font;
    float points;
  };
  const std::vector<Style> styles = {{&GuiFonts::body, 13},    {&GuiFonts::heading, 18},
                                     {&GuiFonts::small, 10},   {&GuiFonts::caption, 12},
                                     {&GuiFonts::monospace, 13}};
  // Each of these characters lies in the basic plane, so one char16_t holds it whole and the loop
  // below can pass it on as a single ImWchar.
  const std::u16string characters = u"Aé×°…−⬆⬇\uFFFD²";
  for (const float pixels_per_point : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(pixels_per_point);
    // Each scale gets a GUI of its own, because the fonts are rasterised for one pixel size.
    HeadlessGui gui({1440, 880}, pixels_per_point);
    const GuiFonts& fonts = gui_fonts();
    EXPECT_EQ(ImGui::GetIO().FontDefault, fonts.body);
    for (const Style& style : styles) {
      const ImFont* font = fonts.*(style.font);
      ASSERT_NE(font, nullptr);
      // The font's own size is in pixels, 13 * 1.5 = 19.5 for the body at 1.5 pixels per point,
      // while the item heights below stay in points at each scale.
      EXPECT_FLOAT_EQ(font->FontSize, style.points * pixels_per_point);
      for (const char16_t c : characters) {
        // FindGlyph would answer with the fallback glyph for a character the font lacks and hide
        // the gap; this variant returns null.
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
            << "U+" << std::hex << static_cast<int>(c);
      }
    }
    float value = 1;
    gui.frame(in_window([&] {
      gui::heading("Presets");
      gui::drag_value("v", value, {});
    }));
    EXPECT_FLOAT_EQ(gui.item("Presets").height(), 18);
    // One line of body text plus the frame padding above and below it.
    EXPECT_FLOAT_EQ(gui.item("v").height(), 13 + 2 * ImGui::GetStyle().FramePadding.y);
  }
  // Each context its own fonts.
  HeadlessGui first, second;
  // gui_fonts() takes no argument and answers for the current context, so each context has to be
  // made current before its fonts are read.
  ImGui::SetCurrentContext(first.context());
  const ImFont* first_body = gui_fonts().body;
  ImGui::SetCurrentContext(second.context());
  EXPECT_NE(gui_fonts().body, first_body);
  EXPECT_EQ(gui_fonts().body->ContainerAtlas, second.context()->IO.Fonts);
}

// ---- Drag values ----------------------------------------------------------------------------

struct DragCase {
  float start;
  gui::DragOptions options;
  // Pointer travel in points, positive to the right; the tests here drag horizontally only.
  float dx;
  float expected;
};

TEST(DragValue, ChangesBySpeedPerPointAndClampsTheDraggedValue) {
  // The result is start + dx * speed, then clamped and rounded: 5 + 20 * 0.1 = 7, while 80 points
  // would reach 13 and stop at 10. With two decimals, 0.5 + 10 * 0.0013 = 0.513 becomes 0.51.
  const std::vector<DragCase> cases = {
      {5, {.min = 0, .max = 10, .speed = 0.1}, 20, 7},
      {5, {.min = 0, .max = 10, .speed = 0.1}, -30, 2},
      {5, {.min = 0, .max = 10, .speed = 0.1}, 80, 10},
      {5, {.min = 0, .max = 10, .speed = 0.1}, -80, 0},
      // Metres: 1% of the value a point, at most one decimal.
      {1500, {.min = 1, .max = 100000, .speed = 15, .suffix = " m", .decimals = 1}, 10, 1650},
      {-2500, {.min = -100000, .max = 100000, .speed = 25, .decimals = 1}, -4, -2600},
      {3, {.min = -100000, .max = 100000, .speed = 0.1, .decimals = 1}, 7, 3.7f},
      // Rounded to the decimals shown.
      {0.5f, {.min = 0, .max = 1, .speed = 0.0013, .decimals = 2}, 10, 0.51f},
      {10, {.min = 0, .max = 64, .speed = 0.01, .prefix = "×", .decimals = 2}, 250, 12.5f},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " dragged " << c.dx);
    HeadlessGui gui;
    float value = c.start;
    int changes = 0;
    const Ui ui = in_window([&] { changes += gui::drag_value("value", value, c.options); });
    // An item has a place on the screen only once it has been drawn, so a frame must come before
    // the drag that presses on it.
    gui.frame(ui);
    gui.drag("value", {c.dx, 0}, ui);
    // The exact comparison is deliberate: the dragged value must be the float nearest to its
    // rounded decimal, such as 3.7f, with no remainder left from adding up steps.
    EXPECT_EQ(value, c.expected);
    EXPECT_GT(changes, 0);
  }
}

TEST(DragValue, WholeNumbersReachTheTopOfThirtyTwoBitsWithoutWrapping) {
  struct Case {
    std::uint32_t start;
    float dx;
    std::uint32_t expected;
  };
  // The top is 2^32 - 1. A float holds each whole number only up to 2^24, so a value passed
  // through float on its way would lose its last digits; the limits are doubles, which hold it
  // exactly.
  const gui::DragOptions seed{.min = 0, .max = 4294967295.0, .speed = 1, .decimals = 0};
  // 4294967290 + 10 would wrap round to 4 in 32 bits and must stop at 4294967295 instead. Likewise
  // 3 - 10 must stop at 0 and not come out near the top.
  for (const Case& c : std::vector<Case>{{4294967290u, 10, 4294967295u},
                                         {4294967295u, -5, 4294967290u},
                                         {4294967295u, 30, 4294967295u},
                                         {3, -10, 0},
                                         {7, 12, 19}}) {
    SCOPED_TRACE(c.start);
    HeadlessGui gui;
    std::uint32_t value = c.start;
    const Ui ui = in_window([&] { gui::drag_value("seed", value, seed); });
    gui.frame(ui);
    EXPECT_EQ(gui.item("seed").text, std::to_string(c.start));
    gui.drag("seed", {c.dx, 0}, ui);
    EXPECT_EQ(value, c.expected);
  }
}

// A value outside a widget's range (files allow it) stays as it is while it is only drawn,
// hovered or clicked; the first drag brings it into the range.
TEST(DragValue, OutOfRangeValueStaysUntilTheUserDragsIt) {
  struct Case {
    float start;
    gui::DragOptions options;
    float dx;
    float after_drag;
  };
  // The travel is added to the value as it stands and the sum is clamped: 300 - 10 = 290 gives
  // 255. Clamping first and dragging afterwards would give 245. In the same way 120 - 5 * 0.2 =
  // 119 gives 90, and 0 + 3 * 0.1 = 0.3 gives 1.
  const std::vector<Case> cases = {
      {300, {.min = 0, .max = 255, .speed = 1}, -10, 255},
      {300, {.min = 0, .max = 255, .speed = 1}, 10, 255},
      {-5, {.min = 0, .max = 1, .speed = 0.01, .decimals = 2}, 10, 0},
      {120, {.min = 0, .max = 90, .speed = 0.2, .suffix = "°", .decimals = 2}, -5, 90},
      {0, {.min = 1, .max = 100000, .speed = 0.1, .suffix = " m", .decimals = 1}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    HeadlessGui gui;
    float value = c.start;
    bool reported = false;
    // The flag is gathered over all frames, so a change reported in just one of them, even while
    // the widget is only drawn, is not lost.
    const Ui ui = in_window([&] { reported |= gui::drag_value("v", value, c.options); });
    gui.frames(30, ui);
    // Hovering and clicking are tried one after the other, since each could be the moment when a
    // widget quietly clamps its value.
    gui.move_to(gui.item("v").centre(), ui);
    gui.click("v", ui);
    gui.click_at({1000, 800}, ui);  // ends the typing that the click began, nothing typed
    gui.frames(30, ui);  // so that the drag's press is no double-click
    EXPECT_EQ(value, c.start);
    EXPECT_FALSE(reported);
    gui.drag("v", {c.dx, 0}, ui);
    EXPECT_EQ(value, c.after_drag);
    EXPECT_TRUE(reported);
  }
}

TEST(Slider, OutOfRangeValueStaysUntilTheUserMovesIt) {
  HeadlessGui gui;
  float softness = 120;
  std::uint32_t detail = 0;
  float power = 8;
  // All three values start outside their ranges: 120 above 90, 0 below 1, and 8 above 5.
  const Ui ui = in_window([&] {
    gui::slider("softness", softness, 0, 90);
    gui::slider("detail", detail, 1u, 8u);
    gui::slider("power", power, 0.2f, 5, {.logarithmic = true});
  });
  gui.frames(30, ui);
  EXPECT_EQ(softness, 120);
  EXPECT_EQ(detail, 0u);
  EXPECT_EQ(power, 8);
  // A slider logs two items under one id: the number box as a drag and the track as a slider. The
  // kind picks the one that is meant.
  EXPECT_EQ(gui.log().find("softness", ItemKind::drag)->text, "120");
  EXPECT_EQ(gui.log().find("detail", ItemKind::drag)->text, "0");
  const LoggedItem detail_track = *gui.log().find("detail", ItemKind::slider);
  // Presses 2 points inside the track's right end and moves 40 points on, well past it. A position
  // beyond the track must give the maximum of 8 and no more.
  gui.drag_from(ImVec2(detail_track.max.x - 2, detail_track.centre().y), {40, 0}, ui);
  EXPECT_EQ(detail, 8u);
  // From 8, above the maximum of 5, a long move to the left must end on exactly 0.2f, without a
  // rounding error from the logarithmic scale.
  gui.drag("power", {-400, 0}, ui);
  EXPECT_EQ(power, 0.2f);
}

TEST(Slider, LogarithmicWholeStepsReachBothEnds) {
  HeadlessGui gui;
  std::uint32_t colours = 64;
  const Ui ui = in_window([&] { gui::slider("colours", colours, 2u, 256u, {.logarithmic = true}); });
  gui.frame(ui);
  const LoggedItem track = *gui.log().find("colours", ItemKind::slider);
  // 300 points lead past the track's end. Both ends must come out as the exact whole numbers,
  // although the way there goes through logarithms and rounding.
  gui.drag_from(track.centre(), {-300, 0}, ui);
  EXPECT_EQ(colours, 2u);
  gui.drag_from(track.centre(), {300, 0}, ui);
  EXPECT_EQ(colours, 256u);
  // Pressing the middle of the track gives the middle of the logarithmic scale (about 23),
  // far below the linear middle (129).
  gui.click_at(track.centre(), ui);
  // The middle of the scale is sqrt(2 * 256) = 22.6. The wide bounds leave room for the size of a
  // pixel and for whole steps, and still exclude the linear middle.
  EXPECT_GT(colours, 2u);
  EXPECT_LT(colours, 64u);
  EXPECT_EQ(gui.log().find("colours", ItemKind::drag)->text, std::to_string(colours));
}

// ---- Number text -----------------------------------------------------------------------------

TEST(NumberText, DecimalsPrefixAndSuffix) {
  struct Case {
    double value;
    bool whole;
    // Without a value, the text has as many digits as the float needs to be told from its
    // neighbours; with one, it is the most decimals shown, and trailing zeros go.
    std::optional<int> decimals;
    const char* expected;
  };
  // 1500.25 and 0.125 are exact in binary, so they are true ties and show which way halves are
  // rounded. 0.35f is really a little less than 0.35, and still has to read "0.35".
  const std::vector<Case> cases = {
      {1500, false, 1, "1500"},
      {1500.25, false, 1, "1500.3"},
      {2.5, false, 2, "2.5"},
      {6, false, 3, "6"},
      {0.35f, false, 2, "0.35"},
      {0.125, false, 2, "0.13"},     // half away from zero
      {-0.125, false, 2, "-0.13"},
      {9.999, false, 2, "10"},       // the carry reaches the whole part
      {-0.04, false, 1, "0"},        // no "-0"
      {0.123456f, false, std::nullopt, "0.123456"},
      {1.0f / 3.0f, false, std::nullopt, "0.33333334"},
      {0.1f, false, std::nullopt, "0.1"},
      {1e-8f, false, std::nullopt, "0.00000001"},  // never in exponent form
      {123456789.0f, false, std::nullopt, "123456792"},  // the float it is
      {-180, false, std::nullopt, "-180"},
      {4294967295.0, true, std::nullopt, "4294967295"},
      {0, true, 0, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gui::number_text(c.value, c.whole, c.decimals), c.expected) << c.value;

  // What the box shows: prefix, number, suffix.
  HeadlessGui gui;
  // Metres and density are whole numbers shown with decimals allowed, so no ".0" may appear. Spin
  // is drawn without a decimals option and has to show all its digits.
  float metres = 1500, intensity = 2.5f, density = 6, spin = 12.345678f;
  const Ui ui = in_window([&] {
    gui::drag_value("metres", metres, {.min = 1, .max = 100000, .speed = 15, .suffix = " m", .decimals = 1});
    gui::drag_value("intensity", intensity, {.min = 0, .max = 64, .speed = 0.01, .prefix = "×", .decimals = 2});
    gui::drag_value("density", density, {.min = 0.001, .max = 1000, .speed = 0.05, .suffix = " k", .decimals = 3});
    gui::drag_value("spin", spin, {.min = -180, .max = 180, .speed = 0.5, .suffix = "°"});
  });
  gui.frame(ui);
  EXPECT_EQ(gui.item("metres").text, "1500 m");
  EXPECT_EQ(gui.item("intensity").text, "×2.5");
  EXPECT_EQ(gui.item("density").text, "6 k");
  EXPECT_EQ(gui.item("spin").text, "12.345678°");
}

// ---- Typing a number -------------------------------------------------------------------------

TEST(DragValue, TypedValuesAreClampedAndEscapeRestoresTheValue) {
  struct Case {
    float start;
    const char* typed;
    int key;  // GLFW_KEY_ENTER or GLFW_KEY_ESCAPE
    float expected;
  };
  const gui::DragOptions range{.min = 0, .max = 255, .speed = 1, .suffix = " m", .decimals = 1};
  // Typed text is read as a number first and clamped after that: "1e9" is a valid number and
  // becomes 255, "-3" becomes 0. Text that is no number leaves the value alone.
  const std::vector<Case> cases = {
      {10, "42.5", GLFW_KEY_ENTER, 42.5f},
      {10, "1e9", GLFW_KEY_ENTER, 255},
      {10, "-3", GLFW_KEY_ENTER, 0},
      {10, "77 m", GLFW_KEY_ENTER, 77},   // the suffix typed along is understood
      {10, "+", GLFW_KEY_ENTER, 10},      // not a number: nothing changes
      {300, "7", GLFW_KEY_ESCAPE, 300},   // back to the value as it was, out of range
      {300, "7", GLFW_KEY_ENTER, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    HeadlessGui gui;
    float value = c.start;
    const Ui ui = in_window([&] { gui::drag_value("v", value, range); });
    gui.frame(ui);
    // Typing has to replace the old text. If "42.5" were added after the 10, the box would read
    // 1042.5 and give 255 in place of 42.5.
    gui.double_click("v", ui);
    gui.type(c.typed, ui);
    gui.key(c.key, ui);
    // Further frames show that the result lasts, and that the entry does not write its text once
    // more after it has closed.
    gui.frames(2, ui);
    EXPECT_EQ(value, c.expected);
    // Neither Enter nor Escape may leave the entry active, or the next keys would still go into
    // it.
    EXPECT_FALSE(ImGui::IsAnyItemActive());
  }
}

// One press and release without a drag opens the text entry (the Box's seed: click, type 5);
// a press that moves past the drag threshold drags and types nothing.
TEST(DragValue, AClickTypesAValueAndADragOnlyDrags) {
  struct Case {
    const char* what;
    ImVec2 travel;  // between the press and the release
    std::uint32_t expected;
  };
  const gui::DragOptions seed{.min = 0, .max = 4294967295.0, .speed = 1};
  // A travel of 1 point stays under the drag threshold, so the press counts as a click and the
  // typed 5 replaces the 7. With 20 points at speed 1 the value becomes 7 + 20 = 27, and the 5
  // typed afterwards has no entry to go to.
  const std::vector<Case> cases = {
      {"a click", {0, 0}, 5},
      {"a click that wobbles a point", {1, 0}, 5},
      {"a drag", {20, 0}, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGui gui;
    std::uint32_t value = 7;
    const Ui ui = in_window([&] { gui::drag_value("seed", value, seed); });
    gui.frame(ui);
    gui.drag("seed", c.travel, ui, 2);
    gui.type("5", ui);
    gui.key(GLFW_KEY_ENTER, ui);
    EXPECT_EQ(value, c.expected);
    EXPECT_FALSE(ImGui::IsAnyItemActive());
  }
}

TEST(DragValue, CtrlClickTypesWholeNumbersRounded) {
  HeadlessGui gui;
  std::uint32_t value = 5;
  const Ui ui = in_window([&] { gui::drag_value("n", value, {.min = 1, .max = 8}); });
  gui.frame(ui);
  // Ctrl with a click is a further way into the text entry, beside the plain click and the double
  // click.
  gui.click("n", ui, test::ctrl);
  // For a whole number the typed 3.6 is rounded to 4, not cut to 3.
  gui.type("3.6", ui);
  gui.key(GLFW_KEY_ENTER, ui);
  EXPECT_EQ(value, 4u);
}

// ---- Choices ---------------------------------------------------------------------------------

TEST(Choices, SelectableBoundToAValueAndComboList) {
  enum class Mode { look, strip, other };
  HeadlessGui gui;
  Mode mode = Mode::look;
  int changes = 0;
  std::uint32_t march = 4;
  const Ui ui = in_window([&] {
    {
      // The braces end the row before the combo is drawn, so the combo starts a line of its own.
      gui::Row row;
      changes += gui::selectable_value(mode, Mode::look, "Look around");
      changes += gui::selectable_value(mode, Mode::strip, "Strip");
    }
    {
      // The combo's second argument is the text of the closed box. It is built from march anew on
      // each frame, which is how the box shows ×8 after the choice.
      gui::Combo combo("export march", "×" + std::to_string(march));
      if (combo)
        for (std::uint32_t v : {1u, 2u, 4u, 8u}) gui::selectable_value(march, v, "×" + std::to_string(v));
    }
    // The hover text goes to the item drawn before it. It stands after the combo's closing brace,
    // so that it belongs to the box and not to an entry of the open list.
    gui::hover_text("How finely the land is marched.");
  });
  gui.frame(ui);
  EXPECT_EQ(gui.item("Look around").selected, true);
  EXPECT_EQ(gui.item("Strip").selected, false);

  // selectable_value returns true only when the value changes, so choosing the current entry must
  // add nothing to the count.
  gui.click("Look around", ui);  // the current one: nothing
  EXPECT_EQ(mode, Mode::look);
  EXPECT_EQ(changes, 0);
  gui.click("Strip", ui);
  EXPECT_EQ(mode, Mode::strip);
  EXPECT_EQ(changes, 1);
  // The items were logged before the click took effect, so the new selection shows only in a
  // further frame.
  gui.frame(ui);
  EXPECT_EQ(gui.item("Strip").selected, true);
  EXPECT_EQ(gui.item("Look around").selected, false);

  EXPECT_EQ(gui.item("export march").text, "×4");
  EXPECT_EQ(gui.item("export march").hover, "How finely the land is marched.");
  gui.click("export march", ui);
  // The list's entries are drawn only while the combo is open, hence the frame between the click
  // on the box and the search for an entry.
  gui.frame(ui);
  ASSERT_TRUE(gui.has("×8"));
  EXPECT_EQ(gui.item("×4", "").selected, true);
  gui.click("×8", ui);
  gui.frame(ui);
  EXPECT_EQ(march, 8u);
  EXPECT_FALSE(gui.has("×1")) << "the list closes on a click in it";
  EXPECT_EQ(gui.item("export march").text, "×8");
}

// An open list shows all its entries when the screen has room for them (the Pixels list has
// nine), and stays on the screen when it has not.
TEST(Choices, ComboListShowsEveryEntryWhereTheScreenHasRoom) {
  struct Case {
    ImVec2 display;
    // Whether all nine entries fit on the display; at a height of 160 they do not.
    bool room;
  };
  for (const Case& c : std::vector<Case>{{{1440, 880}, true}, {{900, 560}, true}, {{400, 160}, false}}) {
    SCOPED_TRACE(c.display.y);
    HeadlessGui gui(c.display);
    std::uint32_t pixels = 256;
    const std::vector<std::uint32_t> values = {0, 64, 96, 128, 192, 256, 384, 512, 1024};
    const Ui ui = in_window([&] {
      // The combo is declared inside the if, so it lives until the entries are drawn and closes
      // its list after them.
      if (gui::Combo combo("pixels", std::to_string(pixels)); combo)
        for (std::uint32_t v : values) gui::selectable_value(pixels, v, std::to_string(v) + " a face");
    });
    gui.frame(ui);
    gui.click("pixels", ui);
    // ImGui sizes a popup from the content it had in an earlier frame, so the list needs more than
    // one frame to reach its size and place.
    gui.frames(2, ui);
    int shown = 0;
    for (std::uint32_t v : values) {
      // An entry that was not logged is skipped here and not treated as an error; how many must be
      // there is decided after the loop.
      const LoggedItem* entry = gui.log().find(std::to_string(v) + " a face");
      if (!entry) continue;
      ++shown;
      // Only the entry's top has to be on the screen, so one cut off by the lower edge still
      // counts as shown.
      EXPECT_LE(entry->min.y, c.display.y) << v;
    }
    if (c.room) EXPECT_EQ(shown, 9);
    else EXPECT_GT(shown, 0);
  }
}

// ---- Checkboxes ------------------------------------------------------------------------------

// A checkbox's text takes the click as its box does, as everywhere on the desktop; the space
// past the text does not.
TEST(Checkbox, ItsTextTogglesItAsTheBoxDoes) {
  struct Case {
    const char* what;
    float from_right;  // points left of the item's right end; negative: right of it
    bool toggles;
  };
  const std::vector<Case> cases = {{"the end of the text", 3, true}, {"past the text", -6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGui gui;
    bool dither = true;
    const Ui ui = in_window([&] { gui::checkbox("dither", "Dither", dither); });
    gui.frame(ui);
    const LoggedItem item = gui.item("dither");
    EXPECT_EQ(item.text, "Dither");
    // The item's box is a square as high as the item, so its width must hold at least that height
    // plus the text's width.
    EXPECT_GE(item.width(), item.height() + ImGui::CalcTextSize("Dither").x) << "box and text, one item";
    gui.click_at({item.max.x - c.from_right, item.centre().y}, ui);
    // Dither starts as true. A click on the text makes it false and the click on the box makes it
    // true again; a click past the text leaves it true and the box then makes it false.
    EXPECT_EQ(dither, !c.toggles);
    // Half the item's height from its left end is the centre of the square box.
    gui.click_at({item.min.x + item.height() / 2, item.centre().y}, ui);  // the box
    EXPECT_EQ(dither, c.toggles);
  }
}

// ---- Colours ---------------------------------------------------------------------------------

TEST(ColourButton, BytesSurviveThePickerUntouchedAndAnEditWritesThem) {
  HeadlessGui gui;
  std::array<std::uint8_t, 3> rgb{};
  bool changed = false;
  const Ui ui = in_window([&] { changed |= gui::colour_button("colour", rgb); });
  gui.frame(ui);
  // The swatch's place is read once and used again for each opening, since nothing else in the
  // window can move it.
  const ImVec2 swatch = gui.item("colour").centre();
  // Every byte value in every channel, through the open picker over several frames.
  for (int i = 0; i < 256; i += 3) {
    // The channels run differently, one up, one down and one wrapping round, so mixed-up channels
    // would show. For i = 3 they are 3, 252 and 22. The point is that turning the bytes into the
    // picker's own values and back must not shift them by one.
    const std::array<std::uint8_t, 3> start{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                            static_cast<std::uint8_t>((i * 7 + 1) % 256)};
    rgb = start;
    gui.click_at(swatch, ui);
    gui.frames(3, ui);
    // The picker has to be closed before the next round, because the next click on the swatch is
    // meant to open it anew with other bytes.
    gui.key(GLFW_KEY_ESCAPE, ui);
    gui.click_at({1000, 800}, ui);  // closes the picker
    EXPECT_EQ(rgb, start) << i;
  }
  // Checked once after all the rounds: opening, showing and closing the picker must not count as a
  // change in any frame.
  EXPECT_FALSE(changed);

  // A click in the picker's square, at its top left: white.
  rgb = {10, 200, 30};
  gui.click_at(swatch, ui);
  gui.frames(2, ui);
  ImGuiContext& g = *gui.context();
  // The open picker is the last entry of ImGui's popup stack; without this check, back() would
  // read from an empty stack when the click failed to open it.
  ASSERT_GT(g.OpenPopupStack.Size, 0);
  const ImGuiWindow* picker = g.OpenPopupStack.back().Window;
  ASSERT_NE(picker, nullptr);
  gui.click_at(ImVec2(picker->ContentRegionRect.Min.x + 1, picker->ContentRegionRect.Min.y + 1), ui);
  EXPECT_TRUE(changed);
  // The click lands 1 point away from the corner, so the colour is nearly white and not exactly
  // 255 in each channel.
  EXPECT_GE(rgb[0], 250);
  EXPECT_GE(rgb[1], 250);
  EXPECT_GE(rgb[2], 250);
}

// ---- Disabled scope --------------------------------------------------------------------------

TEST(Disabled, WidgetsInsideIgnoreClicksAndDrags) {
  HeadlessGui gui;
  bool ticked = false;
  int pressed = 0;
  float amount = 0.5f;
  std::uint32_t count = 3;
  int mode = 0;
  const Ui ui = in_window([&] {
    // The scope lasts to the end of the body, so each widget drawn after this line is disabled.
    gui::Disabled off;
    pressed += gui::button("Export strip");
    gui::checkbox("dither", ticked);
    gui::selectable_value(mode, 1, "other");
    gui::drag_value("amount", amount, {.min = 0, .max = 1, .speed = 0.01});
    gui::slider("count", count, 1u, 8u);
    gui::Combo combo("format", "PNG");
  });
  gui.frame(ui);
  for (const char* id : {"Export strip", "dither", "other", "amount", "count", "format"})
    EXPECT_FALSE(gui.item(id).enabled) << id;
  gui.click("Export strip", ui);
  gui.click("dither", ui);
  gui.click("other", ui);
  gui.drag("amount", {30, 0}, ui);
  // A double click would open the text entry of an enabled box. The text typed next shows that no
  // entry was opened here.
  gui.double_click("amount", ui);
  gui.type("0.9", ui);
  gui.drag("count", {60, 0}, ui);
  gui.click("format", ui);
  gui.frame(ui);
  EXPECT_EQ(pressed, 0);
  EXPECT_FALSE(ticked);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(amount, 0.5f);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(gui.item("format").selected, false);
}

// ---- Text editing ----------------------------------------------------------------------------

TEST(TextEditing, FieldHasNoLimitAndTheCodeEditorGrowsAndTakesTab) {
  HeadlessGui gui;
  std::string name = "Archipelago";
  std::string source = "name A\n";
  int source_changes = 0;
  const Ui ui = in_window([&] {
    gui::text_field("name", name);
    gui::code_editor("source", source, 30);
  });
  gui.frame(ui);
  // The editor's height is a whole number of lines in its own font, which need not be the line
  // height of the rest of the window.
  const float line = gui::font(gui::Font::monospace)->FontSize;
  // The height is the 30 rows asked for, although the text is far shorter, plus 4 points of margin
  // in all.
  EXPECT_FLOAT_EQ(gui.item("source").height(), 30 * line + 4);

  gui.click("name", ui);
  gui.key(GLFW_KEY_END, ui);
  // 400 characters are well beyond a small fixed buffer, so the string itself has to grow while
  // the user types.
  const std::string long_text(400, 'x');
  gui.type(long_text, ui);
  EXPECT_EQ(name, "Archipelago" + long_text);

  // The same two widgets, now with a count of the frames that report a change. The ids are the
  // same, so the widgets keep their state from the earlier frames.
  const Ui counted = in_window([&] {
    gui::text_field("name", name);
    source_changes += gui::code_editor("source", source, 30);
  });
  gui.click("source", counted);
  gui.key(GLFW_KEY_END, counted, test::ctrl);
  gui.key(GLFW_KEY_TAB, counted);
  gui.type("sun", counted);
  EXPECT_EQ(source, "name A\n\tsun");
  // One change for the Tab and one for "sun", whose three characters arrive together.
  EXPECT_EQ(source_changes, 2);
  EXPECT_TRUE(ImGui::IsAnyItemActive()) << "Tab stays in the editor";

  source.clear();
  // 40 lines that each end in a line break leave the caret a 41st, empty line. That is more than
  // the 30 rows asked for, so the height follows the text.
  for (int i = 0; i < 40; ++i) source += "layer\n";
  gui.frame(counted);
  EXPECT_FLOAT_EQ(gui.item("source").height(), 41 * line + 4);
}

// A line wider than the panel widens the code editor, so ImGui never hides the rest of it
// inside its frame; the area around scrolls sideways, and follows the caret along the line.
TEST(TextEditing, ALongLineScrollsTheAreaSidewaysToTheCaret) {
  HeadlessGui gui;
  const std::string long_line = "# " + std::string(120, 'w') + " end";
  std::string source = "short\n" + long_line + "\nlast";
  const Ui ui = [&] {
    gui::Panels panels;
    panels.right("right", {.default_width = 260, .min_width = 180}, [&] {
      gui::ScrollArea area("text", gui::ScrollSize::fill, gui::ScrollAxes::both);
      gui::code_editor("source", source, 5);
    });
    panels.central("centre", {});
  };
  gui.frames(2, ui);
  const ImGuiWindow* area = nullptr;  // the area's window; the editor's own comes after it
  // ImGui names a child window after its parent, a slash, its own name and an id, so the area is
  // found by the start of its name.
  for (const ImGuiWindow* window : gui.context()->Windows)
    if (!area && std::string(window->Name).starts_with("right/text_")) area = window;
  ASSERT_NE(area, nullptr);
  ImFont* mono = gui::font(gui::Font::monospace);
  // FLT_MAX sets no limit to the width, so this is the length of the whole line in the editor's
  // own font.
  const float line_width = mono->CalcTextSizeA(mono->FontSize, FLT_MAX, 0, long_line.c_str()).x;
  // The 8 points are the editor's margins, 4 on each side; the caret's place below counts the left
  // one.
  EXPECT_GE(gui.item("source").width(), line_width + 8);
  EXPECT_TRUE(area->ScrollbarX) << "a scroll bar along its bottom";
  EXPECT_GE(area->ScrollMax.x, line_width + 8 - area->Size.x) << "the whole line can be scrolled to";

  const auto caret_shown = [&](float column) {
    // The editor's left edge moves to the left as the area scrolls, so adding the margin and the
    // column to it gives the caret's place on the screen.
    const float x = gui.item("source").min.x + 4 + column;
    return x >= area->InnerClipRect.Min.x && x <= area->InnerClipRect.Max.x;
  };
  // The click lands in the first, short line. Down then leads to the long one, and End to its last
  // character.
  gui.click_at({gui.item("source").min.x + 12, gui.item("source").min.y + 6}, ui);
  gui.key(GLFW_KEY_DOWN, ui);
  gui.key(GLFW_KEY_END, ui);
  gui.frame(ui);
  EXPECT_GT(area->Scroll.x, 0);
  EXPECT_TRUE(caret_shown(line_width)) << "scrolled by " << area->Scroll.x;
  gui.key(GLFW_KEY_HOME, ui);
  gui.frame(ui);
  // Going Home has to bring the area all the way back, so that the left margin is visible again
  // and not just the first character.
  EXPECT_EQ(area->Scroll.x, 0);
  EXPECT_TRUE(caret_shown(0));
}

TEST(Shortcuts, ConsumedCommandKeyNeverReachesTheEditor) {
  for (const bool consume : {false, true}) {
    HeadlessGui gui;
    std::string source = "abc";
    int consumed = 0;
    const Ui ui = in_window([&] {
      // The keys have to be taken before the editor is drawn, because the editor reads Ctrl+A from
      // the same input during its own call. Taken afterwards, the text would already be selected.
      if (consume) consumed += static_cast<int>(consume_command_keys(ImGui::GetIO(), std::vector<int>{GLFW_KEY_A}).size());
      gui::code_editor("source", source, 5);
    });
    gui.frame(ui);
    gui.click("source", ui);
    // Puts the caret behind "abc", so the typed x either follows it or, when Ctrl+A got through
    // and selected the text, replaces it.
    gui.key(GLFW_KEY_END, ui, test::ctrl);
    gui.key(GLFW_KEY_A, ui, test::ctrl);  // select all, unless taken
    gui.type("x", ui);
    EXPECT_EQ(source, consume ? "abcx" : "x");
    EXPECT_EQ(consumed, consume ? 1 : 0);
    EXPECT_EQ(gui::command_shortcut_text('O'), "Ctrl+O");
  }
}

// ---- Item log scopes -------------------------------------------------------------------------

TEST(ItemLog, RowsOfTheSameLabelsAreFoundThroughTheirScope) {
  HeadlessGui gui;
  int removed = -1;
  const Ui ui = in_window([&] {
    for (int i = 0; i < 3; ++i) {
      // The index goes into the ids of its row. Without it the three remove buttons would share
      // one id, and ImGui could not tell them apart.
      gui::IdScope row(i);
      gui::Row line;
      gui::label("Layer");
      // The loop only notes the row to be removed, so the rows stay the same while they are being
      // drawn.
      if (gui::remove_button("Remove")) removed = i;
    }
  });
  gui.frame(ui);
  // The button is logged under the sign it shows; "Remove" is its hover text.
  ASSERT_EQ(gui.log().find_all("🗙").size(), 3u);
  EXPECT_EQ(gui.item("🗙", "1").scope, "test/1");
  EXPECT_EQ(gui.item("🗙", "1").hover, "Remove");
  EXPECT_NE(gui.item("🗙", "0").id, gui.item("🗙", "1").id);
  gui.click_in("2", "🗙", ui);
  EXPECT_EQ(removed, 2);
  // find_in takes the whole scope path, and find_all keeps the order of drawing, so both lead to
  // the second row's button.
  EXPECT_EQ(gui.log().find_in("test/1", "🗙"), gui.log().find_all("🗙")[1]);
}

TEST(HoverText, ShownWhileThePointerRestsOnTheItemUnlessDisabled) {
  HeadlessGui gui;
  bool disabled = false;
  const Ui ui = in_window([&] {
    gui::label("Turn");
    gui::hover_text("Yaw, pitch and roll of the whole box, in degrees.");
    // The flag switches the scope on and off, so the button can be disabled later without a second
    // layout.
    gui::Disabled off(disabled);
    gui::button("Export strip");
    gui::hover_text("Renders the six faces.");
  });
  const auto tooltip_shown = [&] {
    for (const ImGuiWindow* window : gui.context()->Windows)
      if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active) return true;
    return false;
  };
  gui.frame(ui);
  EXPECT_EQ(gui.item("Turn").hover, "Yaw, pitch and roll of the whole box, in degrees.");
  EXPECT_FALSE(tooltip_shown());
  gui.move_to(gui.item("Turn").centre(), ui);
  EXPECT_TRUE(tooltip_shown());
  gui.move_to(gui.item("Export strip").centre(), ui);
  EXPECT_TRUE(tooltip_shown());
  // The pointer stays where it is, over the button, so only the disabling can make the tooltip
  // vanish.
  disabled = true;
  gui.frames(2, ui);
  EXPECT_FALSE(tooltip_shown());
}

// ---- Layouts ---------------------------------------------------------------------------------

TEST(Layout, WrapRowGoesOnToFurtherLinesWhenNarrow) {
  const std::vector<std::string> names = {"Archipelago", "Dunes", "Canyon", "Glacier", "Volcano",
                                          "Moonrise", "Harbour", "Tundra", "Meadow", "Savanna"};
  // The ten names have to break at the narrow width and must all fit on one line at the wide one.
  for (const float width : {240.0f, 1400.0f}) {
    SCOPED_TRACE(width);
    HeadlessGui gui({1440, 880});
    const Ui ui = [&] {
      gui::Panels panels;
      // The minimum is the same as the default, so the panel has exactly the width under test.
      panels.left("presets", {.default_width = width, .min_width = width}, [&] {
        gui::WrapRow wrap;
        for (const std::string& name : names) gui::selectable(name, false);
      });
    };
    gui.frames(2, ui);
    const LoggedItem panel = gui.item("presets");
    std::vector<float> line_tops;
    float previous_right = 0;
    for (const std::string& name : names) {
      const LoggedItem item = gui.item(name);
      EXPECT_LE(item.max.x, panel.max.x - 8) << name;
      // An item more than 1 point lower than the current line's top begins a new line. The point
      // of slack keeps rounding from being taken for a break.
      if (line_tops.empty() || item.min.y > line_tops.back() + 1) {
        line_tops.push_back(item.min.y);
        EXPECT_FLOAT_EQ(item.min.x, panel.min.x + 8) << name << " starts its line";
      } else {
        // Within a line each entry has to begin to the right of the one before it, which also
        // rules out an overlap.
        EXPECT_GT(item.min.x, previous_right) << name;
      }
      previous_right = item.max.x;
    }
    if (width < 300) {
      EXPECT_GE(line_tops.size(), 3u);
    } else {
      EXPECT_EQ(line_tops.size(), 1u);
    }
  }
}

TEST(Layout, WrapRowTakesALabelOnToTheNextLineWithTheWidgetItNames) {
  // At some of these widths the label fits at a line's end and its combo does not.
  int wrapped = 0, separators = 0;
  // Steps of 3 points give 74 widths from 200 to 419, so that breaks fall at many different places
  // in the row.
  for (float width = 200; width <= 420; width += 3) {
    SCOPED_TRACE(width);
    HeadlessGui gui;
    std::uint32_t value = 2;
    const Ui ui = [&] {
      gui::Panels panels;
      panels.left("header", {.default_width = width, .min_width = width}, [&] {
        gui::WrapRow wrap;
        gui::selectable("Look around", true);
        gui::selectable("Strip", false);
        gui::button("Reset");
        gui::separator();
        gui::label("Ground");
        { gui::Combo combo("march", "×2"); }
        gui::separator();
        gui::label("Samples");
        gui::drag_value("samples", value, {.min = 1, .max = 4});
      });
    };
    gui.frames(2, ui);
    const LoggedItem panel = gui.item("header");
    // Every separator line stands between two items of its line.
    const ImU32 line_colour = ImGui::GetColorU32(ImGuiCol_Separator);
    // Separators are looked for in the window's vertices by their colour, as they would be seen on
    // the screen, because what matters is where a line was really drawn.
    for (const ImDrawVert& v : ImGui::FindWindowByName("header")->DrawList->VtxBuffer) {
      if (v.col != line_colour || v.pos.x >= panel.max.x - 2) continue;  // not the panel's edge
      bool left = false, right = false;
      for (const LoggedItem& item : gui.log().items()) {
        // The panel's own item is left out, and so are items on other lines: only those whose
        // height covers the vertex can be its neighbours.
        if (item.kind == ItemKind::panel || v.pos.y < item.min.y || v.pos.y > item.max.y) continue;
        left = left || item.max.x < v.pos.x;
        right = right || item.min.x > v.pos.x;
      }
      EXPECT_TRUE(left && right) << "a separator at " << v.pos.x << ", " << v.pos.y;
      ++separators;
    }
    for (const auto& [label, widget] : {std::pair{"Ground", "march"}, {"Samples", "samples"}}) {
      const LoggedItem text = gui.item(label);
      const LoggedItem named = gui.item(widget);
      EXPECT_NEAR(text.centre().y, named.centre().y, 1) << label << " on the line of its widget";
      EXPECT_LT(text.max.x, named.min.x) << label;
      EXPECT_LE(named.max.x, panel.max.x - 8) << widget;
      EXPECT_EQ(text.kind, ItemKind::text);
      EXPECT_EQ(text.scope, "header");
      // A label at the panel's left margin of 8 points has begun a new line, and by the checks
      // above its widget has come with it.
      if (text.min.x == panel.min.x + 8) ++wrapped;
    }
  }
  // Without these two counts the loop could pass with no label ever wrapped and no separator ever
  // drawn inside a line.
  EXPECT_GT(wrapped, 0) << "some widths wrap before a label";
  EXPECT_GT(separators, 0) << "some widths have a separator inside a line";
}

TEST(Layout, RightToLeftPutsItsFirstItemAtTheRightEdge) {
  HeadlessGui gui;
  const Ui ui = [&] {
    gui::Panels panels;
    panels.top("bar", [&] {
      gui::MenuBar bar;
      if (gui::Menu file("File"); file) gui::menu_item("Open .cmxp…", "Ctrl+O");
      gui::RightToLeft rtl;
      gui::weak_label("Caelumix 0.6.3");
    });
    panels.left("left", {.default_width = 290, .min_width = 240}, [&] {
      gui::Row row;
      gui::heading("Layers");
      // From here to the end of the body the items run from the right edge to the left, while the
      // heading drawn before keeps its place on the left of the same line.
      gui::RightToLeft rtl;
      gui::button("Add");
      gui::small_button("B");
    });
  };
  gui.frames(2, ui);
  const LoggedItem bar = gui.item("bar");
  const LoggedItem version = gui.item("Caelumix 0.6.3");
  EXPECT_FLOAT_EQ(version.max.x, bar.max.x - 8);
  EXPECT_NEAR(version.centre().y, gui.item("File").centre().y, 1.0f);

  const LoggedItem left = gui.item("left");
  const LoggedItem add = gui.item("Add");
  const LoggedItem b = gui.item("B");
  const LoggedItem heading = gui.item("Layers");
  EXPECT_FLOAT_EQ(add.max.x, left.max.x - 8);
  // Add was drawn first and took the edge, so B ends one item spacing before Add begins.
  EXPECT_FLOAT_EQ(b.max.x, add.min.x - ImGui::GetStyle().ItemSpacing.x);
  EXPECT_NEAR(add.centre().y, heading.centre().y, 1.0f);
  EXPECT_NEAR(b.centre().y, heading.centre().y, 1.0f);
}

TEST(Layout, ALabelInALineIsCutWithAnEllipsisWhereTheLineEnds) {
  // A panel 240 wide: 224 points between its margins.
  struct Case {
    std::string what;
    std::string label;
    bool buttons;  // the line's right end holds two buttons, drawn first
    bool wraps;    // in a WrapRow after a short first entry
    bool cut;
  };
  const std::vector<Case> cases{
      {"fits", "2. Light, Ring", true, false, false},
      {"beside the buttons", "2. Light, Rectangle with a long name", true, false, true},
      {"a comma and a blank before the cut go", "Twelve, thirteen, fourteen, fifteen, sixteen", false, false, true},
      {"whole characters", "×××××××××××××××××××××××××××××××××××××××××××××××××××××××××", false, false, true},
      {"a line of its own rather than cut", "Somewhat longer than what is left", false, true, false},
      {"longer than a whole line", "Far longer than the whole width of the line it goes on to", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGui gui;
    const Ui ui = [&] {
      gui::Panels panels;
      panels.left("left", {.default_width = 240, .min_width = 240}, [&] {
        if (c.wraps) {
          gui::WrapRow wrap;
          gui::selectable("First entry here", false);
          gui::selectable(c.label, false);
          // The wrapping cases are finished here and must not draw the label a second time in the
          // row below.
          return;
        }
        gui::Row row;
        if (c.buttons) {
          // The two buttons are drawn first and their scope ends before the label, so the label
          // can know how much of the line is left to it.
          gui::RightToLeft at_right_end;
          gui::small_button("X");
          gui::small_button("Y");
        }
        gui::selectable(c.label, false);
      });
    };
    gui.frames(2, ui);
    const LoggedItem panel = gui.item("left");
    // The item is found by its full label even when its text was cut: the cut changes what is
    // shown, not the id.
    const LoggedItem label = gui.item(c.label);
    // Y was drawn second from the right and so stands to the left of X; its left edge is where the
    // label's room ends.
    const float right_end = c.buttons ? gui.item("Y").min.x : panel.max.x - 8;
    EXPECT_LE(label.max.x, right_end);
    if (!c.cut) {
      EXPECT_EQ(label.text, c.label);
      continue;
    }
    ASSERT_TRUE(label.text.ends_with("…")) << label.text;
    // The ellipsis is one character but three bytes in UTF-8, so its size is taken from the string
    // and not counted as one.
    const std::string start = label.text.substr(0, label.text.size() - std::string("…").size());
    EXPECT_TRUE(c.label.starts_with(start)) << label.text;
    EXPECT_FALSE(start.ends_with(" ") || start.ends_with(",")) << label.text;
    // In UTF-8 a byte of the form 10xxxxxx continues a character. If the first byte left out is
    // one, the cut fell inside a character such as ×, which takes two bytes.
    EXPECT_NE(static_cast<unsigned char>(c.label[start.size()]) & 0xC0, 0x80) << "cut inside a character";
    // Not cut shorter than it must be: less than a word's room is left at the end.
    EXPECT_LT(right_end - label.max.x, ImGui::GetFontSize() * 2) << label.text;
  }
}

TEST(Layout, GridColumnsAndRowsKeepTheirSpacing) {
  HeadlessGui gui;
  float a = 1, b = 2;
  bool c = false;
  const Ui ui = in_window([&] {
    // Two columns, 8 points between them and 6 between the rows, as the positions below confirm.
    gui::Grid grid("box", 2, 8, 6);
    gui::label("Opacity");
    gui::drag_value("a", a, {.min = 0, .max = 1});
    grid.end_row();
    gui::label("Somewhat longer");
    gui::drag_value("b", b, {.min = 0, .max = 1});
    grid.end_row();
    gui::label("Floor");
    gui::checkbox("c", c);
    grid.end_row();
  });
  gui.frames(2, ui);
  const LoggedItem longer = gui.item("Somewhat longer");
  // The longest label sets the width of the first column for all rows, so the three widgets start
  // at the same x, although the other labels are shorter.
  EXPECT_FLOAT_EQ(gui.item("a").min.x, longer.max.x + 8);
  EXPECT_FLOAT_EQ(gui.item("b").min.x, longer.max.x + 8);
  EXPECT_FLOAT_EQ(gui.item("c").min.x, longer.max.x + 8);
  EXPECT_FLOAT_EQ(gui.item("b").min.y, gui.item("a").max.y + 6);
  EXPECT_FLOAT_EQ(gui.item("c").min.y, gui.item("b").max.y + 6);
  // The text is lower than the number box, so it has to be centred in the row and not set at its
  // top.
  EXPECT_NEAR(gui.item("Opacity").centre().y, gui.item("a").centre().y, 0.5f);
  EXPECT_EQ(gui.item("a").scope, "test/box");
}

TEST(Layout, ScrollAreaShrinksToItsContentOrFillsTheRest) {
  HeadlessGui gui;
  int rows = 3;
  const Ui ui = [&] {
    gui::Panels panels;
    panels.left("left", {.default_width = 290, .min_width = 240}, [&] {
      gui::ScrollArea area("list");
      for (int i = 0; i < rows; ++i) gui::label("Row " + std::to_string(i));
    });
    panels.right("right", {.default_width = 260, .min_width = 180}, [&] {
      gui::ScrollArea area("text", gui::ScrollSize::fill);
      gui::label("One line");
    });
    panels.central("centre", {});
  };
  gui.frames(2, ui);
  ImGuiContext& g = *gui.context();
  // Finds a child window by the start of its name, since ImGui adds an id at the end. The return
  // type is written out because the function returns either a window or nullptr.
  const auto child = [&](const char* prefix) -> const ImGuiWindow* {
    for (const ImGuiWindow* window : g.Windows)
      if (std::string(window->Name).starts_with(prefix)) return window;
    return nullptr;
  };
  const ImGuiWindow* list = child("left/list_");
  const ImGuiWindow* text = child("right/text_");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(text, nullptr);
  const float line = ImGui::GetFontSize();
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  // Three rows have two gaps between them: the area ends with its last row and adds no spacing
  // below it.
  EXPECT_FLOAT_EQ(list->Size.y, 3 * line + 2 * spacing);
  EXPECT_FLOAT_EQ(text->Size.y, gui.item("right").height() - 4);  // all but the margins
  rows = 200;
  gui.frames(2, ui);
  // 200 rows are more than the panel can hold, so the area stops at the panel's height less its
  // margins and the rest has to be scrolled to.
  EXPECT_FLOAT_EQ(list->Size.y, gui.item("left").height() - 4);
  EXPECT_GT(list->ScrollMax.y, 0);
}

// ---- Menus -----------------------------------------------------------------------------------

TEST(Menus, OpenBelowTheBarAndCloseOnAnEntry) {
  HeadlessGui gui;
  int opened = 0, started = 0;
  const Ui ui = [&] {
    gui::Panels panels;
    panels.top("bar", [&] {
      gui::MenuBar bar;
      // The menu object is true only while the menu is open, so its entries are logged only then.
      // That is why the test can ask for an entry to learn whether the menu is open.
      if (gui::Menu file("File"); file) {
        if (gui::Menu sub("New from preset"); sub)
          if (gui::menu_item("Archipelago")) ++started;
        if (gui::menu_item("Open .cmxp…", gui::command_shortcut_text('O'))) ++opened;
        gui::separator();
        gui::menu_item("Export strip…", "Ctrl+E", false);
      }
      if (gui::Menu view("View"); view) gui::menu_item("Reset the view");
    });
    panels.central("centre", {});
  };
  gui.frame(ui);
  const LoggedItem bar = gui.item("bar");
  gui.click("File", ui);
  gui.frame(ui);
  ASSERT_TRUE(gui.has("Open .cmxp…"));
  const LoggedItem open = gui.item("Open .cmxp…");
  EXPECT_GE(open.min.y, bar.max.y - 2) << "below the bar, not over it";
  EXPECT_EQ(open.detail, "Ctrl+O");
  EXPECT_FALSE(gui.item("Export strip…").enabled);

  gui.click("Export strip…", ui);  // greyed out: nothing, the menu stays
  gui.frame(ui);
  EXPECT_TRUE(gui.has("Open .cmxp…"));

  // A submenu opens when it is pointed at, without a click, but not necessarily in the same frame,
  // hence the further frames.
  gui.move_to(gui.item("New from preset").centre(), ui);
  gui.frames(3, ui);
  ASSERT_TRUE(gui.has("Archipelago"));
  gui.click("Archipelago", ui);
  gui.frame(ui);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(gui.has("Open .cmxp…")) << "the whole menu closes";

  gui.click("File", ui);
  gui.frame(ui);
  gui.click("Open .cmxp…", ui);
  gui.frame(ui);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(gui.has("Open .cmxp…"));
}

TEST(Menus, MenuButtonOpensBelowItAndNotWhileDisabled) {
  HeadlessGui gui;
  bool enabled = true;
  int added = 0;
  const Ui ui = in_window([&] {
    if (gui::MenuButton add("Add", enabled); add)
      if (gui::menu_item("Sun")) ++added;
  });
  gui.frame(ui);
  const LoggedItem button = gui.item("Add");
  gui.click("Add", ui);
  gui.frame(ui);
  ASSERT_TRUE(gui.has("Sun"));
  // The menu has to leave its button uncovered, so the entry begins no higher than the button's
  // lower edge.
  EXPECT_GE(gui.item("Sun").min.y, button.max.y);
  gui.click("Sun", ui);
  gui.frame(ui);
  EXPECT_EQ(added, 1);
  EXPECT_FALSE(gui.has("Sun"));

  enabled = false;
  // The place comes from the frame before, when the button was still enabled; the press itself
  // meets a disabled one.
  gui.click("Add", ui);
  gui.frames(2, ui);
  EXPECT_FALSE(gui.has("Sun"));
  EXPECT_FALSE(gui.item("Add").enabled);
}

// Escape closes the innermost open menu or list, choosing nothing.
TEST(Menus, EscapeClosesTheInnermostOpenMenuOrList) {
  struct Case {
    const char* what;
    std::vector<std::string> opens;   // clicked, then each further one pointed at, in turn
    std::string entry;                // shown while it is open
    std::string stays;                // shown after the Escape too, when not empty
  };
  const std::vector<Case> cases = {
      {"a menu of the bar", {"File"}, "Open .cmxp…", ""},
      {"a submenu, inside its menu", {"File", "New from preset", "Archipelago"}, "Archipelago", "Open .cmxp…"},
      {"a menu button's menu", {"Add"}, "Sun", ""},
      {"a combo's list", {"march"}, "×8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessGui gui;
    std::uint32_t march = 4;
    const Ui ui = [&] {
      gui::Panels panels;
      panels.top("bar", [&] {
        gui::MenuBar bar;
        if (gui::Menu file("File"); file) {
          if (gui::Menu sub("New from preset"); sub) gui::menu_item("Archipelago");
          gui::menu_item("Open .cmxp…");
        }
      });
      panels.central("centre", [&] {
        if (gui::MenuButton add("Add"); add) gui::menu_item("Sun");
        if (gui::Combo combo("march", "×" + std::to_string(march)); combo)
          for (std::uint32_t v : {1u, 2u, 4u, 8u}) gui::selectable_value(march, v, "×" + std::to_string(v));
      });
    };
    gui.frame(ui);
    gui.click(c.opens[0], ui);
    gui.frames(2, ui);
    // The first item was clicked; the others are only pointed at. Pointing at the submenu's entry
    // at the end puts the pointer inside the submenu, which makes it the innermost one.
    for (std::size_t i = 1; i < c.opens.size(); ++i) {
      gui.move_to(gui.item(c.opens[i]).centre(), ui);
      gui.frames(3, ui);
    }
    ASSERT_TRUE(gui.has(c.entry));
    gui.key(GLFW_KEY_ESCAPE, ui);
    gui.frame(ui);
    EXPECT_FALSE(gui.has(c.entry));
    // For the submenu, an entry of the File menu must still be there: one Escape closes one level
    // and not the whole chain.
    if (!c.stays.empty()) {
      EXPECT_TRUE(gui.has(c.stays));
    }
    // Leaving the list with Escape must not take over the entry that happened to be under the
    // pointer or the keyboard.
    EXPECT_EQ(march, 4u);
  }
}

// ---- Panels ----------------------------------------------------------------------------------

TEST(Panels, SidePanelKeepsADraggedWidthAndNeverGoesBelowItsMinimum) {
  HeadlessGui gui;
  const Ui ui = [&] {
    gui::Panels panels;
    panels.left("left", {.default_width = 290, .min_width = 240}, [] { gui::label("Presets"); });
    panels.right("source", {.default_width = 260, .min_width = 180}, [] { gui::label("Source"); });
    panels.central("preview", [] {});
  };
  gui.frame(ui);
  EXPECT_FLOAT_EQ(gui.item("left").width(), 290);
  EXPECT_FLOAT_EQ(gui.item("source").width(), 260);

  // The handle is grabbed 2 points inside the panel's edge. The panel is looked up again on each
  // call, because an earlier drag has moved its edge.
  const auto edge_of = [&](const char* id, bool right_edge) {
    const LoggedItem panel = gui.item(id);
    return ImVec2(right_edge ? panel.max.x - 2 : panel.min.x + 2, panel.centre().y);
  };
  gui.drag_from(edge_of("left", true), {60, 0}, ui);
  // The width has to last after the release: 290 + 60 = 350 must not slip back to the default that
  // the layout passes in again on each frame.
  gui.frames(10, ui);
  EXPECT_FLOAT_EQ(gui.item("left").width(), 350);
  EXPECT_FLOAT_EQ(gui.item("preview").min.x, 350);

  // The right panel is resized by its left edge, so moving it 50 points to the left makes the
  // panel wider: 260 + 50 = 310.
  gui.drag_from(edge_of("source", false), {-50, 0}, ui);
  gui.frame(ui);
  EXPECT_FLOAT_EQ(gui.item("source").width(), 310);

  // 350 - 500 would be negative, and 310 - 400 further down as well. Both panels must stop at
  // their minimum, 240 and 180.
  gui.drag_from(edge_of("left", true), {-500, 0}, ui);
  gui.frame(ui);
  EXPECT_FLOAT_EQ(gui.item("left").width(), 240);
  gui.drag_from(edge_of("source", false), {400, 0}, ui);
  gui.frame(ui);
  EXPECT_FLOAT_EQ(gui.item("source").width(), 180);
}

// The editor's five panels with content of their kinds, at the window's smallest size.
TEST(Panels, FivePanelsAtTheSmallestWindowNeitherOverlapNorSpillOver) {
  HeadlessGui gui({900, 560});
  std::string name = "Archipelago", source;
  // 60 lines are more than the 30 rows of the editor and than the window's height can show, so the
  // source panel has to scroll.
  for (int i = 0; i < 60; ++i) source += "layer clouds\n";
  float opacity = 1, scale = 1500;
  // The largest seed is also among the widest numbers, with ten digits, which puts the narrow left
  // panel to the test.
  std::uint32_t seed = 4294967295u, colours = 64;
  std::array<std::uint8_t, 3> rgb{200, 120, 40};
  bool hidden = false;
  int mode = 0;
  const Ui ui = [&] {
    gui::Panels panels;
    panels.top("top", [&] {
      gui::MenuBar bar;
      if (gui::Menu file("File"); file) {}
      if (gui::Menu view("View"); view) {}
      gui::RightToLeft rtl;
      gui::weak_label("Caelumix 0.6.3");
    });
    panels.bottom("bottom", [&] {
      gui::space(4);
      {
        gui::Row row;
        gui::label("Face");
        { gui::Combo face("face", "1024 px"); }
        gui::label("Samples");
        { gui::Combo samples("samples", "4"); }
        gui::label("Ground");
        { gui::Combo march("export march", "×4"); }
        gui::label("Format");
        { gui::Combo format("format", "PNG (RGBM, intensity in alpha)"); }
        gui::button("Export strip");
        gui::progress_bar(0.5f, 160);
      }
      gui::label("Caelumix 0.6.3: pick a preset, drag the view to look around, export the strip.");
      gui::space(2);
    });
    panels.left("left", {.default_width = 290, .min_width = 240}, [&] {
      gui::ScrollArea scroll("scroll");
      gui::space(4);
      gui::heading("Presets");
      {
        gui::WrapRow wrap;
        for (const char* preset : {"Archipelago", "Dunes", "Canyon", "Glacier", "Volcano", "Moonrise"})
          gui::selectable(preset, std::string(preset) == name);
      }
      gui::separator();
      gui::Grid grid("box", 2, 8, 6);
      gui::label("Name");
      gui::text_field("name", name);
      grid.end_row();
      gui::label("Seed");
      gui::drag_value("seed", seed, {.min = 0, .max = 4294967295.0});
      grid.end_row();
      gui::label("Opacity");
      gui::slider("opacity", opacity, 0, 1);
      grid.end_row();
      gui::label("Colours");
      gui::slider("colours", colours, 2u, 256u, {.logarithmic = true});
      grid.end_row();
      gui::label("Scale");
      gui::drag_value("scale", scale, {.min = 1, .max = 100000, .speed = 15, .suffix = " m", .decimals = 1});
      grid.end_row();
      gui::label("Colour");
      {
        gui::Row row;
        gui::colour_button("colour", rgb);
        gui::drag_value("intensity", opacity, {.min = 0, .max = 64, .prefix = "×", .decimals = 2});
      }
      grid.end_row();
      gui::label("Layer");
      {
        gui::Row row;
        gui::checkbox("shown", hidden);
        gui::selectable("3. Planet, Gas", true);
        gui::RightToLeft rtl;
        gui::remove_button("Remove");
        gui::small_button("⬇");
        gui::small_button("⬆");
      }
      grid.end_row();
    });
    panels.right("source", {.default_width = 260, .min_width = 180}, [&] {
      gui::space(4);
      gui::heading("Source");
      gui::text("The preset as its .cmxp. Edit it here or in the panels: each follows the other.",
                {.font = gui::Font::small, .tone = gui::Tone::weak, .wrap = true});
      gui::error_label("line 3: an unknown key");
      gui::ScrollArea scroll("text", gui::ScrollSize::fill);
      gui::code_editor("source", source, 30);
    });
    // The central panel comes last, after the other four have taken their sides, and gets the
    // space that they leave.
    panels.central("preview", [&] {
      gui::Row row;
      gui::selectable_value(mode, 0, "Look around");
      gui::selectable_value(mode, 1, "Strip");
      gui::separator();
      gui::slider("fov", opacity, 20, 140, {.suffix = "°", .text = "field of view"});
    });
  };
  gui.frames(3, ui);
  // After three frames no part of the layout may still ask for another one, or the sizes read
  // below could change again.
  EXPECT_FALSE(gui::needs_another_frame()) << "the layout settles";

  const std::vector<const char*> ids = {"top", "bottom", "left", "source", "preview"};
  float area = 0;
  for (const char* id : ids) {
    const LoggedItem panel = gui.item(id);
    EXPECT_GE(panel.min.x, 0) << id;
    EXPECT_GE(panel.min.y, 0) << id;
    EXPECT_LE(panel.max.x, 900) << id;
    EXPECT_LE(panel.max.y, 560) << id;
    EXPECT_GT(panel.width(), 0) << id;
    EXPECT_GT(panel.height(), 0) << id;
    area += panel.width() * panel.height();
    for (const char* other : ids) {
      // Both names come from the same list, so comparing the pointers is enough to skip the panel
      // itself.
      if (other == id) continue;
      EXPECT_FALSE(overlap(panel, gui.item(other))) << id << " and " << other;
    }
  }
  // The areas add up to 900 * 560 = 504000. As no two panels overlap and none leaves the window,
  // an equal sum means that there is no gap either.
  EXPECT_FLOAT_EQ(area, 900 * 560) << "together they cover the window";
  EXPECT_GE(gui.item("top").height(), 20);
  EXPECT_GE(gui.item("bottom").height(), 20);

  // Every item drawn lies inside its own panel; in a scroll area it may reach below the view.
  for (const LoggedItem& item : gui.log().items()) {
    if (item.kind == ItemKind::panel) continue;
    // The panel is the part of the scope before the first slash. Without a slash, find returns
    // npos and substr takes the whole scope.
    const std::string panel = item.scope.substr(0, item.scope.find('/'));
    if (!gui.has(panel)) continue;  // in a popup
    const LoggedItem area = gui.item(panel);
    // Scroll areas are known by the names given above, "scroll" and "text", followed by the
    // underscore with which ImGui joins the id.
    const bool scrolled = item.scope.find("/scroll_") != std::string::npos ||
                          item.scope.find("/text_") != std::string::npos;
    LoggedItem visible = item;
    // Only the lower end is cut back to the panel. The top and both sides are still checked in
    // full, so an item in a scroll area that is too wide fails as any other would.
    if (scrolled) visible.max.y = std::min(visible.max.y, area.max.y);
    EXPECT_TRUE(inside(visible, area))
        << item.id_text << " [" << item.min.x << ", " << item.min.y << " - " << item.max.x << ", "
        << item.max.y << "] in " << item.scope << " outside " << panel;
  }
}

}  // namespace
}  // namespace caelumix
