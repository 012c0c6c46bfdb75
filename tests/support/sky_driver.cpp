/*
 * Runs the sky shader on records given by a test and reads the picture back as floats. The public
 * calls fill in the parameters of one or more passes; render_passes uploads the records, draws the
 * passes into one texture, copies it to a mappable buffer and converts the half floats. The
 * device, pipeline and empty terrain heights are shared by the process, while the textures and the
 * other buffers are made anew for each picture. An empty list stands for no GPU or a GPU error.
 */
#include "tests/support/sky_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/gpu_fixture.h"
#include "core/export/half.h"
#include "tests/support/renderer_fixture.h"

namespace caelumix::test {

namespace {

struct SkyPipelines {
  wgpu::ComputePipeline render;
  wgpu::Buffer heights;
};

const SkyPipelines& pipelines() {
  // Made once and never destroyed, like the shared device (see gpu_fixture.cpp). The sky module
  // and render_main come from the process's Renderer, so they compile once for both.
  static const SkyPipelines* made = [] {
    auto* p = new SkyPipelines;
    const Renderer& renderer = shared_renderer();
    p->render = sky_pipeline(renderer, ALL_KINDS);  // the full shader: the tests give it any records
    p->heights = renderer.no_terrain->heights;  // the records given here draw no terrain
    return p;
  }();
  return *made;
}

// have_gpu() comes first: pipelines() builds the shared renderer, which needs a device.
bool ready() { return have_gpu() && pipelines().render; }

wgpu::Buffer layers_buffer(const GpuContext& gpu, const SkyInput& input) {
  // The buffer has LAYER_RECORDS entries whatever the scene holds: unused ones stay
  // value-initialised, and layers past the end are left out.
  std::vector<GpuLayer> records(LAYER_RECORDS);
  for (size_t i = 0; i < input.layers.size() && i < LAYER_RECORDS; ++i)
    records[i] = input.layers[i];
  return wgpu::create_buffer_with_data(gpu.device, "layers", WGPUBufferUsage_Storage,
                                       records.data(), records.size() * sizeof(GpuLayer));
}

wgpu::Buffer palette_buffer(const GpuContext& gpu, const SkyInput& input) {
  std::vector<Vec4f> entries = input.palette;
  // One zero entry stands in for an empty palette, so the binding has a buffer of nonzero size.
  if (entries.empty()) entries.push_back({});
  return wgpu::create_buffer_with_data(gpu.device, "palette", WGPUBufferUsage_Storage,
                                       entries.data(), entries.size() * sizeof(Vec4f));
}

void dispatch(const wgpu::CommandEncoder& encoder, const wgpu::ComputePipeline& pipeline,
              const wgpu::BindGroup& group, uint32_t x, uint32_t y) {
  auto pass = wgpu::begin_compute_pass(encoder, "sky test");
  wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
  wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
  wgpuComputePassEncoderDispatchWorkgroups(pass.get(), x, y, 1);
  wgpuComputePassEncoderEnd(pass.get());
}

// Draws one pass per entry of `passes` into one width x height texture, each pass over the rows
// from its extra.z up to its info.w, and reads the texture back.
FacePixels render_passes(const SkyInput& input, const std::vector<GpuParams>& passes,
                         uint32_t width, uint32_t height) {
  if (!ready()) return {};
  const GpuContext& gpu = shared_gpu();
  const SkyPipelines& p = pipelines();
  // A pixel is four half floats, 8 bytes. WebGPU wants the rows of a texture-to-buffer copy at
  // multiples of 256 bytes, so the buffer's rows can be longer than the picture's.
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(width, 8);
  const size_t size = size_t(row_bytes) * height;
  // Declared outside the lambda because it is mapped after the recorded work has been submitted.
  wgpu::Buffer readback;
  auto recorded = check_gpu_errors(gpu, [&] {
    auto texture =
        wgpu::create_texture_2d(gpu.device, "face", width, height, WGPUTextureFormat_RGBA16Float,
                                WGPUTextureUsage_StorageBinding | WGPUTextureUsage_CopySrc);
    auto view = wgpu::create_view(texture, "face");
    auto layers = layers_buffer(gpu, input);
    auto palette = palette_buffer(gpu, input);
    readback = wgpu::create_buffer(gpu.device, "face readback", size,
                                   WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    auto encoder = wgpu::create_command_encoder(gpu.device, "sky test");
    for (const GpuParams& params : passes) {
      // Both values are unsigned, so the comparison keeps a first row at or past the end from
      // wrapping round to a huge count; such a pass draws nothing.
      const uint32_t rows = params.extra.z < params.info.w ? params.info.w - params.extra.z : 0;
      auto params_buffer = wgpu::create_buffer_with_data(
          gpu.device, "params", WGPUBufferUsage_Uniform, &params, sizeof params);
      auto group = wgpu::create_bind_group(
          gpu.device, "face", wgpu::bind_group_layout(p.render, 0),
          {wgpu::bind(0, params_buffer), wgpu::bind(1, layers), wgpu::bind(2, view),
           wgpu::bind(5, p.heights), wgpu::bind(9, palette)});
      // Group counts round up in eights: 20 pixels take 3 groups, and a single row still takes
      // one.
      if (rows > 0) dispatch(encoder, p.render, group, (params.info.z + 7) / 8, (rows + 7) / 8);
    }
    wgpu::copy_texture_to_buffer(encoder, texture, readback, width, height, row_bytes);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, "sky test"));
  });
  if (!recorded.ok()) {
    ADD_FAILURE() << "render_main: " << recorded.error();
    return {};
  }
  const auto* bytes = static_cast<const uint8_t*>(map_and_wait(readback, size));
  if (!bytes) return {};
  FacePixels pixels(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint16_t h[4];
      // The offset steps by row_bytes, not width * 8, to skip the padding at the end of each row.
      // The fourth half, alpha, is read but dropped.
      std::memcpy(h, bytes + size_t(y) * row_bytes + size_t(x) * 8, sizeof h);
      pixels[size_t(y) * width + x] = {f32_from_half(h[0]), f32_from_half(h[1]),
                                       f32_from_half(h[2])};
    }
  }
  wgpuBufferUnmap(readback.get());
  return pixels;
}

// `params` is a copy, so setting the size leaves the caller's input as it was. info.w is the row
// where the pass ends, which for a single pass is the picture's height.
FacePixels render(const SkyInput& input, GpuParams params, uint32_t width, uint32_t height) {
  params.info.z = width;
  params.info.w = height;
  return render_passes(input, {params}, width, height);
}

}  // namespace

GpuParams plain_params() {
  GpuParams params;
  params.turn0 = {1, 0, 0, 0};
  params.turn1 = {0, 1, 0, 0};
  params.turn2 = {0, 0, 1, 0};
  params.extra = {1, 2, 0, 0};
  // A unit vector 35 degrees above the xz plane: y is sin 35 = 0.5736, and x is half of cos 35 =
  // 0.8192.
  params.sun_dir = {0.40957603f, 0.57357645f, 0.7094065f, 1};
  params.sun_light = {1, 1, 1, 0};
  params.ground = {0, 1, 30, 2048};
  params.basin = {1, 0, 0, 0};
  params.lava = {0, 0, 0, 1};
  params.march = {1, 3000, 192, 0};
  return params;
}

SkyInput sky_input(std::vector<GpuLayer> layers) {
  SkyInput input;
  input.params = plain_params();
  input.params.info.x = static_cast<uint32_t>(layers.size());
  input.layers = std::move(layers);
  return input;
}

FacePixels render_sky_face(const SkyInput& input, uint32_t face, uint32_t side, uint32_t samples,
                           uint32_t first_row) {
  GpuParams params = input.params;
  // The step of one pixel when `side` pixels span 2 units: a side of 4 gives 0.5.
  params.view = {0, 0, 2.0f / side, 0};
  params.info.y = face;
  params.extra.x = samples;
  params.extra.y = 2;
  params.extra.z = first_row;
  return render(input, params, side, side);
}

std::array<FacePixels, 6> render_sky_faces(const SkyInput& input, uint32_t side, uint32_t samples) {
  std::array<FacePixels, 6> faces;
  // Each face is its own submission and readback; one that fails leaves an empty list in its
  // place.
  for (uint32_t f = 0; f < 6; ++f) faces[f] = render_sky_face(input, f, side, samples);
  return faces;
}

FacePixels render_sky_picture(const SkyInput& input, uint32_t width, uint32_t height) {
  return render(input, input.params, width, height);
}

std::vector<std::array<float, 3>> probe_sky(const SkyInput& input,
                                            const std::vector<std::array<float, 3>>& directions) {
  if (directions.empty()) return {};
  // Row i of a one-pixel-wide camera picture whose right and up are zero looks exactly along
  // directions[i]; each row is its own pass. The picture's height is a power of two so that
  // llvmpipe reuses the program it built for square power-of-two faces.
  const uint32_t n = static_cast<uint32_t>(directions.size());
  // Five directions give a height of 8; the three spare rows are drawn by no pass and are cut off
  // below.
  uint32_t height = 1;
  while (height < n) height *= 2;
  std::vector<GpuParams> passes;
  for (uint32_t i = 0; i < n; ++i) {
    GpuParams params = input.params;
    params.forward = {directions[i][0], directions[i][1], directions[i][2], 0};
    params.right = {};
    params.up = {};
    params.view = {1, 1, 0, 0};
    params.info.z = 1;
    // Here info.w is the end of this pass's band, not the picture's height. With extra.z = i the
    // band is row i alone: for i = 2 it runs from row 2 up to row 3, so later passes leave earlier
    // rows as they are.
    params.info.w = i + 1;
    params.extra.x = 1;
    params.extra.y = 0;
    params.extra.z = i;
    passes.push_back(params);
  }
  FacePixels rows = render_passes(input, passes, 1, height);
  // render_passes returns an empty list on failure; resizing that to n would pass off black as
  // measured colours.
  if (rows.size() < n) return {};
  rows.resize(n);
  return rows;
}

}  // namespace caelumix::test
