#include "sky_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "gpu_fixture.h"
#include "hdr.h"
#include "renderer_fixture.h"
#include "shaders.h"

namespace caelumix::test {

namespace {

struct SkyPipelines {
  wgpu::ComputePipeline render;
  wgpu::ComputePipeline probe;
  wgpu::Buffer heights;
  SkyBuildTimes times;
  std::string error;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const SkyPipelines& pipelines() {
  // Made once and never destroyed, like the shared device (see gpu_fixture.cpp). The sky module
  // and render_main come from the process's Renderer, so they compile once for both.
  static const SkyPipelines* made = [] {
    auto* p = new SkyPipelines;
    const GpuContext& gpu = shared_gpu();
    auto t0 = std::chrono::steady_clock::now();
    const Renderer& renderer = shared_renderer();
    p->times.renderer = seconds_since(t0);
    p->render = renderer.render_pipeline;
    p->heights = renderer.heights;
    auto checked = check_gpu_errors(gpu, [&] {
      t0 = std::chrono::steady_clock::now();
      p->probe =
          wgpu::create_compute_pipeline(gpu.device, "probe_main", renderer.sky, "probe_main");
      p->times.probe_pipeline = seconds_since(t0);
    });
    if (!checked.ok()) p->error = checked.error();
    return p;
  }();
  return *made;
}

bool ready() {
  if (!have_gpu()) return false;
  const SkyPipelines& p = pipelines();
  if (!p.error.empty()) ADD_FAILURE() << "sky.wgsl: " << p.error;
  return p.error.empty();
}

wgpu::Buffer layers_buffer(const GpuContext& gpu, const SkyInput& input) {
  std::vector<GpuLayer> records(LAYER_RECORDS);
  for (size_t i = 0; i < input.layers.size() && i < LAYER_RECORDS; ++i)
    records[i] = input.layers[i];
  return wgpu::create_buffer_with_data(gpu.device, "layers", WGPUBufferUsage_Storage,
                                       records.data(), records.size() * sizeof(GpuLayer));
}

wgpu::Buffer palette_buffer(const GpuContext& gpu, const SkyInput& input) {
  std::vector<Vec4f> entries = input.palette;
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

FacePixels render(const SkyInput& input, GpuParams params, uint32_t width, uint32_t height) {
  if (!ready()) return {};
  const GpuContext& gpu = shared_gpu();
  const SkyPipelines& p = pipelines();
  params.info.z = width;
  params.info.w = height;
  const uint32_t rows = params.extra.z < height ? height - params.extra.z : 0;
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(width, 8);
  const size_t size = size_t(row_bytes) * height;
  wgpu::Buffer readback;
  auto recorded = check_gpu_errors(gpu, [&] {
    auto texture =
        wgpu::create_texture_2d(gpu.device, "face", width, height, WGPUTextureFormat_RGBA16Float,
                                WGPUTextureUsage_StorageBinding | WGPUTextureUsage_CopySrc);
    auto view = wgpu::create_view(texture, "face");
    auto params_buffer = wgpu::create_buffer_with_data(
        gpu.device, "params", WGPUBufferUsage_Uniform, &params, sizeof params);
    auto layers = layers_buffer(gpu, input);
    auto palette = palette_buffer(gpu, input);
    readback = wgpu::create_buffer(gpu.device, "face readback", size,
                                   WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    auto group = wgpu::create_bind_group(
        gpu.device, "face", wgpu::bind_group_layout(p.render, 0),
        {wgpu::bind(0, params_buffer), wgpu::bind(1, layers), wgpu::bind(2, view),
         wgpu::bind(5, p.heights), wgpu::bind(9, palette)});
    auto encoder = wgpu::create_command_encoder(gpu.device, "sky test");
    if (rows > 0) dispatch(encoder, p.render, group, (width + 7) / 8, (rows + 7) / 8);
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
      std::memcpy(h, bytes + size_t(y) * row_bytes + size_t(x) * 8, sizeof h);
      pixels[size_t(y) * width + x] = {f32_from_half(h[0]), f32_from_half(h[1]),
                                       f32_from_half(h[2])};
    }
  }
  wgpuBufferUnmap(readback.get());
  return pixels;
}

}  // namespace

GpuParams plain_params() {
  GpuParams params;
  params.turn0 = {1, 0, 0, 0};
  params.turn1 = {0, 1, 0, 0};
  params.turn2 = {0, 0, 1, 0};
  params.extra = {1, 2, 0, 0};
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

const SkyBuildTimes& sky_build_times() { return pipelines().times; }

FacePixels render_sky_face(const SkyInput& input, uint32_t face, uint32_t side, uint32_t samples,
                           uint32_t first_row) {
  GpuParams params = input.params;
  params.view = {0, 0, 2.0f / side, 0};
  params.info.y = face;
  params.extra.x = samples;
  params.extra.y = 2;
  params.extra.z = first_row;
  return render(input, params, side, side);
}

std::array<FacePixels, 6> render_sky_faces(const SkyInput& input, uint32_t side, uint32_t samples) {
  std::array<FacePixels, 6> faces;
  for (uint32_t f = 0; f < 6; ++f) faces[f] = render_sky_face(input, f, side, samples);
  return faces;
}

FacePixels render_sky_picture(const SkyInput& input, uint32_t width, uint32_t height) {
  return render(input, input.params, width, height);
}

std::vector<std::array<float, 3>> probe_sky(const SkyInput& input,
                                            const std::vector<std::array<float, 3>>& directions) {
  if (!ready() || directions.empty()) return {};
  const GpuContext& gpu = shared_gpu();
  const SkyPipelines& p = pipelines();
  std::vector<Vec4f> in;
  for (const auto& d : directions) in.push_back({d[0], d[1], d[2], 0});
  const size_t size = in.size() * sizeof(Vec4f);
  wgpu::Buffer readback;
  auto recorded = check_gpu_errors(gpu, [&] {
    auto params_buffer = wgpu::create_buffer_with_data(
        gpu.device, "params", WGPUBufferUsage_Uniform, &input.params, sizeof input.params);
    auto layers = layers_buffer(gpu, input);
    auto probe_in = wgpu::create_buffer_with_data(gpu.device, "probe in", WGPUBufferUsage_Storage,
                                                  in.data(), size);
    auto probe_out = wgpu::create_buffer(gpu.device, "probe out", size,
                                         WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
    readback = wgpu::create_buffer(gpu.device, "probe readback", size,
                                   WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    auto group = wgpu::create_bind_group(
        gpu.device, "probe", wgpu::bind_group_layout(p.probe, 0),
        {wgpu::bind(0, params_buffer), wgpu::bind(1, layers), wgpu::bind(3, probe_in),
         wgpu::bind(4, probe_out), wgpu::bind(5, p.heights)});
    auto encoder = wgpu::create_command_encoder(gpu.device, "probe");
    dispatch(encoder, p.probe, group, static_cast<uint32_t>((in.size() + 63) / 64), 1);
    wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), probe_out.get(), 0, readback.get(), 0,
                                         size);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, "probe"));
  });
  if (!recorded.ok()) {
    ADD_FAILURE() << "probe_main: " << recorded.error();
    return {};
  }
  const auto* out = static_cast<const Vec4f*>(map_and_wait(readback, size));
  if (!out) return {};
  std::vector<std::array<float, 3>> colours;
  for (size_t i = 0; i < in.size(); ++i) colours.push_back({out[i].x, out[i].y, out[i].z});
  wgpuBufferUnmap(readback.get());
  return colours;
}

}  // namespace caelumix::test
