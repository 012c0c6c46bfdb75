#pragma once
// The editor's fonts and theme on Dear ImGui. The window shell calls setup_gui right after
// ImGui::CreateContext (and again when the pixels per point change); widgets and panels then
// reach the fonts through gui_fonts() and the theme's colours through gui_colours().
// Sizes are in points: ImGui's units, with fonts rasterised at pixels_per_point and drawn at
// io.FontGlobalScale = 1 / pixels_per_point.

#include <imgui.h>

namespace caelumix {

// The fonts of the current ImGui context, all in its font atlas.
struct GuiFonts {
  ImFont* body = nullptr;       // DejaVu Sans 13 pt, the context's default font
  ImFont* heading = nullptr;    // DejaVu Sans 18 pt
  ImFont* small = nullptr;      // DejaVu Sans 10 pt: notes
  ImFont* caption = nullptr;    // DejaVu Sans 12 pt: the preview's overlay texts
  ImFont* monospace = nullptr;  // DejaVu Sans Mono 13 pt: source text, face labels
};

// Colours of the theme beyond ImGui's own style slots (straight alpha, as ImGui's).
struct GuiColours {
  ImVec4 text;        // normal text
  ImVec4 weak;        // dimmed ("weak") text: notes, menu shortcut texts, the version label
  ImVec4 error;       // a fault shown in a panel
  ImVec4 panel_fill;  // the panels' background
  ImVec4 separator;   // panel edges and separator lines
};

// Loads the fonts into the current context's atlas (replacing what it held) and applies the
// theme to its style. A missing font file is reported on standard error in one line and that
// style falls back to ImGui's built-in font. Call it between frames; the renderer then builds
// the atlas and uploads it again.
void setup_gui(float pixels_per_point);

// The current context's fonts; all null before setup_gui ran in this context.
const GuiFonts& gui_fonts();

const GuiColours& gui_colours();

}  // namespace caelumix
