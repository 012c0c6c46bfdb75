#pragma once
// Packing a preset into the records the shaders read (records.h). Pure functions of
// the preset: no GPU work, nothing fails.

#include "core/sky/records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace caelumix {

struct Preset;

// Degrees to radians as the shaders get them (pi/180 as a 32-bit float).
inline constexpr float RADIANS = 0.017453292f;

// The light rig, the ground and the liquid, from the first visible sun, terrain and
// water or lava among the first 32 layers.
struct Scene {
  std::optional<GpuGen> gen;  // present when a visible terrain was found
  Vec4f sun_dir;
  Vec4f sun_light;
  Vec4f ground;
  Vec4f basin;
  Vec4f lava;
  uint32_t terrain = 0;  // 1-based index of that terrain layer, 0 none
};

struct PackedPalette {
  Vec4f crunch;                // goes to GpuParams::crunch
  std::vector<Vec4f> entries;  // OKLab (L, a, b, 0); at least one, so binding 9 is never empty
};

struct PackedLayers {
  std::array<GpuLayer, LAYER_RECORDS> records{};
  uint32_t count = 0;
};

// Integer hash (wrapping 32-bit); hash32(0) is 0.
uint32_t hash32(uint32_t x);
// A layer's own seed mixed with the preset's.
uint32_t layer_seed(uint32_t layer, uint32_t preset);
// Where a layer's noise starts: three offsets of 0 to 999.9, w 0.
Vec4f seed_offset(uint32_t seed);

// The unit direction of a yaw and pitch in degrees: 0 0 is +Z, 0 90 is +Y, 90 0 is +X.
Vec4f direction(float yaw, float pitch);

// The rows of T = Ry(yaw) Rx(pitch) Rz(roll), angles in degrees, each with w 0.
std::array<Vec4f, 3> turn_rows(float yaw, float pitch, float roll);

// A set of shader kinds (GpuLayer::kind, 1 gradient .. 15 planet): bit k for kind k.
using KindSet = uint32_t;
inline constexpr KindSet ALL_KINDS = 0xfffeu;  // kinds 1 to 15: the sky shader's default
constexpr KindSet kind_bit(uint32_t shader_kind) { return KindSet{1} << shader_kind; }

// The kinds of the visible layers among the first 32: what the sky shader must draw for the
// preset. Hidden layers and layers past the 32nd are never drawn, so they do not count.
KindSet kinds_used(const Preset& preset);

PackedLayers pack(const Preset& preset);
Scene pack_scene(const Preset& preset);
PackedPalette pack_palette(const Preset& preset);
GpuParams pack_params(const Preset& preset, uint32_t count);

// A ray march quality as the pictures take it: 0 is 1, above 64 is 64.
uint32_t clamp_march(uint32_t march);
// GpuParams::march for a quality (clamped as above): its ground and shadow steps grow with it.
Vec4f march_record(uint32_t march);

}  // namespace caelumix
