/*
 * Sets up the fonts, metrics and colours of the current ImGui context. setup_gui() rebuilds the
 * font atlas for the display's pixel density, keeps the fonts in the per-context state and applies
 * the dark theme. gui_fonts() reads that state, so it has the loaded fonts only after setup_gui()
 * has run on the same context; gui_colours() returns one constant palette shared by all contexts.
 */
#include "shell/gui_style.h"

#include "shell/gui_context.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace caelumix {
namespace {

// On a system without these files load_font() falls back to ImGui's built-in font.
constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kMonoPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Every character the editor's texts use: Latin-1 (×, °, é), Latin Extended-A for names,
// general punctuation (…), arrows, the mathematical operators (−), the up and down arrows of
// the layer rows (⬆ ⬇) and the replacement character of names read lossily. ImGui 1.86 keeps
// 16-bit code points, so "🗙" cannot be here: remove_button draws it.
constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 Supplement
    0x0100, 0x017F,  // Latin Extended-A
    0x2000, 0x206F,  // General Punctuation
    0x2190, 0x21FF,  // Arrows
    0x2200, 0x22FF,  // Mathematical Operators
    0x2B06, 0x2B07,  // ⬆ ⬇
    0xFFFD, 0xFFFD,  // �
    0,
};

// Colour channels run from 0 to 255 and are scaled to ImGui's 0 to 1, so 51 becomes 0.2; alpha is
// already a fraction.
ImVec4 rgb(int r, int g, int b, float a = 1.0f) {
  return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a);
}

// A calm dark theme: neutral greys with a muted steel blue for selection and grabs.
const GuiColours kColours{
    .text = rgb(220, 223, 228),
    .weak = rgb(138, 144, 153),
    .error = rgb(236, 96, 88),
    .panel_fill = rgb(30, 32, 36),
    .separator = rgb(58, 63, 70),
};

void apply_theme(ImGuiStyle& style) {
  // Starting from a fresh style makes repeated calls give the same result and leaves ImGui's
  // defaults in whatever is not set below.
  style = ImGuiStyle();
  style.WindowPadding = ImVec2(8, 8);
  // The vertical padding counts twice in a framed widget's height: 13 points of body text plus 2 ×
  // 3 make 19.
  style.FramePadding = ImVec2(6, 3);
  style.ItemSpacing = ImVec2(8, 4);
  style.ItemInnerSpacing = ImVec2(4, 4);
  style.CellPadding = ImVec2(4, 2);
  style.IndentSpacing = 16;
  style.ScrollbarSize = 10;
  style.GrabMinSize = 10;
  style.WindowMinSize = ImVec2(1, 1);  // panels as thin as 20 points
  style.WindowRounding = 0;
  style.ChildRounding = 0;
  style.FrameRounding = 3;
  style.PopupRounding = 4;
  style.ScrollbarRounding = 4;
  style.GrabRounding = 3;
  style.TabRounding = 3;
  style.WindowBorderSize = 0;
  style.ChildBorderSize = 0;
  style.PopupBorderSize = 1;
  style.FrameBorderSize = 0;
  style.DisabledAlpha = 0.45f;
  // Text in selectable rows sits at the left and is centred vertically.
  style.SelectableTextAlign = ImVec2(0, 0.5f);

  // Colours missing from this list, such as those of plot lines, keep the values of ImGui's
  // default dark style.
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = kColours.text;
  c[ImGuiCol_TextDisabled] = kColours.weak;
  c[ImGuiCol_WindowBg] = kColours.panel_fill;
  // With zero alpha, child windows show the fill of the panel behind them.
  c[ImGuiCol_ChildBg] = rgb(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = rgb(37, 40, 45, 0.98f);
  c[ImGuiCol_Border] = kColours.separator;
  c[ImGuiCol_BorderShadow] = rgb(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = rgb(44, 48, 54);
  c[ImGuiCol_FrameBgHovered] = rgb(54, 59, 66);
  c[ImGuiCol_FrameBgActive] = rgb(62, 68, 76);
  c[ImGuiCol_TitleBg] = kColours.panel_fill;
  c[ImGuiCol_TitleBgActive] = kColours.panel_fill;
  c[ImGuiCol_TitleBgCollapsed] = kColours.panel_fill;
  c[ImGuiCol_MenuBarBg] = kColours.panel_fill;
  c[ImGuiCol_ScrollbarBg] = rgb(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = rgb(62, 67, 75);
  c[ImGuiCol_ScrollbarGrabHovered] = rgb(76, 82, 91);
  c[ImGuiCol_ScrollbarGrabActive] = rgb(88, 95, 105);
  c[ImGuiCol_CheckMark] = rgb(160, 196, 218);
  c[ImGuiCol_SliderGrab] = rgb(127, 167, 192);
  c[ImGuiCol_SliderGrabActive] = rgb(155, 192, 214);
  c[ImGuiCol_Button] = rgb(52, 57, 64);
  c[ImGuiCol_ButtonHovered] = rgb(63, 69, 77);
  c[ImGuiCol_ButtonActive] = rgb(74, 81, 90);
  c[ImGuiCol_Header] = rgb(47, 74, 92);
  c[ImGuiCol_HeaderHovered] = rgb(55, 86, 104);
  c[ImGuiCol_HeaderActive] = rgb(62, 97, 118);
  c[ImGuiCol_Separator] = kColours.separator;
  c[ImGuiCol_SeparatorHovered] = rgb(100, 132, 152);
  c[ImGuiCol_SeparatorActive] = rgb(127, 167, 192);
  // Transparent in all three states, so a resizable window shows no grip in its corner.
  c[ImGuiCol_ResizeGrip] = rgb(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = rgb(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripActive] = rgb(0, 0, 0, 0);
  c[ImGuiCol_Tab] = rgb(44, 48, 54);
  c[ImGuiCol_TabHovered] = rgb(55, 86, 104);
  c[ImGuiCol_TabActive] = rgb(47, 74, 92);
  c[ImGuiCol_TabUnfocused] = rgb(44, 48, 54);
  c[ImGuiCol_TabUnfocusedActive] = rgb(47, 74, 92);
  c[ImGuiCol_PlotHistogram] = rgb(127, 167, 192);
  c[ImGuiCol_PlotHistogramHovered] = rgb(155, 192, 214);
  c[ImGuiCol_TableHeaderBg] = rgb(44, 48, 54);
  c[ImGuiCol_TableBorderStrong] = kColours.separator;
  c[ImGuiCol_TableBorderLight] = rgb(48, 52, 58);
  c[ImGuiCol_TableRowBg] = rgb(0, 0, 0, 0);
  c[ImGuiCol_TableRowBgAlt] = rgb(255, 255, 255, 0.03f);
  c[ImGuiCol_TextSelectedBg] = rgb(78, 116, 146, 0.55f);
  c[ImGuiCol_DragDropTarget] = rgb(155, 192, 214);
  c[ImGuiCol_NavHighlight] = rgb(127, 167, 192);
  c[ImGuiCol_NavWindowingHighlight] = rgb(255, 255, 255, 0.7f);
  c[ImGuiCol_NavWindowingDimBg] = rgb(0, 0, 0, 0.4f);
  c[ImGuiCol_ModalWindowDimBg] = rgb(0, 0, 0, 0.4f);
}

ImFont* load_font(ImFontAtlas& atlas, const char* path, float points, float pixels_per_point) {
  ImFontConfig config;
  // Glyphs are baked at physical size for sharp text: 13 points at 2 pixels per point are baked at
  // 26 pixels, and the global scale of 0.5 from setup_gui() brings them back to 13 points.
  config.SizePixels = points * pixels_per_point;
  config.OversampleH = 2;
  config.OversampleV = 1;
  std::error_code error;
  // ImGui asserts when it cannot open a font file, so a missing one is caught first. The
  // error_code overload returns false where the other would throw.
  if (std::filesystem::is_regular_file(path, error)) {
    // The atlas keeps only a pointer to the glyph ranges until it is built, so they must be in
    // static storage.
    if (ImFont* font = atlas.AddFontFromFileTTF(path, config.SizePixels, &config, kGlyphRanges))
      return font;
  }
  std::fprintf(stderr, "Could not read the font %s; using the built-in font instead.\n", path);
  // The same config carries the requested size over to the built-in font.
  return atlas.AddFontDefault(&config);
}

}  // namespace

void setup_gui(float pixels_per_point) {
  // The negated comparison catches NaN along with zero and negative values; infinity needs its own
  // test. Either would spoil the font sizes and the division below.
  if (!(pixels_per_point > 0) || !std::isfinite(pixels_per_point)) pixels_per_point = 1;
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas& atlas = *io.Fonts;
  // Frees the fonts of an earlier call, so ImFont pointers kept from before become invalid. ImGui
  // locks the atlas during a frame and asserts on changes, so this has to run between frames.
  atlas.Clear();
  GuiFonts fonts;
  fonts.body = load_font(atlas, kSansPath, 13, pixels_per_point);
  fonts.heading = load_font(atlas, kSansPath, 18, pixels_per_point);
  fonts.small = load_font(atlas, kSansPath, 10, pixels_per_point);
  fonts.caption = load_font(atlas, kSansPath, 12, pixels_per_point);
  fonts.monospace = load_font(atlas, kMonoPath, 13, pixels_per_point);
  // Text drawn without a pushed font uses the body font.
  io.FontDefault = fonts.body;
  io.FontGlobalScale = 1.0f / pixels_per_point;
  gui_detail::state().fonts = fonts;
  apply_theme(ImGui::GetStyle());
}

// The reference lives as long as the context; a later setup_gui() replaces the fonts it shows.
const GuiFonts& gui_fonts() { return gui_detail::state().fonts; }

const GuiColours& gui_colours() { return kColours; }

}  // namespace caelumix
