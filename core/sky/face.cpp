// An export face: rendered in bands of rows (one submission each, so no submission runs
// long whatever the size), copied into a mappable buffer and handed back through an
// asynchronous map that is polled once a frame.
#include "core/sky/renderer.h"
#include "core/sky/pack.h"
#include "core/export/half.h"
#include "core/preset/preset.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace caelumix {
namespace {

// Work a band may hold: rows x side x samples^2 x march.
constexpr uint64_t BAND_WORK = 262144;
// Above this, row_bytes x side no longer fits the 32-bit sizes of the readback.
constexpr uint32_t MAX_SIDE = 23168;
constexpr uint32_t MODE_EXPORT_FACE = 2;

uint32_t round_up8(uint32_t x) { return (x + 7u) / 8u * 8u; }

FacePoll failed(std::string message) {
  FacePoll poll;
  poll.status = FacePoll::Status::failed;
  poll.message = std::move(message);
  return poll;
}

FacePoll waiting() { return {}; }

FacePixels read_rows(const uint8_t* bytes, uint32_t side, uint32_t row_bytes) {
  FacePixels pixels;
  pixels.reserve(static_cast<size_t>(side) * side);
  for (uint32_t y = 0; y < side; ++y) {
    const uint8_t* row = bytes + static_cast<size_t>(y) * row_bytes;
    for (uint32_t x = 0; x < side; ++x) {
      uint16_t h[4];
      std::memcpy(h, row + static_cast<size_t>(x) * 8, sizeof h);  // little-endian R, G, B, A
      pixels.push_back({f32_from_half(h[0]), f32_from_half(h[1]), f32_from_half(h[2])});
    }
  }
  return pixels;
}

}  // namespace

uint32_t band_rows(uint32_t side, uint32_t samples, uint32_t march) {
  // 64-bit so that huge settings cannot wrap to a zero divisor.
  const uint64_t work = std::max<uint64_t>(uint64_t{samples} * samples * side * march, 1);
  const uint64_t rows = BAND_WORK / work / 8 * 8;
  return static_cast<uint32_t>(std::clamp<uint64_t>(rows, 8, std::max(round_up8(side), 8u)));
}

FaceReadback render_face(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                         uint32_t samples, uint32_t march) {
  const uint32_t s = std::max(samples, 1u);
  const uint32_t m = march == 0 ? 1 : std::min(march, 64u);
  return render_face_in_bands(renderer, preset, face, side, s, m, band_rows(side, s, m));
}

FaceReadback render_face_in_bands(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                                  uint32_t samples, uint32_t march, uint32_t rows,
                                  std::optional<KindSet> kinds) {
  FaceReadback readback;
  readback.side = side;
  if (side == 0 || side > MAX_SIDE) {
    readback.refused = "a face of " + std::to_string(side) + " pixels a side cannot be rendered";
    return readback;
  }
  readback.row_bytes = face_row_bytes(side);
  const uint32_t s = std::max(samples, 1u);
  const uint32_t m = march == 0 ? 1 : std::min(march, 64u);
  rows = std::max(round_up8(rows), 8u);
  const wgpu::Device& device = renderer.device;

  // Everything the face asks of the GPU, so that any error fails this face instead of
  // leaving a face of zeros that would be saved as a success.
  ErrorScope scope(device);

  const PackedLayers layers = pack(preset);
  const wgpu::Buffer layer_buffer = wgpu::create_buffer_with_data(device, "layers", WGPUBufferUsage_Storage,
                                                                  layers.records.data(), sizeof(layers.records));
  const GpuParams base = pack_params(preset, layers.count);
  const PackedPalette palette = pack_palette(preset);
  const wgpu::Buffer palette_buffer =
      wgpu::create_buffer_with_data(device, "palette", WGPUBufferUsage_Storage, palette.entries.data(),
                                    palette.entries.size() * sizeof(Vec4f));

  const wgpu::Texture texture = wgpu::create_texture_2d(device, "face", side, side, WGPUTextureFormat_RGBA16Float,
                                                        WGPUTextureUsage_CopySrc | WGPUTextureUsage_StorageBinding);
  const wgpu::TextureView view = wgpu::create_view(texture, "");
  readback.buffer = wgpu::create_buffer(device, "face readback", uint64_t{readback.row_bytes} * side,
                                        WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);

  // A changed terrain's map goes first, in a submission of its own ahead of the bands.
  readback.heightmap = make_heightmap(renderer, preset).check;
  wgpu::CommandEncoder encoder = wgpu::create_command_encoder(device, "");

  // Each pipeline's automatic layout is its own, so the bands' bind groups come from it.
  const wgpu::ComputePipeline pipeline = kinds ? sky_pipeline(renderer, *kinds) : sky_pipeline(renderer, preset);
  const wgpu::BindGroupLayout layout = wgpu::bind_group_layout(pipeline, 0);
  for (uint32_t row = 0; row < side; row += rows) {
    GpuParams params = base;
    params.view = {0, 0, 2.0f / static_cast<float>(side), 0};
    params.info = {layers.count, face, side, side};
    params.extra = {s, MODE_EXPORT_FACE, row, base.extra.w};
    const auto mf = static_cast<float>(m);
    params.march = {mf, 3000 * mf, 192 * mf, 0};
    const wgpu::Buffer params_buffer =
        wgpu::create_buffer_with_data(device, "params", WGPUBufferUsage_Uniform, &params, sizeof params);
    const wgpu::BindGroup group = wgpu::create_bind_group(
        device, "face", layout,
        {wgpu::bind(0, params_buffer), wgpu::bind(1, layer_buffer), wgpu::bind(2, view),
         wgpu::bind(5, renderer.heights), wgpu::bind(9, palette_buffer)});

    const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "");
    wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
    wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
    wgpuComputePassEncoderDispatchWorkgroups(pass.get(), (side + 7) / 8, (std::min(side - row, rows) + 7) / 8, 1);
    wgpuComputePassEncoderEnd(pass.get());

    if (row + rows < side) {
      wgpu::CommandEncoder next = wgpu::create_command_encoder(device, "");
      wgpu::submit(renderer.queue, wgpu::finish(encoder, ""));
      encoder = std::move(next);
    }
  }
  wgpu::copy_texture_to_buffer(encoder, texture, readback.buffer, side, side, readback.row_bytes);
  wgpu::submit(renderer.queue, wgpu::finish(encoder, ""));

  readback.map = wgpu::map_read(readback.buffer, 0, uint64_t{readback.row_bytes} * side);
  readback.errors = scope.end();
  return readback;
}

FacePoll poll_face(const FaceReadback& readback, const GpuContext& gpu) {
  if (!readback.refused.empty()) return failed(readback.refused);
  gpu.poll();
  // A failed map says so whatever else went wrong (a lost device or a refused recording also
  // fail the map).
  switch (readback.map.state()) {
    case wgpu::PendingMap::State::pending: return waiting();
    case wgpu::PendingMap::State::failed: return failed("the GPU could not hand the face back");
    case wgpu::PendingMap::State::mapped: break;
  }
  // A lost device takes its mapped memory with it.
  if (gpu.events && gpu.events->lost) return failed("the GPU device was lost: " + gpu.events->lost_message);
  // A mapped face is only good once the GPU has also said that recording it, and making the
  // terrain map it reads, raised no error.
  if (!readback.errors.ready() || !readback.heightmap.ready()) return waiting();
  if (const auto error = readback.errors.error()) return failed("the GPU could not render the face: " + *error);
  if (const auto error = readback.heightmap.error()) {
    return failed("the GPU could not make the terrain's heightmap: " + *error);
  }
  // A face handed back once is unmapped; its bytes are gone.
  if (wgpuBufferGetMapState(readback.buffer.get()) != WGPUBufferMapState_Mapped) {
    return failed("the face was already handed back");
  }
  FacePoll poll;
  poll.status = FacePoll::Status::ready;
  poll.pixels = read_rows(static_cast<const uint8_t*>(readback.map.data()), readback.side, readback.row_bytes);
  wgpuBufferUnmap(readback.buffer.get());
  return poll;
}

}  // namespace caelumix
