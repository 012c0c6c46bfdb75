// The preview picture and its display pass. The picture is drawn into the caller's encoder
// (the sky worker's) and only when something that shows in it changed, so an unchanged scene
// costs the GPU nothing.
#include "core/sky/preview.h"
#include "core/sky/pack.h"
#include "core/sky/renderer.h"
#include "core/sky/shaders.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace caelumix {
namespace {

constexpr uint32_t PALETTE_ENTRIES = 256;  // the most a crunch palette holds

// The key's fields compared in place, so that a call for the picture it has copies no preset.
bool same_key(const PreviewKey& key, const Preset& preset, const PreviewCamera& camera, uint32_t samples,
              PreviewMode mode, uint32_t march) {
  return std::tie(key.camera, key.samples, key.mode, key.march, key.preset) ==
         std::tie(camera, samples, mode, march, preset);
}

bool holds(const std::optional<PreviewKey>& drawn, const Preset& preset, const PreviewCamera& camera,
           uint32_t samples, PreviewMode mode, uint32_t march) {
  return drawn && same_key(*drawn, preset, camera, samples, mode, march);
}

// Copyable, so that a picture drawn on one device can be read back and shown on another.
wgpu::Texture create_picture_texture(const Renderer& renderer, uint32_t width, uint32_t height) {
  return wgpu::create_texture_2d(
      renderer.device, "preview", width, height, WGPUTextureFormat_RGBA16Float,
      WGPUTextureUsage_TextureBinding | WGPUTextureUsage_StorageBinding | WGPUTextureUsage_CopySrc);
}

void remake_texture(const Renderer& renderer, PreviewTarget& target, uint32_t width, uint32_t height) {
  target.texture = create_picture_texture(renderer, width, height);
  target.view = wgpu::create_view(target.texture, "");
  target.bind_group.reset();       // it binds the old texture
  target.blit_bind_group.reset();  // it shows the old texture
  target.drawn.reset();
  target.width = width;
  target.height = height;
}

// Each sky pipeline's automatic layout is its own, so the bind group is made again whenever
// the picture's pipeline is another than the one it was made for, or its terrain another map.
void bind_pipeline(const Renderer& renderer, PreviewTarget& target, const wgpu::ComputePipeline& pipeline,
                   const std::shared_ptr<const TerrainMap>& terrain) {
  if (target.bind_group && target.bound_pipeline == pipeline && target.bound_terrain == terrain) return;
  target.bind_group = wgpu::create_bind_group(
      renderer.device, "preview", wgpu::bind_group_layout(pipeline, 0),
      {wgpu::bind(0, target.params), wgpu::bind(1, target.layers), wgpu::bind(2, target.view),
       wgpu::bind(5, terrain->heights), wgpu::bind(9, target.palette)});
  target.bound_pipeline = pipeline;
  target.bound_terrain = terrain;
}

template <typename T>
void write(const Renderer& renderer, const wgpu::Buffer& buffer, const T* data, size_t count) {
  wgpuQueueWriteBuffer(renderer.queue.get(), buffer.get(), 0, data, count * sizeof(T));
}

Vec4f cross(const Vec4f& a, const Vec4f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

}  // namespace

PreviewTarget create_preview_target(const wgpu::Device& device) {
  PreviewTarget target;
  target.params = wgpu::create_buffer(device, "preview params", sizeof(GpuParams),
                                      WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
  target.layers = wgpu::create_buffer(device, "preview layers", sizeof(GpuLayer) * LAYER_RECORDS,
                                      WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst);
  target.palette = wgpu::create_buffer(device, "preview palette", sizeof(Vec4f) * PALETTE_ENTRIES,
                                       WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst);
  return target;
}

GpuParams preview_params(const GpuParams& base, const PreviewCamera& camera, PreviewMode mode, uint32_t width,
                         uint32_t height, uint32_t samples, uint32_t march) {
  const float t = std::tan(std::clamp(camera.fov, 10.0f, 170.0f) * RADIANS * 0.5f);
  const float p = std::clamp(camera.pitch, -89.0f, 89.0f) * RADIANS;
  const float y = camera.yaw * RADIANS;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);

  GpuParams params = base;
  params.forward = {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p), 0};
  // (0, 1, 0) x forward, normalised; pitch stops short of the pole, the floor guards all the same.
  const Vec4f right{std::cos(y) * std::cos(p), 0, -std::sin(y) * std::cos(p), 0};
  const float length = std::max(std::sqrt(right.x * right.x + right.z * right.z), 1e-12f);
  params.right = {right.x / length, 0, right.z / length, 0};
  params.up = cross(params.forward, params.right);
  // A pixel's size in radians: six faces of 2 units across the strip, else the camera's.
  const float pixel = mode == PreviewMode::strip_view ? 12.0f / w : 2.0f * t / h;
  params.view = {t, w / h, pixel, 0};
  params.info = {base.info.x, 0, width, height};
  params.extra = {std::max(samples, 1u), static_cast<uint32_t>(mode), 0, base.extra.w};
  params.march = march_record(march);
  return params;
}

namespace {

// Work of one picture: pixels x samples^2 x march, as the shader does it.
uint64_t picture_work(uint32_t w, uint32_t h, uint32_t samples, uint32_t march) {
  const uint64_t s = std::max(samples, 1u);
  const uint64_t m = clamp_march(march);
  return uint64_t{w} * h * s * s * m;
}

PreviewBuild start_build(const Renderer& renderer, PreviewKey key, uint32_t w, uint32_t h, const PreviewPacing& pacing,
                         std::shared_ptr<const TerrainMap> terrain) {
  const wgpu::Device& device = renderer.device;
  PreviewBuild build;
  build.width = w;
  build.height = h;
  build.texture = create_picture_texture(renderer, w, h);
  build.view = wgpu::create_view(build.texture, "");
  build.params = wgpu::create_buffer(device, "preview params", sizeof(GpuParams),
                                     WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
  const PackedLayers layers = pack(key.preset);
  const PackedPalette palette = pack_palette(key.preset);
  build.layers = wgpu::create_buffer_with_data(device, "preview layers", WGPUBufferUsage_Storage,
                                               layers.records.data(), sizeof(layers.records));
  build.palette = wgpu::create_buffer_with_data(
      device, "preview palette", WGPUBufferUsage_Storage, palette.entries.data(),
      std::min<size_t>(palette.entries.size(), PALETTE_ENTRIES) * sizeof(Vec4f));
  build.pipeline = sky_pipeline(renderer, key.preset);
  build.terrain = std::move(terrain);
  build.bind_group = wgpu::create_bind_group(
      device, "preview", wgpu::bind_group_layout(build.pipeline, 0),
      {wgpu::bind(0, build.params), wgpu::bind(1, build.layers), wgpu::bind(2, build.view),
       wgpu::bind(5, build.terrain->heights), wgpu::bind(9, build.palette)});
  build.base = preview_params(pack_params(key.preset, layers.count), key.camera, key.mode, w, h, key.samples,
                              key.march);
  // Rows whose work fits a band, in whole workgroups of 8.
  const uint64_t row_work = std::max<uint64_t>(picture_work(w, 1, key.samples, key.march), 1);
  build.rows = static_cast<uint32_t>(std::clamp<uint64_t>(pacing.band_work / row_work / 8 * 8, 8, (h + 7) / 8 * 8));
  build.key = std::move(key);
  return build;
}

// Submits bands of the build within the budget (one at least). True when the picture is whole.
bool continue_build(const Renderer& renderer, PreviewBuild& build, std::chrono::nanoseconds budget) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::duration last_band{};
  bool submitted = false;
  while (build.next_row < build.height) {
    if (submitted && Clock::now() - start + last_band > budget) break;
    submitted = true;
    const Clock::time_point band_start = Clock::now();
    GpuParams params = build.base;
    params.extra.z = build.next_row;
    // The write lands before the submission that follows it.
    write(renderer, build.params, &params, 1);
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer.device, "preview");
    const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "preview");
    wgpuComputePassEncoderSetPipeline(pass.get(), build.pipeline.get());
    wgpuComputePassEncoderSetBindGroup(pass.get(), 0, build.bind_group.get(), 0, nullptr);
    const uint32_t rows = std::min(build.rows, build.height - build.next_row);
    wgpuComputePassEncoderDispatchWorkgroups(pass.get(), (build.width + 7) / 8, (rows + 7) / 8, 1);
    wgpuComputePassEncoderEnd(pass.get());
    wgpu::submit(renderer.queue, wgpu::finish(encoder, "preview"));
    build.next_row += build.rows;
    last_band = Clock::now() - band_start;
  }
  return build.next_row >= build.height;
}

// The finished build becomes the target's picture; its buffers go with it.
void take_build(PreviewTarget& target) {
  PreviewBuild& build = *target.build;
  target.width = build.width;
  target.height = build.height;
  target.blit_bind_group.reset();  // it shows the old texture
  // The target's texture is now the build's; its own bind group is made again around it when
  // it next draws in one go.
  target.texture = build.texture;
  target.view = build.view;
  target.bind_group.reset();
  target.bound_terrain.reset();  // the build's map goes with it
  target.drawn = std::move(build.key);
  target.build.reset();
}

}  // namespace

void render_preview(const Renderer& renderer, const wgpu::CommandEncoder& encoder, PreviewTarget& target,
                    const Preset& preset, const PreviewCamera& camera, PreviewMode mode, uint32_t width,
                    uint32_t height, uint32_t samples, uint32_t march, const PreviewPacing& pacing) {
  const uint32_t w = std::max(width, 1u);
  const uint32_t h = std::max(height, 1u);
  // A picture drawn on a terrain map that the GPU then failed to make is drawn again (the map
  // with it).
  if (target.heightmap.ready() && target.heightmap.error()) {
    target.drawn.reset();
    target.heightmap = {};
  }
  const bool sized = w == target.width && h == target.height && target.view;
  if (sized && holds(target.drawn, preset, camera, samples, mode, march)) {
    target.build.reset();  // back to the picture shown: what was being built is not wanted
    return;
  }

  if (picture_work(w, h, samples, march) > pacing.direct_work) {
    // The target keeps its picture (of another size, stretched by the blit) until this is whole.
    if (!target.build || target.build->width != w || target.build->height != h ||
        !same_key(target.build->key, preset, camera, samples, mode, march)) {
      HeightmapUse terrain = make_heightmap(renderer, preset);
      target.heightmap = terrain.check;
      target.build = start_build(renderer, PreviewKey{preset, camera, samples, mode, march}, w, h, pacing,
                                 std::move(terrain.map));
    }
    if (continue_build(renderer, *target.build, pacing.turn_budget)) take_build(target);
    return;
  }

  target.build.reset();
  if (!sized) remake_texture(renderer, target, w, h);
  // Set now, drawn when the caller submits its encoder.
  target.drawn = PreviewKey{preset, camera, samples, mode, march};

  const HeightmapUse terrain = make_heightmap(renderer, preset);
  target.heightmap = terrain.check;
  const PackedLayers layers = pack(preset);
  const GpuParams params = preview_params(pack_params(preset, layers.count), camera, mode, w, h, samples, march);
  const PackedPalette palette = pack_palette(preset);
  // Queue writes land before the caller's encoder is submitted, so this pass reads them.
  write(renderer, target.params, &params, 1);
  write(renderer, target.layers, layers.records.data(), layers.records.size());
  write(renderer, target.palette, palette.entries.data(), std::min<size_t>(palette.entries.size(), PALETTE_ENTRIES));

  const wgpu::ComputePipeline pipeline = sky_pipeline(renderer, preset);
  bind_pipeline(renderer, target, pipeline, terrain.map);
  const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "preview");
  wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
  wgpuComputePassEncoderSetBindGroup(pass.get(), 0, target.bind_group.get(), 0, nullptr);
  wgpuComputePassEncoderDispatchWorkgroups(pass.get(), (w + 7) / 8, (h + 7) / 8, 1);
  wgpuComputePassEncoderEnd(pass.get());
}

bool is_srgb_format(WGPUTextureFormat format) {
  return format == WGPUTextureFormat_RGBA8UnormSrgb || format == WGPUTextureFormat_BGRA8UnormSrgb;
}

Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format) {
  return create_blit(device, target_format, is_srgb_format(target_format));
}

Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format, bool target_encodes_srgb) {
  const wgpu::ShaderModule module = wgpu::create_shader_module(device, "blit.wgsl", shaders::blit_wgsl);

  WGPUColorTargetState colour{};
  colour.format = target_format;
  colour.blend = nullptr;  // the picture replaces what is there
  colour.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = wgpu::str("fs_main");
  fragment.targetCount = 1;
  fragment.targets = &colour;
  WGPURenderPipelineDescriptor desc{};
  desc.label = wgpu::str("blit");
  desc.layout = nullptr;
  desc.vertex.module = module.get();
  desc.vertex.entryPoint = wgpu::str("vs_main");  // no vertex buffers: one triangle from its index
  desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  desc.primitive.frontFace = WGPUFrontFace_CCW;
  desc.primitive.cullMode = WGPUCullMode_None;
  desc.multisample.count = 1;
  desc.multisample.mask = 0xFFFFFFFFu;
  desc.multisample.alphaToCoverageEnabled = 0;
  desc.fragment = &fragment;

  Blit blit;
  blit.pipeline = wgpu::RenderPipeline::adopt(wgpuDeviceCreateRenderPipeline(device.get(), &desc));
  blit.sampler = wgpu::create_linear_clamp_sampler(device, "");
  const Vec4f mode{target_encodes_srgb ? 0.0f : 1.0f, 0, 0, 0};
  blit.mode = wgpu::create_buffer_with_data(device, "blit mode", WGPUBufferUsage_Uniform, &mode, sizeof mode);
  return blit;
}

wgpu::BindGroup blit_bind_group(const Blit& blit, const wgpu::Device& device, const wgpu::TextureView& view) {
  return wgpu::create_bind_group(device, "blit", wgpu::bind_group_layout(blit.pipeline, 0),
                                 {wgpu::bind(0, view), wgpu::bind(1, blit.sampler), wgpu::bind(2, blit.mode)});
}

void bind_blit(const Blit& blit, const wgpu::Device& device, PreviewTarget& target) {
  if (target.blit_bind_group || !target.view) return;
  target.blit_bind_group = blit_bind_group(blit, device, target.view);
}

}  // namespace caelumix
