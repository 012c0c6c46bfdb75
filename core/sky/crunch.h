#pragma once
// The crunch palette: a grey ramp plus a dark-to-light ramp for each of the most distinct
// hues among the visible layers' colours, in OKLab (the space the shader matches pixels in).
// Built from the preset each time it is packed; small enough to need no cache.

#include "core/sky/oklab.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace caelumix {

struct Preset;

// An sRGB colour's three bytes, intensity left out: intensities never change the palette.
struct Srgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

// A colour's place on the OKLab hue circle and how colourful it is.
struct HueCandidate {
  float hue = 0;     // atan2(b, a), -pi..pi
  float chroma = 0;  // sqrt(a^2 + b^2)
};

// Walks gathered colours, yielding those colourful enough to carry a hue.
struct HueCursor {
  std::span<const Srgb8> colours;
  size_t next = 0;
};

// The next colour whose chroma exceeds 0.03, or none once the colours are used up.
std::optional<HueCandidate> next_hue(HueCursor& cursor);

// The colours of every visible layer, in layer order, intensities ignored.
std::vector<Srgb8> gather_colours(const Preset& preset);

// At most `colours` (clamped 2..256) OKLab entries, never fewer than two.
std::vector<OkLab> palette_from_colours(std::span<const Srgb8> gathered, uint32_t colours);

// gather_colours then palette_from_colours.
std::vector<OkLab> crunch_palette(const Preset& preset, uint32_t colours);

}  // namespace caelumix
