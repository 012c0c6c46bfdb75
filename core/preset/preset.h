#pragma once

// The preset model: plain value records with field-by-field equality.
// Nothing here checks ranges; the reader enforces them (cmxp.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace caelumix {

// The text format's order; the value is the kind's stored number.
enum class LayerKind : std::uint8_t {
  gradient = 0,
  light = 1,
  band = 2,
  noise = 3,
  sun = 4,
  clouds = 5,
  terrain = 6,
  water = 7,
  lava = 8,
  haze = 9,
  stars = 10,
  nebula = 11,
  galaxy = 12,
  planet = 13,
  calibration = 14,
};
inline constexpr std::size_t KIND_COUNT = 15;

enum class BoxType : std::uint8_t { abstract = 0, space = 1, landscape = 2 };
enum class BlendMode : std::uint8_t { normal = 0, add = 1, multiply = 2, screen = 3 };
enum class LightShape : std::uint8_t { disc = 0, ring = 1, rect = 2 };
enum class PlanetSurface : std::uint8_t { rock = 0, gas = 1, ice = 2, lava = 3 };

// Three sRGB-encoded bytes and an intensity of 0 or more (above 1 is brighter than white).
struct Color {
  std::array<std::uint8_t, 3> rgb{0, 0, 0};
  float intensity = 1.0f;
  bool operator==(const Color&) const = default;
};

struct GradientStop {
  float position = 0.0f;  // 0 at the pole opposite `toward`, 1 at `toward`
  Color color;
  bool operator==(const GradientStop&) const = default;
};

struct CrunchSettings {
  // What ticking the editor's Crunch box starts from.
  std::uint32_t colours = 64;  // 2 to 256
  std::uint32_t pixels = 256;  // 0 for the export's own size, else 8 to 4096
  float dither = 0.35f;        // 0 to 1
  bool operator==(const CrunchSettings&) const = default;
};

// Pairs and triples are kept as arrays in the order their keyword takes them.
using Direction = std::array<float, 2>;  // yaw, pitch in degrees

constexpr Color rgb_color(std::uint32_t hex, float intensity = 1.0f) {
  return Color{{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                static_cast<std::uint8_t>(hex)},
               intensity};
}

// Defaults below are the ones `default_kinds` hands out, except the gradient's stops
// (see `default_gradient`).

struct GradientParams {
  Direction toward{0, 90};
  std::vector<GradientStop> stops;  // kept sorted by position by the reader
  bool operator==(const GradientParams&) const = default;
};

struct LightParams {
  LightShape shape = LightShape::disc;
  Direction toward{0, 30};
  std::array<float, 2> size{10, 10};  // width, height (a disc's or ring's radius is the width)
  float spin = 0;
  float round = 0;
  float thickness = 2;
  float softness = 1;
  std::array<float, 2> glow{0, 10};  // strength, reach
  Color color = rgb_color(0xffffff, 2);
  bool operator==(const LightParams&) const = default;
};

struct BandParams {
  Direction toward{0, 90};
  float at = 0;
  float width = 4;
  float softness = 3;
  bool floor = false;
  Color color = rgb_color(0xe8dcc8);
  bool operator==(const BandParams&) const = default;
};

struct NoiseParams {
  float scale = 3;
  std::uint32_t detail = 4;
  std::uint32_t seed = 0;
  float contrast = 1;
  Color low = rgb_color(0x000000);
  Color high = rgb_color(0xffffff);
  bool operator==(const NoiseParams&) const = default;
};

struct SunParams {
  Direction toward{30, 20};
  float size = 1.5f;
  float softness = 0.4f;
  std::array<float, 2> glow{0.35f, 12};  // strength, reach
  Color color = rgb_color(0xfff2dc, 8);
  float light = 1.5f;
  bool operator==(const SunParams&) const = default;
};

struct CloudsParams {
  float height = 1500;
  float scale = 1800;
  float cover = 0.45f;
  float softness = 0.3f;
  std::uint32_t detail = 5;
  std::uint32_t seed = 0;
  Color color = rgb_color(0xffffff);
  Color shade = rgb_color(0x8a93a6);
  bool operator==(const CloudsParams&) const = default;
};

struct TerrainParams {
  float scale = 1500;
  float height = 450;
  std::uint32_t detail = 7;
  std::uint32_t seed = 0;
  float ridges = 0.5f;
  float power = 1.6f;
  std::array<float, 2> terrace{0, 0.3f};  // steps (a whole value), softness
  float craters = 0;
  std::array<float, 2> dunes{0, 0};  // spacing, height; height 0 means none
  std::array<float, 2> basin{0, 0};  // radius, depth
  float eye = 30;
  Color low = rgb_color(0x7a6a4c);
  Color high = rgb_color(0x9c8a70);
  Color cliff = rgb_color(0x5c524a);
  float cliffs = 38;
  Color snow = rgb_color(0xeef0f4);
  float snowline = 1;  // 1 means no snow
  float grain = 0.4f;
  float ambient = 1;
  bool operator==(const TerrainParams&) const = default;
};

struct WaterParams {
  float level = 60;
  Color color = rgb_color(0x1a3340);
  float mirror = 0.2f;
  float ripples = 0.4f;
  bool operator==(const WaterParams&) const = default;
};

struct LavaParams {
  float level = 40;
  Color color = rgb_color(0xff6a1a, 3);
  Color crust = rgb_color(0x241410);
  float scale = 40;
  std::array<float, 2> glow{1, 120};  // strength, reach in metres
  bool operator==(const LavaParams&) const = default;
};

struct HazeParams {
  Color color = rgb_color(0xc4ccd6);
  float density = 0.3f;
  float height = 800;
  float sun = 0.5f;
  bool operator==(const HazeParams&) const = default;
};

struct StarsParams {
  float density = 6;
  float size = 0.12f;
  float brightness = 6;
  float spikes = 0.15f;
  std::uint32_t seed = 0;
  Color warm = rgb_color(0xffc890);
  Color cool = rgb_color(0xb0c8ff);
  bool operator==(const StarsParams&) const = default;
};

struct NebulaParams {
  float scale = 2;
  std::uint32_t detail = 6;
  std::uint32_t seed = 0;
  float warp = 0.8f;
  float cover = 0.5f;
  float dust = 0.4f;
  Color inner = rgb_color(0xff9a6a, 1.5f);
  Color outer = rgb_color(0x6a2a9a);
  bool operator==(const NebulaParams&) const = default;
};

struct GalaxyParams {
  Direction toward{20, 60};
  float width = 10;
  float scale = 4;
  float dust = 0.5f;
  std::uint32_t seed = 0;
  Color color = rgb_color(0xe8dcf0, 0.8f);
  bool operator==(const GalaxyParams&) const = default;
};

struct PlanetParams {
  Direction toward{-20, 15};
  float size = 12;
  Direction axis{0, 80};
  PlanetSurface surface = PlanetSurface::rock;
  std::uint32_t detail = 6;
  std::uint32_t seed = 0;
  Color low = rgb_color(0x4a5a7a);
  Color high = rgb_color(0xb8a88a);
  float atmosphere = 0;
  Color atmosphere_color = rgb_color(0x6aa0ff);
  float clouds = 0;
  Color night = rgb_color(0xffc070, 0);
  std::array<float, 3> rings{0, 0, 0};  // inner, outer (planet radii), opacity; equal radii: none
  Color ring = rgb_color(0xc8b898);
  bool operator==(const PlanetParams&) const = default;
};

// A calibration layer has no parameters; this empty record stands in for it.
struct CalibrationParams {
  bool operator==(const CalibrationParams&) const = default;
};

// The alternatives are in LayerKind order, so index() is the kind's number and two
// params compare equal only when their kinds are the same.
using LayerParams =
    std::variant<GradientParams, LightParams, BandParams, NoiseParams, SunParams, CloudsParams,
                 TerrainParams, WaterParams, LavaParams, HazeParams, StarsParams, NebulaParams,
                 GalaxyParams, PlanetParams, CalibrationParams>;
static_assert(std::variant_size_v<LayerParams> == KIND_COUNT);

constexpr LayerKind kind_of(const LayerParams& params) {
  return static_cast<LayerKind>(params.index());
}

struct Layer {
  LayerParams params = GradientParams{};
  float opacity = 1;
  bool hidden = false;
  BlendMode blend = BlendMode::normal;
  LayerKind kind() const { return kind_of(params); }
  bool operator==(const Layer&) const = default;
};

struct Preset {
  std::string name = "Untitled";
  std::vector<std::string> comments;  // without the "#" and the one blank after it
  std::vector<Layer> layers;
  std::optional<CrunchSettings> crunch;
  std::uint32_t seed = 1;
  std::array<float, 3> turn{0, 0, 0};  // yaw, pitch, roll in degrees
  BoxType type = BoxType::abstract;
  bool operator==(const Preset&) const = default;
};

// What a read preset may hold; the lists themselves are unbounded.
inline constexpr std::size_t MAX_LAYERS = 32;
inline constexpr std::size_t MAX_STOPS = 8;

// --- The three orders of the kinds ---------------------------------------------------

// The add-layer menu's order, which is also `default_kinds`' order.
inline constexpr std::array<LayerKind, KIND_COUNT> ADD_MENU_KINDS{
    LayerKind::gradient, LayerKind::sun,    LayerKind::clouds, LayerKind::haze,
    LayerKind::terrain,  LayerKind::water,  LayerKind::lava,   LayerKind::stars,
    LayerKind::nebula,   LayerKind::galaxy, LayerKind::planet, LayerKind::light,
    LayerKind::band,     LayerKind::noise,  LayerKind::calibration};

// The number the sky shader switches on: gradient 1, calibration 2, the others index + 2.
constexpr std::uint32_t shader_kind(LayerKind kind) {
  switch (kind) {
    case LayerKind::gradient: return 1;
    case LayerKind::calibration: return 2;
    default: return static_cast<std::uint32_t>(kind) + 2;
  }
}

// --- Words (text format) and labels (what the editor shows) ----------------------------

inline constexpr std::array<std::string_view, KIND_COUNT> KIND_WORDS{
    "gradient", "light", "band",  "noise",  "sun",    "clouds", "terrain",    "water",
    "lava",     "haze",  "stars", "nebula", "galaxy", "planet", "calibration"};
inline constexpr std::array<std::string_view, KIND_COUNT> KIND_LABELS{
    "Gradient", "Light", "Band",  "Noise",  "Sun",    "Clouds", "Terrain",    "Water",
    "Lava",     "Haze",  "Stars", "Nebula", "Galaxy", "Planet", "Calibration"};

inline constexpr std::array<std::string_view, 3> BOX_TYPE_WORDS{"abstract", "space", "landscape"};
inline constexpr std::array<std::string_view, 3> BOX_TYPE_LABELS{"Abstract", "Space", "Landscape"};
inline constexpr std::array<std::string_view, 4> BLEND_WORDS{"normal", "add", "multiply", "screen"};
inline constexpr std::array<std::string_view, 4> BLEND_LABELS{"Normal", "Add", "Multiply", "Screen"};
inline constexpr std::array<std::string_view, 3> SHAPE_WORDS{"disc", "ring", "rect"};
inline constexpr std::array<std::string_view, 3> SHAPE_LABELS{"Disc", "Ring", "Rectangle"};
inline constexpr std::array<std::string_view, 4> SURFACE_WORDS{"rock", "gas", "ice", "lava"};
inline constexpr std::array<std::string_view, 4> SURFACE_LABELS{"Rock", "Gas", "Ice", "Lava"};

constexpr std::string_view kind_word(LayerKind v) { return KIND_WORDS[static_cast<std::size_t>(v)]; }
constexpr std::string_view kind_label(LayerKind v) { return KIND_LABELS[static_cast<std::size_t>(v)]; }
constexpr std::string_view box_type_word(BoxType v) { return BOX_TYPE_WORDS[static_cast<std::size_t>(v)]; }
constexpr std::string_view box_type_label(BoxType v) { return BOX_TYPE_LABELS[static_cast<std::size_t>(v)]; }
constexpr std::string_view blend_word(BlendMode v) { return BLEND_WORDS[static_cast<std::size_t>(v)]; }
constexpr std::string_view shape_word(LightShape v) { return SHAPE_WORDS[static_cast<std::size_t>(v)]; }
constexpr std::string_view shape_label(LightShape v) { return SHAPE_LABELS[static_cast<std::size_t>(v)]; }
constexpr std::string_view surface_word(PlanetSurface v) { return SURFACE_WORDS[static_cast<std::size_t>(v)]; }
constexpr std::string_view surface_label(PlanetSurface v) { return SURFACE_LABELS[static_cast<std::size_t>(v)]; }

// --- Defaults -----------------------------------------------------------------------

// `add` for light, sun and stars; `normal` for every other kind.
BlendMode default_blend(LayerKind kind);

// `toward` 0 90 with the stops 0 #1d2026 and 1 #9fb4d0.
GradientParams default_gradient();

// One record per kind with its defaults, in the add-menu order.
std::vector<LayerParams> default_kinds();

// The entry of default_kinds whose kind word is exactly `word`, or nothing.
std::optional<LayerParams> default_kind(std::string_view word);

// The kind words of `params`, in the same order.
std::vector<std::string> kind_names(const std::vector<LayerParams>& params);

// A new layer of these params: opacity 1, shown, the kind's default blend.
Layer new_layer(LayerParams params);

// Name "Untitled", one default gradient layer, no crunch, seed 1, turn 0 0 0, abstract.
Preset default_preset();

// A preset's name as a file-name stem: lower-case ASCII letters and digits, every other
// character a hyphen, runs of hyphens joined, none at the ends; "caelumix" when empty.
std::string file_stem(std::string_view name);

}  // namespace caelumix
