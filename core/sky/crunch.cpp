#include "core/sky/crunch.h"

#include "core/preset/preset.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace caelumix {
namespace {

constexpr float TWO_PI = 6.2831855f;
// Below this chroma a colour is taken as grey and gives no hue.
constexpr float MIN_CHROMA = 0.03f;
// Hues closer than this to a chosen one add nothing worth a ramp.
constexpr float MIN_HUE_DISTANCE = 0.35f;

float hue_distance(float h, float chosen) {
  float u = std::fmod(h - chosen, TWO_PI);
  if (u < 0) u += TWO_PI;
  return std::min(u, TWO_PI - u);
}

// Highest chroma first, then each next hue as far as possible from those already chosen.
std::vector<HueCandidate> pick_hues(std::vector<HueCandidate> remaining) {
  std::stable_sort(remaining.begin(), remaining.end(),
                   [](const HueCandidate& a, const HueCandidate& b) { return a.chroma > b.chroma; });
  std::vector<HueCandidate> chosen;
  if (remaining.empty()) return chosen;
  chosen.push_back(remaining.front());
  remaining.erase(remaining.begin());
  while (!remaining.empty()) {
    size_t best = 0;
    float best_distance = -1;
    for (size_t i = 0; i < remaining.size(); ++i) {
      float distance = TWO_PI;
      for (const HueCandidate& c : chosen) distance = std::min(distance, hue_distance(remaining[i].hue, c.hue));
      if (distance >= best_distance) {  // ties: the last one wins
        best_distance = distance;
        best = i;
      }
    }
    if (best_distance < MIN_HUE_DISTANCE) break;
    chosen.push_back(remaining[best]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return chosen;
}

bool displayable(LinearRgb c) {
  auto in = [](float x) { return x >= -0.0001f && x <= 1.0001f; };
  return in(c.r) && in(c.g) && in(c.b);
}

// One step of a hue's ramp at lightness L, its chroma cut until it can be displayed.
OkLab ramp_entry(float L, float hue, float chroma0) {
  const float t = 2 * L - 1;
  float chroma = std::max(std::sqrt(1 - t * t), 0.25f) * chroma0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const OkLab lab{L, chroma * std::cos(hue), chroma * std::sin(hue)};
    if (displayable(linear_from_oklab(lab))) return lab;
    chroma *= 0.85f;
  }
  return {L, chroma * std::cos(hue), chroma * std::sin(hue)};
}

Srgb8 bytes(const Color& c) { return {c.rgb[0], c.rgb[1], c.rgb[2]}; }

// The colours a layer shows, whether or not they are in use (a ring colour with no rings).
struct ColourGatherer {
  std::vector<Srgb8>& out;
  void add(std::initializer_list<Color> colours) const {
    for (const Color& c : colours) out.push_back(bytes(c));
  }
  void operator()(const GradientParams& g) const {
    for (const GradientStop& s : g.stops) out.push_back(bytes(s.color));
  }
  void operator()(const LightParams& p) const { add({p.color}); }
  void operator()(const BandParams& p) const { add({p.color}); }
  void operator()(const SunParams& p) const { add({p.color}); }
  void operator()(const WaterParams& p) const { add({p.color}); }
  void operator()(const HazeParams& p) const { add({p.color}); }
  void operator()(const GalaxyParams& p) const { add({p.color}); }
  void operator()(const NoiseParams& p) const { add({p.low, p.high}); }
  void operator()(const CloudsParams& p) const { add({p.color, p.shade}); }
  void operator()(const TerrainParams& p) const { add({p.low, p.high, p.cliff, p.snow}); }
  void operator()(const LavaParams& p) const { add({p.color, p.crust}); }
  void operator()(const StarsParams& p) const { add({p.warm, p.cool}); }
  void operator()(const NebulaParams& p) const { add({p.inner, p.outer}); }
  void operator()(const PlanetParams& p) const { add({p.low, p.high, p.atmosphere_color, p.ring}); }
  void operator()(const CalibrationParams&) const {
    // The pattern's own colours, as sRGB bytes.
    out.push_back({160, 20, 15});
    out.push_back({30, 140, 30});
    out.push_back({20, 45, 170});
  }
};

}  // namespace

std::vector<Srgb8> gather_colours(const Preset& preset) {
  std::vector<Srgb8> out;
  for (const Layer& layer : preset.layers) {
    if (!layer.hidden) std::visit(ColourGatherer{out}, layer.params);
  }
  return out;
}

std::vector<OkLab> crunch_palette(const Preset& preset, uint32_t colours) {
  return palette_from_colours(gather_colours(preset), colours);
}

std::optional<HueCandidate> next_hue(HueCursor& cursor) {
  while (cursor.next < cursor.colours.size()) {
    const Srgb8 c = cursor.colours[cursor.next++];
    const OkLab lab = oklab_from_linear({linear_from_srgb(c.r), linear_from_srgb(c.g), linear_from_srgb(c.b)});
    const float chroma = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    if (chroma > MIN_CHROMA) return HueCandidate{std::atan2(lab.b, lab.a), chroma};
  }
  return std::nullopt;
}

std::vector<OkLab> palette_from_colours(std::span<const Srgb8> gathered, uint32_t colours) {
  const uint32_t n_wanted = std::clamp<uint32_t>(colours, 2, 256);

  std::vector<HueCandidate> candidates;
  HueCursor cursor{gathered};
  while (auto candidate = next_hue(cursor)) candidates.push_back(*candidate);
  const std::vector<HueCandidate> hues = pick_hues(std::move(candidates));

  // A near-square grid: `columns` ramps (greys first) of `rows` entries each.
  const auto side = static_cast<uint32_t>(std::clamp(std::round(std::sqrt(static_cast<float>(n_wanted))), 2.0f, 32.0f));
  const uint32_t columns =
      n_wanted < side ? 1 : std::min<uint32_t>(n_wanted / side, static_cast<uint32_t>(hues.size()) + 1);
  const uint32_t rows = std::clamp<uint32_t>(n_wanted / columns, 2, 64);

  std::vector<OkLab> entries;
  entries.reserve(static_cast<size_t>(rows) * columns);
  for (uint32_t i = 0; i < rows; ++i) entries.push_back({static_cast<float>(i) / static_cast<float>(rows - 1), 0, 0});
  for (uint32_t h = 0; h + 1 < columns; ++h) {
    // The ramp leaves out pure black and white, which the greys hold.
    for (uint32_t j = 1; j <= rows; ++j) {
      const float L = static_cast<float>(j) / static_cast<float>(rows + 1);
      entries.push_back(ramp_entry(L, hues[h].hue, hues[h].chroma));
    }
  }
  if (entries.size() > n_wanted) entries.resize(n_wanted);
  return entries;
}

}  // namespace caelumix
