#include "ui/gradient_stops.h"

namespace caelumix {

void gradient_stops(gui::Grid& grid, std::size_t count, std::vector<GradientStop>& stops,
                    std::optional<std::size_t>& removal) {
  for (std::size_t i = 0; i < count; ++i) {
    gui::IdScope row(static_cast<int>(i));
    GradientStop& stop = stops[i];
    // The neighbours as the row begins: a stop cannot pass them, so the list stays in order.
    const float lower = i > 0 ? stops[i - 1].position : 0.0f;
    const float upper = i + 1 < count ? stops[i + 1].position : 1.0f;
    gui::drag_value("position", stop.position,
                    {.min = lower, .max = upper, .speed = 0.002, .decimals = 3});
    gui::hover_text("Position: 0 at the opposite pole, 1 toward the direction");
    gui::colour_button("colour", stop.color.rgb);
    gui::drag_value("intensity", stop.color.intensity,
                    {.min = 0, .max = 16, .speed = 0.01, .prefix = "×", .decimals = 2});
    gui::hover_text("Intensity: above 1 is brighter than white (HDR, RGBM)");
    {
      gui::Disabled off(count < 2);
      // Full height, as tall as the row's other widgets: only the layer list's are small.
      if (gui::remove_button("Remove the stop", /*small=*/false)) removal = i;
    }
    grid.end_row();
  }
}

void add_stop(std::vector<GradientStop>& stops) {
  // The stops' f32 positions, and their gaps and middles, are exact in double.
  std::vector<double> edges{0.0};
  for (const GradientStop& stop : stops) edges.push_back(stop.position);
  edges.push_back(1.0);
  std::size_t widest = 0;
  // Gap k lies between edges[k] and edges[k + 1], and k is also the index at which a stop in it
  // belongs. Stops at 0.25 and 0.5 give the edges 0, 0.25, 0.5 and 1: gap 2 wins, and the new stop
  // goes in at index 2 with position 0.75.
  for (std::size_t k = 1; k + 1 < edges.size(); ++k) {
    if (edges[k + 1] - edges[k] > edges[widest + 1] - edges[widest]) widest = k;
  }
  GradientStop stop;
  stop.position = static_cast<float>(edges[widest] + (edges[widest + 1] - edges[widest]) / 2);
  stop.color = rgb_color(0x808080);
  if (!stops.empty()) stop.color.rgb = stops[widest > 0 ? widest - 1 : 0].color.rgb;
  stops.insert(stops.begin() + static_cast<std::ptrdiff_t>(widest), stop);
}

void gradient_stops_editor(std::vector<GradientStop>& stops) {
  gui::space(4);
  gui::label("Stops");
  std::optional<std::size_t> removal;
  {
    gui::Grid grid("stops", 4, 8, 4);
    gradient_stops(grid, stops.size(), stops, removal);
  }
  if (removal) stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(*removal));
  // Checked after the removal, so taking a stop from a full list enables the button in the same
  // frame.
  gui::Disabled full(stops.size() >= MAX_STOPS);
  if (gui::button("Add a stop")) add_stop(stops);
}

}  // namespace caelumix
