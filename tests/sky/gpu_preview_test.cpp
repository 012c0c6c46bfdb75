// The preview: its strip is the export's six faces and its camera at a right angle is a face;
// it draws only when its inputs or its size change; the camera and the qualities are clamped;
// the blit shows the picture sRGB-encoded, by the shader or by the target.
#include "core/sky/preview.h"
#include "core/sky/renderer.h"
#include "core/preset/presets.h"
#include "tests/support/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::map_and_wait;
using test::shared_gpu;
using test::shared_renderer;

using Rgba = std::array<float, 4>;

// A picture as the preview texture holds it, row by row from the top left.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<Rgba> pixels;
  const Rgba& at(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// The preview texture can only be bound (sampled or stored), not copied, so the tests read and
// write it through two small compute passes of their own.
constexpr std::string_view PICTURE_TOOLS_WGSL = R"(
@group(0) @binding(0) var picture: texture_2d<f32>;
@group(0) @binding(1) var<storage, read_write> read_out: array<vec4f>;
@group(0) @binding(2) var fill_target: texture_storage_2d<rgba16float, write>;
@group(0) @binding(3) var<storage, read> fill_in: array<vec4f>;

@compute @workgroup_size(8, 8)
fn read_main(@builtin(global_invocation_id) id: vec3u) {
  let size = textureDimensions(picture);
  if (id.x < size.x && id.y < size.y) {
    read_out[id.y * size.x + id.x] = textureLoad(picture, vec2i(id.xy), 0);
  }
}

@compute @workgroup_size(8, 8)
fn fill_main(@builtin(global_invocation_id) id: vec3u) {
  let size = textureDimensions(fill_target);
  if (id.x < size.x && id.y < size.y) {
    textureStore(fill_target, vec2i(id.xy), fill_in[id.y * size.x + id.x]);
  }
}
)";

struct PictureTools {
  wgpu::ComputePipeline read;
  wgpu::ComputePipeline fill;
};

const PictureTools& picture_tools() {
  // Never destroyed, like the shared device.
  static const PictureTools* tools = [] {
    const GpuContext& gpu = shared_gpu();
    const wgpu::ShaderModule module = wgpu::create_shader_module(gpu.device, "picture tools", PICTURE_TOOLS_WGSL);
    return new PictureTools{wgpu::create_compute_pipeline(gpu.device, "read_main", module, "read_main"),
                            wgpu::create_compute_pipeline(gpu.device, "fill_main", module, "fill_main")};
  }();
  return *tools;
}

void dispatch(const wgpu::CommandEncoder& encoder, const wgpu::ComputePipeline& pipeline,
              const std::vector<wgpu::Binding>& entries, uint32_t width, uint32_t height) {
  const wgpu::BindGroup group = wgpu::create_bind_group(shared_gpu().device, "picture tools",
                                                        wgpu::bind_group_layout(pipeline, 0), entries);
  const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "picture tools");
  wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
  wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
  wgpuComputePassEncoderDispatchWorkgroups(pass.get(), (width + 7) / 8, (height + 7) / 8, 1);
  wgpuComputePassEncoderEnd(pass.get());
}

Picture read_picture(const PreviewTarget& target) {
  const GpuContext& gpu = shared_gpu();
  Picture picture{target.width, target.height, {}};
  const size_t bytes = size_t{target.width} * target.height * sizeof(Rgba);
  const wgpu::Buffer out = wgpu::create_buffer(gpu.device, "picture out", bytes,
                                               WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
  const wgpu::Buffer staging = wgpu::create_buffer(gpu.device, "picture staging", bytes,
                                                   WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
  dispatch(encoder, picture_tools().read, {wgpu::bind(0, target.view), wgpu::bind(1, out)}, target.width,
           target.height);
  wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), out.get(), 0, staging.get(), 0, bytes);
  wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
  if (const void* data = map_and_wait(staging, bytes)) {
    picture.pixels.resize(size_t{target.width} * target.height);
    std::memcpy(picture.pixels.data(), data, bytes);
    wgpuBufferUnmap(staging.get());
  }
  return picture;
}

// Overwrites the preview texture with `values`, row by row.
void fill_picture(const PreviewTarget& target, const std::vector<Rgba>& values) {
  const GpuContext& gpu = shared_gpu();
  const wgpu::Buffer in = wgpu::create_buffer_with_data(gpu.device, "picture in", WGPUBufferUsage_Storage,
                                                        values.data(), values.size() * sizeof(Rgba));
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
  dispatch(encoder, picture_tools().fill, {wgpu::bind(2, target.view), wgpu::bind(3, in)}, target.width,
           target.height);
  wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
}

// Alpha 0.5 and a negative red: render_main always stores alpha 1 and no negative light here.
constexpr Rgba SENTINEL{-3.0f, 0.25f, 0.5f, 0.5f};

void fill_sentinel(const PreviewTarget& target) {
  fill_picture(target, std::vector<Rgba>(size_t{target.width} * target.height, SENTINEL));
}

// Pixels left as the sentinel.
size_t sentinels(const Picture& picture) {
  return static_cast<size_t>(std::count(picture.pixels.begin(), picture.pixels.end(), SENTINEL));
}

// Sizes of two kinds only (a power of two or not across, a power of two down): llvmpipe builds
// its program again for each kind, which costs seconds with a cold shader cache.
struct Inputs {
  PreviewCamera camera;
  PreviewMode mode = PreviewMode::look_around;
  uint32_t width = 16, height = 8, samples = 1, march = 1;
};

// One painter frame: render_preview into an encoder, then that encoder submitted, with no GPU
// error on the way.
void preview_frame(PreviewTarget& target, const Preset& preset, const Inputs& in, const PreviewPacing& pacing = {}) {
  const Renderer& renderer = shared_renderer();
  const GpuResult<bool> checked = check_gpu_errors(shared_gpu(), [&] {
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer.device, "");
    render_preview(renderer, encoder, target, preset, in.camera, in.mode, in.width, in.height, in.samples,
                   in.march, pacing);
    wgpu::submit(renderer.queue, wgpu::finish(encoder, ""));
  });
  EXPECT_TRUE(checked.ok()) << checked.error();
}

Picture preview_picture(const Preset& preset, const Inputs& in) {
  PreviewTarget target = create_preview_target(shared_renderer().device);
  preview_frame(target, preset, in);
  return read_picture(target);
}

Preset builtin(const std::string& name) {
  for (const Preset& p : builtin_presets())
    if (p.name == name) return p;
  ADD_FAILURE() << "no built-in preset " << name;
  return default_preset();
}

// Equal to the half float's precision: one step of the larger value's half.
bool near_half(float a, float b) {
  return std::fabs(a - b) <= std::max(std::fabs(a), std::fabs(b)) * 0x1p-10f + 0x1p-24f;
}

// Pixels whose red, green or blue differ by more than half-float precision.
size_t differing_pixels(const Picture& a, const Picture& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  if (a.pixels.size() != b.pixels.size()) return std::max(a.pixels.size(), b.pixels.size());
  size_t count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const Rgba& p = a.pixels[i];
    const Rgba& q = b.pixels[i];
    if (!near_half(p[0], q[0]) || !near_half(p[1], q[1]) || !near_half(p[2], q[2])) ++count;
  }
  return count;
}

// Pixels that differ at all.
size_t changed_pixels(const Picture& a, const Picture& b) {
  size_t count = 0;
  for (size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

// An export face as a picture (alpha 1, as render_main writes it).
Picture face_picture(const Preset& preset, uint32_t face, uint32_t side, uint32_t samples, uint32_t march) {
  const FacePoll poll = test::render_face_and_wait(preset, face, side, samples, march);
  EXPECT_EQ(poll.status, FacePoll::Status::ready) << poll.message;
  Picture picture{side, side, {}};
  for (const auto& p : poll.pixels) picture.pixels.push_back({p[0], p[1], p[2], 1.0f});
  if (poll.status != FacePoll::Status::ready) picture.pixels.assign(size_t{side} * side, Rgba{});
  return picture;
}

// ---- The picture's parameters ----

// Every field of a base that the preview must leave alone, set to something recognisable.
GpuParams marked_base() {
  GpuParams base;
  base.turn0 = {0.1f, 0.2f, 0.3f, 0};
  base.turn1 = {0.4f, 0.5f, 0.6f, 0};
  base.turn2 = {0.7f, 0.8f, 0.9f, 0};
  base.forward = base.right = base.up = base.view = {9, 9, 9, 9};
  base.info = {7, 9, 9, 9};
  base.extra = {9, 9, 9, 3};
  base.sun_dir = {1, 2, 3, 1};
  base.sun_light = {4, 5, 6, 0};
  base.ground = {11200, 900, 10, 2048};
  base.basin = {1500, 0.58f, 300, 1};
  base.lava = {0, 0, 0, 1};
  base.crunch = {64, 256, 0.35f, 0.1f};
  base.march = {9, 9, 9, 9};
  return base;
}

// Near to float precision: tan near 90 degrees magnifies the angle's rounding.
void expect_vec(const Vec4f& v, std::array<float, 4> want, const char* what) {
  const float got[] = {v.x, v.y, v.z, v.w};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2e-6f * std::max(1.0f, std::fabs(want[i]))) << what << " " << i;
}

TEST(PreviewParams, CameraVectorsViewAndQualities) {
  struct Case {
    const char* name;
    PreviewCamera camera;
    PreviewMode mode;
    uint32_t width, height, samples, march;
    std::array<float, 4> forward, right, up, view;
    Vec4u extra;
    std::array<float, 4> march_vec;
  };
  const float t45 = 1.0f, t30 = 0.57735027f, t5 = 0.08748866f, t85 = 11.430052f;
  const float c89 = 0.017452406f, s89 = 0.99984770f;
  const Case cases[] = {
      {"level, toward +Z", {0, 0, 90}, PreviewMode::look_around, 200, 100, 2, 2,
       {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {t45, 2, 2 * t45 / 100, 0}, {2, 0, 0, 3}, {2, 6000, 384, 0}},
      {"yaw 90 looks toward +X", {90, 0, 90}, PreviewMode::look_around, 64, 64, 1, 1,
       {1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {t45, 1, 2 * t45 / 64, 0}, {1, 0, 0, 3}, {1, 3000, 192, 0}},
      {"pitch 30 looks up", {0, 30, 60}, PreviewMode::look_around, 30, 60, 0, 0,
       {0, 0.5f, 0.8660254f, 0}, {1, 0, 0, 0}, {0, 0.8660254f, -0.5f, 0}, {t30, 0.5f, 2 * t30 / 60, 0},
       {1, 0, 0, 3}, {1, 3000, 192, 0}},
      {"pitch 95 and fov 175 clamp to 89 and 170", {-90, 95, 175}, PreviewMode::look_around, 10, 10, 3, 200,
       {-c89, s89, 0, 0}, {0, 0, 1, 0}, {s89, c89, 0, 0}, {t85, 1, 2 * t85 / 10, 0}, {3, 0, 0, 3},
       {64, 192000, 12288, 0}},
      {"fov 5 clamps to 10", {0, -120, 5}, PreviewMode::look_around, 40, 20, 1, 64,
       {0, -s89, c89, 0}, {1, 0, 0, 0}, {0, c89, s89, 0}, {t5, 2, 2 * t5 / 20, 0}, {1, 0, 0, 3},
       {64, 192000, 12288, 0}},
      {"the strip's pixel is 12 / width whatever the camera", {30, 10, 20}, PreviewMode::strip_view, 192, 32, 2, 5,
       {}, {}, {}, {0.17632698f, 6, 0.0625f, 0}, {2, 1, 0, 3}, {5, 15000, 960, 0}},
  };
  const GpuParams base = marked_base();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GpuParams p = preview_params(base, c.camera, c.mode, c.width, c.height, c.samples, c.march);
    if (c.mode == PreviewMode::look_around) {
      expect_vec(p.forward, c.forward, "forward");
      expect_vec(p.right, c.right, "right");
      expect_vec(p.up, c.up, "up");
    }
    expect_vec(p.view, c.view, "view");
    EXPECT_EQ(p.info, (Vec4u{7, 0, c.width, c.height}));
    EXPECT_EQ(p.extra, c.extra);
    expect_vec(p.march, c.march_vec, "march");
    // The rest is the base's.
    EXPECT_EQ(p.turn0, base.turn0);
    EXPECT_EQ(p.turn1, base.turn1);
    EXPECT_EQ(p.turn2, base.turn2);
    EXPECT_EQ(p.sun_dir, base.sun_dir);
    EXPECT_EQ(p.sun_light, base.sun_light);
    EXPECT_EQ(p.ground, base.ground);
    EXPECT_EQ(p.basin, base.basin);
    EXPECT_EQ(p.lava, base.lava);
    EXPECT_EQ(p.crunch, base.crunch);
  }
}

TEST(PreviewParams, RightStaysAUnitVectorAtEveryYaw) {
  for (float yaw : {-180.0f, -45.0f, 0.0f, 137.0f, 370.0f}) {
    for (float pitch : {-89.0f, 0.0f, 60.0f, 89.0f}) {
      const GpuParams p = preview_params(GpuParams{}, {yaw, pitch, 90}, PreviewMode::look_around, 8, 8, 1, 1);
      EXPECT_NEAR(std::hypot(p.right.x, p.right.y, p.right.z), 1.0f, 1e-6f) << yaw << " " << pitch;
      EXPECT_NEAR(std::hypot(p.up.x, p.up.y, p.up.z), 1.0f, 1e-5f) << yaw << " " << pitch;
      EXPECT_NEAR(p.forward.x * p.right.x + p.forward.z * p.right.z, 0.0f, 1e-6f);
    }
  }
}

// ---- The preview against the export ----

// The six faces of an export at N pixels side by side, as the strip lays them out.
Picture export_strip(const Preset& preset, uint32_t n, uint32_t samples, uint32_t march) {
  Picture strip{6 * n, n, std::vector<Rgba>(size_t{6} * n * n)};
  for (uint32_t face = 0; face < 6; ++face) {
    const Picture f = face_picture(preset, face, n, samples, march);
    for (uint32_t y = 0; y < n; ++y)
      for (uint32_t x = 0; x < n; ++x) strip.pixels[size_t{y} * 6 * n + face * n + x] = f.at(x, y);
  }
  return strip;
}

TEST(Preview, StripIsTheSixExportFaces) {
  CAELUMIX_REQUIRE_GPU();
  constexpr uint32_t N = 32;
  for (const char* name : {"Calibration", "Pop Gradient", "Emerald Nebula"}) {
    const Preset preset = builtin(name);
    for (uint32_t samples : {1u, 2u}) {
      SCOPED_TRACE(std::string(name) + ", samples " + std::to_string(samples));
      Inputs in;
      in.mode = PreviewMode::strip_view;
      in.width = 6 * N;
      in.height = N;
      in.samples = samples;
      in.march = 2;
      const Picture strip = preview_picture(preset, in);
      ASSERT_EQ(strip.pixels.size(), size_t{6} * N * N);
      EXPECT_EQ(differing_pixels(strip, export_strip(preset, N, samples, 2)), 0u);
    }
  }
}

TEST(Preview, ABigPictureIsBuiltABandACallAndShownWhole) {
  CAELUMIX_REQUIRE_GPU();
  constexpr uint32_t N = 32;
  Inputs in;
  in.mode = PreviewMode::strip_view;
  in.width = 6 * N;
  in.height = N;
  in.samples = 2;
  in.march = 2;
  PreviewTarget target = create_preview_target(shared_renderer().device);
  const Preset first = builtin("Calibration");
  preview_frame(target, first, in);  // small enough for one go with the usual pacing
  ASSERT_FALSE(building(target));
  const Picture shown = read_picture(target);

  // Every picture is "big" here, and a band is 8 rows: the 32 rows take four calls, the first
  // three leaving the old picture in place.
  const PreviewPacing band_a_call{0, 1, std::chrono::nanoseconds(1)};
  const Preset next = builtin("Emerald Nebula");
  for (int call = 1; call <= 3; ++call) {
    preview_frame(target, next, in, band_a_call);
    ASSERT_TRUE(building(target)) << "call " << call;
    EXPECT_EQ(differing_pixels(read_picture(target), shown), 0u) << "call " << call;
  }
  // A new key on the way starts the build again.
  Preset renamed = next;
  renamed.name = "Renamed";
  preview_frame(target, renamed, in, band_a_call);
  for (int call = 1; call <= 3; ++call) preview_frame(target, renamed, in, band_a_call);
  ASSERT_FALSE(building(target));
  EXPECT_EQ(differing_pixels(read_picture(target), export_strip(next, N, 2, 2)), 0u);
  ASSERT_TRUE(target.drawn);
  EXPECT_EQ(target.drawn->preset.name, "Renamed");
  // Nothing more to draw for the same inputs.
  fill_sentinel(target);
  preview_frame(target, renamed, in, band_a_call);
  EXPECT_FALSE(building(target));
  EXPECT_EQ(sentinels(read_picture(target)), target.width * target.height);
}

TEST(Preview, MakesTheHeightmapOfItsOwnTerrain) {
  CAELUMIX_REQUIRE_GPU();
  // An export of another terrain last made the map; the preview must make its own again
  // before it draws, in the same encoder.
  constexpr uint32_t N = 16;
  const Preset land = builtin("Archipelago");
  face_picture(builtin("Red Canyon"), 4, N, 1, 1);
  Inputs in;
  in.mode = PreviewMode::strip_view;
  in.width = 6 * N;
  in.height = N;
  in.march = 2;
  const Picture strip = preview_picture(land, in);
  EXPECT_EQ(differing_pixels(strip, export_strip(land, N, 1, 2)), 0u);
}

TEST(Preview, CameraAtARightAngleSeesASideFace) {
  CAELUMIX_REQUIRE_GPU();
  // At fov 90 on a square picture the camera's rays are a face's: yaw 0 +Z, 90 +X, -90 -X,
  // 180 -Z.
  constexpr uint32_t N = 32;
  const Preset preset = builtin("Calibration");
  const struct {
    float yaw;
    uint32_t face;
  } cases[] = {{0, 4}, {90, 0}, {-90, 1}, {180, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("yaw " + std::to_string(c.yaw));
    Inputs in;
    in.camera = {c.yaw, 0, 90};
    in.width = in.height = N;
    EXPECT_EQ(differing_pixels(preview_picture(preset, in), face_picture(preset, c.face, N, 1, 1)), 0u);
  }
}

// ---- When it draws ----

TEST(Preview, DrawsOnlyWhenTheKeyOrTheSizeChanged) {
  CAELUMIX_REQUIRE_GPU();
  const Renderer& renderer = shared_renderer();
  const Preset preset = builtin("Pop Gradient");
  PreviewTarget target = create_preview_target(renderer.device);
  EXPECT_FALSE(target.view);
  EXPECT_FALSE(target.drawn);
  Inputs in;
  in.march = 2;

  preview_frame(target, preset, in);
  const Picture first = read_picture(target);
  ASSERT_EQ(first.pixels.size(), size_t{16} * 8);
  EXPECT_EQ(sentinels(first), 0u);
  ASSERT_TRUE(target.drawn);
  EXPECT_EQ(*target.drawn, (PreviewKey{preset, in.camera, in.samples, in.mode, in.march}));

  // The same inputs again: nothing is drawn over the sentinel.
  fill_sentinel(target);
  preview_frame(target, preset, in);
  EXPECT_EQ(sentinels(read_picture(target)), first.pixels.size());

  // Only the name: drawn again, to the same picture.
  Preset renamed = preset;
  renamed.name = "Pop Gradient 2";
  preview_frame(target, renamed, in);
  const Picture again = read_picture(target);
  EXPECT_EQ(sentinels(again), 0u);
  EXPECT_EQ(changed_pixels(again, first), 0u);

  // Only the march.
  fill_sentinel(target);
  in.march = 3;
  preview_frame(target, renamed, in);
  EXPECT_EQ(sentinels(read_picture(target)), 0u);

  // A new size with the same key: a new texture, the blit bind group dropped, a new picture.
  const Blit blit = create_blit(renderer.device, WGPUTextureFormat_RGBA8Unorm);
  bind_blit(blit, renderer.device, target);
  ASSERT_TRUE(target.blit_bind_group);
  const wgpu::BindGroup old_blit_group = target.blit_bind_group;
  bind_blit(blit, renderer.device, target);
  EXPECT_EQ(target.blit_bind_group, old_blit_group);  // kept while the texture stays
  const wgpu::TextureView old_view = target.view;
  in.width = 24;
  preview_frame(target, renamed, in);
  EXPECT_FALSE(target.view == old_view);
  EXPECT_FALSE(target.blit_bind_group);
  EXPECT_EQ(target.width, 24u);
  EXPECT_EQ(target.height, 8u);
  const Picture resized = read_picture(target);
  EXPECT_EQ(differing_pixels(resized, preview_picture(renamed, in)), 0u);
  bind_blit(blit, renderer.device, target);
  EXPECT_TRUE(target.blit_bind_group);
  EXPECT_FALSE(target.blit_bind_group == old_blit_group);

  // Nothing to show yet: bind_blit leaves a new target alone.
  PreviewTarget empty = create_preview_target(renderer.device);
  bind_blit(blit, renderer.device, empty);
  EXPECT_FALSE(empty.blit_bind_group);
}

TEST(Preview, FollowsEachPicturesPipeline) {
  CAELUMIX_REQUIRE_GPU();
  // One target drawing presets of other kinds in turn: each is drawn with the pipeline of its
  // own kinds, whose layout is its own, so the target's bind group must follow the pipeline.
  const Renderer& renderer = shared_renderer();
  PreviewTarget target = create_preview_target(renderer.device);
  const Inputs in;
  for (const char* name : {"Calibration", "Pop Gradient", "Calibration"}) {
    SCOPED_TRACE(name);
    const Preset preset = builtin(name);
    preview_frame(target, preset, in);
    EXPECT_TRUE(target.bound_pipeline == sky_pipeline(renderer, preset));
    EXPECT_EQ(differing_pixels(read_picture(target), preview_picture(preset, in)), 0u);
  }
}

TEST(Preview, FollowsEachPicturesTerrain) {
  CAELUMIX_REQUIRE_GPU();
  // One target drawing two terrains of the same kinds in turn: one pipeline, but a map of each
  // terrain's own, so the target's bind group must follow the map too.
  const Renderer& renderer = shared_renderer();
  PreviewTarget target = create_preview_target(renderer.device);
  Preset other = builtin("Red Canyon");
  other.seed += 1;
  Inputs in;
  in.camera = {45, -20, 90};
  const Picture canyon = preview_picture(builtin("Red Canyon"), in);
  EXPECT_GT(differing_pixels(canyon, preview_picture(other, in)), 0u) << "the two terrains look the same";
  for (const Preset& preset : {builtin("Red Canyon"), other, builtin("Red Canyon")}) {
    SCOPED_TRACE(preset.seed);
    preview_frame(target, preset, in);
    EXPECT_EQ(differing_pixels(read_picture(target), preview_picture(preset, in)), 0u);
  }
}

TEST(Preview, ZeroSizeDrawsOnePixel) {
  CAELUMIX_REQUIRE_GPU();
  PreviewTarget target = create_preview_target(shared_renderer().device);
  Inputs in;
  in.width = 0;
  in.height = 0;
  preview_frame(target, builtin("Calibration"), in);
  EXPECT_EQ(target.width, 1u);
  EXPECT_EQ(target.height, 1u);
  const Picture picture = read_picture(target);
  ASSERT_EQ(picture.pixels.size(), 1u);
  EXPECT_EQ(picture.pixels[0][3], 1.0f);
  // 0 x 0 again is the same 1 x 1 picture: kept.
  fill_sentinel(target);
  preview_frame(target, builtin("Calibration"), in);
  EXPECT_EQ(sentinels(read_picture(target)), 1u);
}

// ---- Clamping ----

TEST(Preview, CameraAndQualitiesAreClamped) {
  CAELUMIX_REQUIRE_GPU();
  const Preset calibration = builtin("Calibration");
  const Preset land = builtin("Archipelago");
  // A clamped input gives the very same parameters, so the very same pixels; yaw 370 turns by
  // a rounded angle, so its picture is the same to the half float.
  enum class Expect { identical, near, different };
  struct Case {
    const char* name;
    const Preset& preset;
    Inputs a, b;
    Expect expect;
  };
  auto camera = [](float yaw, float pitch, float fov) {
    Inputs in;
    in.camera = {yaw, pitch, fov};
    return in;
  };
  auto quality = [](uint32_t samples, uint32_t march) {
    Inputs in;
    in.camera = {0, -10, 90};  // the ground in the lower part of the picture
    in.samples = samples;
    in.march = march;
    return in;
  };
  const Case cases[] = {
      {"fov 5 as 10", calibration, camera(20, 10, 5), camera(20, 10, 10), Expect::identical},
      {"fov 10 and 14 differ", calibration, camera(20, 10, 10), camera(20, 10, 14), Expect::different},
      {"fov 175 as 170", calibration, camera(20, 10, 175), camera(20, 10, 170), Expect::identical},
      {"pitch 95 as 89", calibration, camera(20, 95, 90), camera(20, 89, 90), Expect::identical},
      {"pitch -95 as -89", calibration, camera(20, -95, 90), camera(20, -89, 90), Expect::identical},
      {"pitch 89 and 80 differ", calibration, camera(20, 89, 90), camera(20, 80, 90), Expect::different},
      {"yaw 370 as 10", calibration, camera(370, 10, 90), camera(10, 10, 90), Expect::near},
      {"yaw 10 and 20 differ", calibration, camera(10, 10, 90), camera(20, 10, 90), Expect::different},
      {"samples 0 as 1", calibration, quality(0, 1), quality(1, 1), Expect::identical},
      {"samples 1 and 2 differ", calibration, quality(1, 1), quality(2, 1), Expect::different},
      {"march 0 as 1", land, quality(1, 0), quality(1, 1), Expect::identical},
      {"march 200 as 64", land, quality(1, 200), quality(1, 64), Expect::identical},
      {"march 1 and 64 differ", land, quality(1, 1), quality(1, 64), Expect::different},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture a = preview_picture(c.preset, c.a);
    const Picture b = preview_picture(c.preset, c.b);
    switch (c.expect) {
      case Expect::identical: EXPECT_EQ(changed_pixels(a, b), 0u); break;
      case Expect::near: EXPECT_EQ(differing_pixels(a, b), 0u); break;
      case Expect::different: EXPECT_GT(differing_pixels(a, b), 0u); break;
    }
  }
}

// ---- The blit ----

// The sRGB encoding of a linear value to a byte, as the standard defines it.
uint8_t srgb_byte(float linear) {
  const double v = std::clamp(static_cast<double>(linear), 0.0, 1.0);
  const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(e * 255));
}

// Draws the target's picture with a blit made for `format` into a new texture of that format
// and of the picture's size, with no GPU error on the way, and reads back its RGBA bytes.
std::vector<uint8_t> blit_picture(PreviewTarget& target, WGPUTextureFormat format) {
  const GpuContext& gpu = shared_gpu();
  const uint32_t w = target.width, h = target.height;
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(w, 4);
  const wgpu::Buffer readback = wgpu::create_buffer(gpu.device, "screen readback", uint64_t{row_bytes} * h,
                                                    WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  const GpuResult<bool> checked = check_gpu_errors(gpu, [&] {
    const Blit blit = create_blit(gpu.device, format);
    target.blit_bind_group.reset();  // made for this blit
    bind_blit(blit, gpu.device, target);
    const wgpu::Texture screen = wgpu::create_texture_2d(
        gpu.device, "screen", w, h, format, WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc);
    const wgpu::TextureView view = wgpu::create_view(screen, "");
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
    WGPURenderPassColorAttachment attachment{};
    attachment.view = view.get();
    attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    attachment.loadOp = WGPULoadOp_Clear;
    attachment.storeOp = WGPUStoreOp_Store;
    attachment.clearValue = {0.3, 0.3, 0.3, 0.3};  // shows wherever the blit did not draw
    WGPURenderPassDescriptor desc{};
    desc.label = wgpu::str("screen");
    desc.colorAttachmentCount = 1;
    desc.colorAttachments = &attachment;
    const auto pass = wgpu::RenderPassEncoder::adopt(wgpuCommandEncoderBeginRenderPass(encoder.get(), &desc));
    wgpuRenderPassEncoderSetPipeline(pass.get(), blit.pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, target.blit_bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
    wgpu::copy_texture_to_buffer(encoder, screen, readback, w, h, row_bytes);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
  });
  EXPECT_TRUE(checked.ok()) << checked.error();
  std::vector<uint8_t> bytes;
  if (const auto* data = static_cast<const uint8_t*>(map_and_wait(readback, size_t{row_bytes} * h))) {
    for (uint32_t y = 0; y < h; ++y) bytes.insert(bytes.end(), data + y * row_bytes, data + y * row_bytes + w * 4);
    wgpuBufferUnmap(readback.get());
  }
  return bytes;
}

TEST(Blit, OnlyTheSrgbFormatsEncodeOnWrite) {
  EXPECT_TRUE(is_srgb_format(WGPUTextureFormat_RGBA8UnormSrgb));
  EXPECT_TRUE(is_srgb_format(WGPUTextureFormat_BGRA8UnormSrgb));
  EXPECT_FALSE(is_srgb_format(WGPUTextureFormat_RGBA8Unorm));
  EXPECT_FALSE(is_srgb_format(WGPUTextureFormat_BGRA8Unorm));
  EXPECT_FALSE(is_srgb_format(WGPUTextureFormat_RGBA16Float));
}

TEST(Blit, KnownLinearValuesReachTheTargetSrgbEncoded) {
  CAELUMIX_REQUIRE_GPU();
  // One value a pixel, each a half float exactly, in every channel but alpha.
  struct Value {
    float linear;
    uint8_t byte;  // the sRGB encoding, worked by hand from its definition
  };
  const Value values[] = {{0.0f, 0},       {0x1p-9f, 6},  {0.0625f, 71}, {0.125f, 99},  {0.25f, 137},
                          {0.5f, 188},     {0.75f, 225},  {1.0f, 255},   {4.0f, 255},   {65504.0f, 255},
                          {-1.0f, 0},      {0.03125f, 49}};
  const uint32_t w = std::size(values), h = 2;
  for (const Value& v : values) EXPECT_EQ(srgb_byte(v.linear), v.byte) << v.linear;

  PreviewTarget target = create_preview_target(shared_renderer().device);
  Inputs in;
  in.width = w;
  in.height = h;
  preview_frame(target, builtin("Calibration"), in);  // makes the texture
  std::vector<Rgba> pixels;
  for (uint32_t y = 0; y < h; ++y)
    for (const Value& v : values) pixels.push_back({v.linear, v.linear, v.linear, 0.25f});
  fill_picture(target, pixels);

  for (const WGPUTextureFormat format : {WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb}) {
    const bool hardware = format == WGPUTextureFormat_RGBA8UnormSrgb;
    SCOPED_TRACE(hardware ? "sRGB target" : "plain target");
    // The shader's encoding is the standard's to the byte; the hardware's rounds its own way
    // (llvmpipe stores 0.5 as 187).
    const int slack = hardware ? 1 : 0;
    const std::vector<uint8_t> bytes = blit_picture(target, format);
    ASSERT_EQ(bytes.size(), size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* px = &bytes[(size_t{y} * w + x) * 4];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], values[x].byte, slack) << values[x].linear;
        EXPECT_EQ(px[3], 255) << "alpha is always 1";
      }
    }
    // Encoded twice, 0.5 would show as 222: the sRGB target gets no encoding from the shader.
    EXPECT_NEAR(bytes[5 * 4], 188, slack);
  }
}

TEST(Blit, ShowsThePreviewUprightAndEncoded) {
  CAELUMIX_REQUIRE_GPU();
  Inputs in;
  in.mode = PreviewMode::strip_view;
  in.width = 48;
  in.height = 8;
  PreviewTarget target = create_preview_target(shared_renderer().device);
  preview_frame(target, builtin("Calibration"), in);
  const Picture linear = read_picture(target);
  const std::vector<uint8_t> bytes = blit_picture(target, WGPUTextureFormat_RGBA8Unorm);
  ASSERT_EQ(bytes.size(), size_t{in.width} * in.height * 4);
  size_t off = 0;
  for (uint32_t y = 0; y < in.height; ++y) {
    for (uint32_t x = 0; x < in.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int want = srgb_byte(linear.at(x, y)[c]);
        off += std::abs(bytes[(size_t{y} * in.width + x) * 4 + c] - want) > 1;
      }
    }
  }
  EXPECT_EQ(off, 0u);
}

}  // namespace
}  // namespace caelumix
