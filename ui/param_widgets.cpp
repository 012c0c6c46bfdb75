// The row widgets that every layer kind shares.
#include "ui/param_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace caelumix {

namespace {

// A double holds 4294967295 exactly; a float would round it up to 4294967296, one past what the
// field can store.
constexpr double LARGEST_U32 = std::numeric_limits<std::uint32_t>::max();

constexpr std::string_view INTENSITY_HOVER =
    "Intensity: above 1 is brighter than white (RGBM keeps up to 4×, HDR and EXR any)";

// max(0.01 × |value|, 0.1) in single precision; the argument order keeps 0.1 for NaN.
float metres_speed(float value) { return std::max(0.1f, 0.01f * std::fabs(value)); }

}  // namespace

// The hover text belongs to the item drawn last, so it has to follow the label directly.
void row_label(std::string_view text, std::string_view hover) {
  gui::label(text);
  if (!hover.empty()) gui::hover_text(hover);
}

// The speed is worked out from the value before this frame's drag alters it: 2500 m moves 25 m a
// point, while 5 m would give 0.05 and gets the floor of 0.1.
bool metres_drag(std::string_view id, float& value, float lower) {
  return gui::drag_value(id, value,
                         {.min = lower, .max = 100000, .speed = metres_speed(value),
                          .suffix = " m", .decimals = 1});
}

bool degrees_drag(std::string_view id, float& value, float upper) {
  return gui::drag_value(id, value,
                         {.min = 0, .max = upper, .speed = 0.2, .suffix = "°", .decimals = 2});
}

bool whole_drag(std::string_view id, std::uint32_t& value) {
  return gui::drag_value(id, value, {.min = 0, .max = LARGEST_U32, .speed = 1, .decimals = 0});
}

bool count_slider(std::string_view id, std::uint32_t& value) {
  return gui::slider(id, value, 1, 8);
}

// Both widgets are drawn in each call, as |= does not short-circuit. The hover text comes last and
// so explains the intensity, not the colour button.
bool colour_row(Color& color) {
  gui::Row row;
  bool changed = gui::colour_button("colour", color.rgb);
  changed |= gui::drag_value("intensity", color.intensity,
                             {.min = 0, .max = 64, .speed = 0.01, .prefix = "×", .decimals = 2});
  gui::hover_text(INTENSITY_HOVER);
  return changed;
}

// Element 0 is the yaw, within 180 degrees either way, and element 1 the pitch, within 90.
bool direction_pair(Direction& direction) {
  gui::Row row;
  bool changed = gui::drag_value("yaw", direction[0],
                                 {.min = -180, .max = 180, .speed = 0.5, .suffix = "°"});
  changed |= gui::drag_value("pitch", direction[1],
                             {.min = -90, .max = 90, .speed = 0.5, .suffix = "°"});
  return changed;
}

bool size_pair(FloatPair& size) {
  gui::Row row;
  bool changed = gui::drag_value(
      "width", size[0], {.min = 0, .max = 360, .speed = 0.2, .suffix = "°", .decimals = 2});
  changed |= gui::drag_value(
      "height", size[1], {.min = 0, .max = 180, .speed = 0.2, .suffix = "°", .decimals = 2});
  return changed;
}

// Element 0 is a strength from 0 to 1; element 1 is an angle, and borrows degrees_drag for its
// range of 0 to 180.
bool glow_pair(FloatPair& glow) {
  gui::Row row;
  bool changed =
      gui::drag_value("strength", glow[0], {.min = 0, .max = 1, .speed = 0.005, .decimals = 3});
  changed |= degrees_drag("reach", glow[1], 180);
  return changed;
}

}  // namespace caelumix
