#pragma once
// The GUI's fonts and theme, for the current ImGui context.

namespace caelumix {

// Loads the fonts rasterised for `pixels_per_point` and sets the theme. Called by the shell
// after it makes the ImGui context and whenever the pixels per point change.
void setup_gui(float pixels_per_point);

}  // namespace caelumix
