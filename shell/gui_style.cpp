#include "shell/gui_style.h"

#include <imgui.h>

namespace caelumix {

void setup_gui(float pixels_per_point) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  // Rasterised at the screen's pixels, drawn at the point size.
  ImFontConfig config;
  config.SizePixels = 13.0f * pixels_per_point;
  io.Fonts->AddFontDefault(&config);
  io.FontGlobalScale = 1.0f / pixels_per_point;
  ImGui::StyleColorsDark();
}

}  // namespace caelumix
