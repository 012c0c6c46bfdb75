// Sky pipelines built for the kinds a picture uses: each draws its presets exactly as the full
// shader does, and the renderer builds one a set of kinds and keeps it.
//
// Every new set of kinds compiles a pipeline of its own (seconds on llvmpipe with a cold shader
// cache), so the presets are few and chosen to cover all fifteen kinds between them.
#include "core/sky/renderer.h"
#include "core/sky/pack.h"
#include "core/preset/preset.h"
#include "core/preset/presets.h"
#include "tests/support/renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::shared_gpu;
using test::shared_renderer;
using test::wait_for_face;
using Status = FacePoll::Status;

Preset builtin(const std::string& name) {
  for (const Preset& p : builtin_presets())
    if (p.name == name) return p;
  ADD_FAILURE() << "no built-in preset " << name;
  return default_preset();
}

// Archipelago with its terrain hidden: water that mirrors only the sky, and a hidden record of
// a kind the pipeline does not draw.
Preset without_terrain(Preset p) {
  for (Layer& layer : p.layers)
    if (layer.kind() == LayerKind::terrain) layer.hidden = true;
  p.name += " without its terrain";
  return p;
}

TEST(KindPipelines, DrawEveryPixelAsTheFullShader) {
  CAELUMIX_REQUIRE_GPU();
  const Renderer& renderer = shared_renderer();
  const Preset presets[] = {
      builtin("Calibration"),                      // calibration
      builtin("Softbox Studio"),                   // gradient, light, band, noise
      builtin("Ember Dusk"),                       // sun, clouds, terrain, lava, haze
      builtin("Archipelago"),                      // water mirroring the terrain
      builtin("Ring Shadow"),                      // stars, galaxy, planet
      builtin("Pixel Nebula"),                     // nebula, with crunch
      without_terrain(builtin("Archipelago")),     // hidden layers
  };
  KindSet covered = 0;
  constexpr uint32_t SIDE = 16, SAMPLES = 2, MARCH = 2;
  const uint32_t rows = band_rows(SIDE, SAMPLES, MARCH);
  for (const Preset& preset : presets) {
    covered |= kinds_used(preset);
    for (uint32_t face = 0; face < 6; ++face) {
      SCOPED_TRACE(preset.name + ", face " + std::to_string(face));
      const FacePoll own = wait_for_face(render_face(renderer, preset, face, SIDE, SAMPLES, MARCH), shared_gpu());
      const FacePoll full = wait_for_face(
          render_face_in_bands(renderer, preset, face, SIDE, SAMPLES, MARCH, rows, ALL_KINDS), shared_gpu());
      ASSERT_EQ(own.status, Status::ready) << own.message;
      ASSERT_EQ(full.status, Status::ready) << full.message;
      ASSERT_EQ(own.pixels.size(), size_t{SIDE} * SIDE);
      size_t differ = 0;
      for (size_t i = 0; i < own.pixels.size(); ++i) differ += own.pixels[i] != full.pixels[i];
      EXPECT_EQ(differ, 0u);
    }
  }
  EXPECT_EQ(covered, ALL_KINDS) << "the presets leave kinds untested";
  EXPECT_TRUE(presets[5].crunch.has_value());
  EXPECT_EQ(kinds_used(presets[6]) & kind_bit(8), 0u) << "the terrain is not hidden";
}

// A sky that writes its kinds_mask where the test can read it.
constexpr std::string_view MASK_SKY = R"(
override kinds_mask: u32 = 0xfffeu;
@group(0) @binding(0) var<storage, read_write> out: array<u32>;
@compute @workgroup_size(1)
fn render_main() { out[0] = kinds_mask; }
)";

// The mask that `pipeline` was built with, as its shader sees it.
uint32_t mask_of(const wgpu::ComputePipeline& pipeline) {
  const GpuContext& gpu = shared_gpu();
  const wgpu::Buffer out = wgpu::create_buffer(gpu.device, "mask", 4, WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
  const wgpu::Buffer staging =
      wgpu::create_buffer(gpu.device, "mask staging", 4, WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  const wgpu::BindGroup group =
      wgpu::create_bind_group(gpu.device, "mask", wgpu::bind_group_layout(pipeline, 0), {wgpu::bind(0, out)});
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
  {
    const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "");
    wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
    wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
    wgpuComputePassEncoderDispatchWorkgroups(pass.get(), 1, 1, 1);
    wgpuComputePassEncoderEnd(pass.get());
  }
  wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), out.get(), 0, staging.get(), 0, 4);
  wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
  uint32_t mask = 0;
  if (const void* data = test::map_and_wait(staging, 4)) {
    std::memcpy(&mask, data, 4);
    wgpuBufferUnmap(staging.get());
  }
  return mask;
}

TEST(KindPipelines, OneBuiltForEachSetOfKindsAndKept) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const auto renderer = create_renderer(gpu.device, gpu.queue, MASK_SKY);
  EXPECT_TRUE(renderer->sky_pipelines.empty()) << "a sky pipeline was built before any picture asked";

  const KindSet lights = kind_bit(1) | kind_bit(3);  // gradient and light
  EXPECT_FALSE(sky_pipeline_built(*renderer, lights));
  const wgpu::ComputePipeline first = sky_pipeline(*renderer, lights);
  EXPECT_TRUE(sky_pipeline_built(*renderer, lights));
  EXPECT_TRUE(sky_pipeline(*renderer, lights) == first) << "the same set was built again";
  EXPECT_EQ(renderer->sky_pipelines.size(), 1u);

  Preset p = default_preset();
  p.layers = {new_layer(GradientParams{}), new_layer(LightParams{})};
  EXPECT_TRUE(sky_pipeline(*renderer, p) == first) << "a preset of those kinds has a pipeline of its own";

  const KindSet space = kind_bit(12) | kind_bit(15);  // stars and planet
  EXPECT_FALSE(sky_pipeline_built(*renderer, space));
  const wgpu::ComputePipeline second = sky_pipeline(*renderer, space);
  EXPECT_FALSE(second == first);
  EXPECT_TRUE(sky_pipeline_built(*renderer, space));
  EXPECT_EQ(renderer->sky_pipelines.size(), 2u);

  // Each is built with its own set as the shader's mask.
  EXPECT_EQ(mask_of(first), lights);
  EXPECT_EQ(mask_of(second), space);
  EXPECT_EQ(mask_of(sky_pipeline(*renderer, ALL_KINDS)), 0xfffeu);
}

}  // namespace
}  // namespace caelumix
