#pragma once
// The records the shaders read, byte for byte. These are a wire format shared with
// sky.wgsl (`Params`, `Layer`) and heightmap.wgsl (`Gen`): every field, offset and
// padding word here must match the WGSL structs, and the static_asserts pin them.
// Change both sides together.

#include <array>
#include <cstddef>
#include <cstdint>

namespace caelumix {

// WGSL vec4f: four f32, 16-byte aligned.
struct alignas(16) Vec4f {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const Vec4f&, const Vec4f&) = default;
};

// WGSL vec4u: four u32, 16-byte aligned.
struct alignas(16) Vec4u {
  uint32_t x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(const Vec4u&, const Vec4u&) = default;
};

// WGSL `Params`, the uniform at binding 0 of sky.wgsl.
struct GpuParams {
  Vec4f turn0;      // rows of the box's turn; a world direction dotted with them is the box direction
  Vec4f turn1;
  Vec4f turn2;
  Vec4f forward;    // preview camera
  Vec4f right;
  Vec4f up;
  Vec4f view;       // x tan(fov/2), y aspect, z pixel size in radians, w a band's first column
  Vec4u info;       // x layers, y face, z width, w height
  Vec4u extra;      // x samples a side, y mode, z band's first row, w terrain index (1-based, 0 none)
  Vec4f sun_dir;
  Vec4f sun_light;
  Vec4f ground;     // x tile metres, y height metres, z eye metres, w heightmap side
  Vec4f basin;      // x radius, y depth, z liquid level, w liquid (0 none, 1 water, 2 lava)
  Vec4f lava;       // rgb light on the land, w reach metres
  Vec4f crunch;     // x palette entries, y crunched pixels a face, z dither, w lightness step
  Vec4f march;      // x quality, y ground steps, z shadow steps
};

// WGSL `Layer`, one element of the storage array at binding 1 of sky.wgsl.
struct GpuLayer {
  uint32_t kind = 0;     // shader kind number, 0 draws nothing
  uint32_t count = 0;    // a gradient's stops in use
  float opacity = 0;
  uint32_t flags = 0;    // bit 0 hidden, bits 8..15 blend mode
  Vec4f axis;
  std::array<Vec4f, 8> stops{};
};

// WGSL `Gen`, the uniform at binding 7 of heightmap.wgsl.
struct GpuGen {
  Vec4f shape;  // x ridges, y power, z terrace steps, w terrace softness
  Vec4f more;   // x craters, y dunes across the tile, z dunes' height
  Vec4u info;   // x side in texels, y octaves, z seed
  // Floats compare by value, so the cache takes 0 and -0 as one recipe.
  friend bool operator==(const GpuGen&, const GpuGen&) = default;
};

static_assert(sizeof(Vec4f) == 16 && alignof(Vec4f) == 16);
static_assert(sizeof(Vec4u) == 16 && alignof(Vec4u) == 16);

static_assert(sizeof(GpuParams) == 256);
static_assert(offsetof(GpuParams, turn0) == 0);
static_assert(offsetof(GpuParams, turn1) == 16);
static_assert(offsetof(GpuParams, turn2) == 32);
static_assert(offsetof(GpuParams, forward) == 48);
static_assert(offsetof(GpuParams, right) == 64);
static_assert(offsetof(GpuParams, up) == 80);
static_assert(offsetof(GpuParams, view) == 96);
static_assert(offsetof(GpuParams, info) == 112);
static_assert(offsetof(GpuParams, extra) == 128);
static_assert(offsetof(GpuParams, sun_dir) == 144);
static_assert(offsetof(GpuParams, sun_light) == 160);
static_assert(offsetof(GpuParams, ground) == 176);
static_assert(offsetof(GpuParams, basin) == 192);
static_assert(offsetof(GpuParams, lava) == 208);
static_assert(offsetof(GpuParams, crunch) == 224);
static_assert(offsetof(GpuParams, march) == 240);

static_assert(sizeof(GpuLayer) == 160);
static_assert(offsetof(GpuLayer, kind) == 0);
static_assert(offsetof(GpuLayer, count) == 4);
static_assert(offsetof(GpuLayer, opacity) == 8);
static_assert(offsetof(GpuLayer, flags) == 12);
static_assert(offsetof(GpuLayer, axis) == 16);
static_assert(offsetof(GpuLayer, stops) == 32);

static_assert(sizeof(GpuGen) == 48);
static_assert(offsetof(GpuGen, shape) == 0);
static_assert(offsetof(GpuGen, more) == 16);
static_assert(offsetof(GpuGen, info) == 32);

// The shader's layer array always holds this many records (5120 bytes).
inline constexpr uint32_t LAYER_RECORDS = 32;

}  // namespace caelumix
