// An export face: rendered in bands of rows (one submission each, so no submission runs
// long whatever the size), copied into a mappable buffer and handed back through an
// asynchronous map that poll_face looks at without waiting.
#include "core/sky/renderer.h"
#include "core/sky/pack.h"
#include "core/export/half.h"
#include "core/preset/preset.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace caelumix {
namespace {

// Work a band may hold: rows x side x samples^2 x march; smaller when the bands go in a few a
// turn.
constexpr uint64_t BAND_WORK = 262144;
constexpr uint64_t TURN_BAND_WORK = 65536;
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

uint32_t rows_for_work(uint64_t limit, uint32_t side, uint32_t samples, uint32_t march) {
  // 64-bit so that huge settings cannot wrap to a zero divisor.
  const uint64_t work = std::max<uint64_t>(uint64_t{samples} * samples * side * march, 1);
  const uint64_t rows = limit / work / 8 * 8;
  return static_cast<uint32_t>(std::clamp<uint64_t>(rows, 8, std::max(round_up8(side), 8u)));
}

}  // namespace

struct FaceDrawing {
  wgpu::Buffer layers;
  wgpu::Buffer palette;
  wgpu::Texture texture;
  wgpu::TextureView view;
  wgpu::ComputePipeline pipeline;  // of the face's own layer kinds
  wgpu::BindGroupLayout layout;    // the pipeline's own (automatic layouts differ by pipeline)
  std::shared_ptr<const TerrainMap> terrain;  // the face's own, for every band
  GpuParams base;
  uint32_t face = 0;
  uint32_t layer_count = 0;
  uint32_t samples = 1;
  uint32_t march = 1;
  uint32_t rows = 8;         // a band's rows
  uint32_t columns = 0;      // a band's columns: the face's side, or less for a heavy face
  uint32_t next_row = 0;     // the first row not yet submitted
  uint32_t next_column = 0;  // within it, the first column not yet submitted
};

namespace {

// Records one band's pass into `encoder`.
void record_band(const Renderer& renderer, const FaceDrawing& drawing, uint32_t side, const wgpu::CommandEncoder& encoder) {
  const uint32_t row = drawing.next_row;
  const uint32_t column = drawing.next_column;
  GpuParams params = drawing.base;
  params.view = {0, 0, 2.0f / static_cast<float>(side), static_cast<float>(column)};
  params.info = {drawing.layer_count, drawing.face, side, side};
  params.extra = {drawing.samples, MODE_EXPORT_FACE, row, drawing.base.extra.w};
  params.march = march_record(drawing.march);
  const wgpu::Buffer params_buffer =
      wgpu::create_buffer_with_data(renderer.device, "params", WGPUBufferUsage_Uniform, &params, sizeof params);
  const wgpu::BindGroup group = wgpu::create_bind_group(
      renderer.device, "face", drawing.layout,
      {wgpu::bind(0, params_buffer), wgpu::bind(1, drawing.layers), wgpu::bind(2, drawing.view),
       wgpu::bind(5, drawing.terrain->heights), wgpu::bind(9, drawing.palette)});
  const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "");
  wgpuComputePassEncoderSetPipeline(pass.get(), drawing.pipeline.get());
  wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
  wgpuComputePassEncoderDispatchWorkgroups(pass.get(), (std::min(side - column, drawing.columns) + 7) / 8,
                                           (std::min(side - row, drawing.rows) + 7) / 8, 1);
  wgpuComputePassEncoderEnd(pass.get());
}

// GL keeps the last storage texture bound to its image unit, and with it the whole face's
// memory even once released, until another is bound there. After the copy, a last pass binds a
// small texture in the face's place; its one workgroup lies past the face's last row, so it
// draws nothing.
void record_texture_release(const Renderer& renderer, const FaceDrawing& drawing, uint32_t side,
                            const wgpu::CommandEncoder& encoder) {
  GpuParams params = drawing.base;
  params.info = {drawing.layer_count, drawing.face, side, side};
  params.extra = {1, MODE_EXPORT_FACE, side, drawing.base.extra.w};
  const wgpu::Buffer params_buffer =
      wgpu::create_buffer_with_data(renderer.device, "params", WGPUBufferUsage_Uniform, &params, sizeof params);
  const wgpu::Texture stand_in = wgpu::create_texture_2d(renderer.device, "face stand-in", 8, 8,
                                                         WGPUTextureFormat_RGBA16Float, WGPUTextureUsage_StorageBinding);
  const wgpu::TextureView stand_in_view = wgpu::create_view(stand_in, "");
  const wgpu::BindGroup group = wgpu::create_bind_group(
      renderer.device, "face stand-in", drawing.layout,
      {wgpu::bind(0, params_buffer), wgpu::bind(1, drawing.layers), wgpu::bind(2, stand_in_view),
       wgpu::bind(5, drawing.terrain->heights), wgpu::bind(9, drawing.palette)});
  const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "");
  wgpuComputePassEncoderSetPipeline(pass.get(), drawing.pipeline.get());
  wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
  wgpuComputePassEncoderDispatchWorkgroups(pass.get(), 1, 1, 1);
  wgpuComputePassEncoderEnd(pass.get());
}

// Makes the face's buffers and texture and the readback buffer; nothing is submitted.
FaceReadback prepare_face(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                          uint32_t samples, uint32_t march, uint32_t rows, uint32_t columns,
                          std::optional<KindSet> kinds) {
  FaceReadback readback;
  readback.side = side;
  if (side == 0 || side > MAX_SIDE) {
    readback.refused = "a face of " + std::to_string(side) + " pixels a side cannot be rendered";
    return readback;
  }
  readback.row_bytes = face_row_bytes(side);
  const wgpu::Device& device = renderer.device;
  // Everything the face asks of the GPU, so that any error fails this face instead of
  // leaving a face of zeros that would be saved as a success.
  ErrorScope scope(device);
  auto drawing = std::make_shared<FaceDrawing>();
  drawing->samples = std::max(samples, 1u);
  drawing->march = clamp_march(march);
  drawing->rows = std::max(round_up8(rows), 8u);
  drawing->columns = std::max(round_up8(columns), 8u);
  drawing->face = face;
  const PackedLayers layers = pack(preset);
  drawing->layer_count = layers.count;
  drawing->layers = wgpu::create_buffer_with_data(device, "layers", WGPUBufferUsage_Storage, layers.records.data(),
                                                sizeof(layers.records));
  drawing->base = pack_params(preset, layers.count);
  const PackedPalette palette = pack_palette(preset);
  drawing->palette = wgpu::create_buffer_with_data(device, "palette", WGPUBufferUsage_Storage, palette.entries.data(),
                                                 palette.entries.size() * sizeof(Vec4f));
  drawing->texture = wgpu::create_texture_2d(device, "face", side, side, WGPUTextureFormat_RGBA16Float,
                                           WGPUTextureUsage_CopySrc | WGPUTextureUsage_StorageBinding);
  drawing->view = wgpu::create_view(drawing->texture, "");
  drawing->pipeline = kinds ? sky_pipeline(renderer, *kinds) : sky_pipeline(renderer, preset);
  drawing->layout = wgpu::bind_group_layout(drawing->pipeline, 0);
  readback.buffer = wgpu::create_buffer(device, "face readback", uint64_t{readback.row_bytes} * side,
                                        WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  // A new terrain's map goes first, in a submission of its own ahead of the bands.
  HeightmapUse terrain = make_heightmap(renderer, preset);
  readback.heightmap = terrain.check;
  drawing->terrain = std::move(terrain.map);
  readback.errors = scope.end();
  readback.drawing = std::move(drawing);
  return readback;
}

}  // namespace

uint32_t band_rows(uint32_t side, uint32_t samples, uint32_t march) {
  return rows_for_work(BAND_WORK, side, samples, march);
}

FaceReadback render_face(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                         uint32_t samples, uint32_t march) {
  const uint32_t s = std::max(samples, 1u);
  const uint32_t m = clamp_march(march);
  return render_face_in_bands(renderer, preset, face, side, s, m, band_rows(side, s, m));
}

FaceReadback render_face_in_bands(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                                  uint32_t samples, uint32_t march, uint32_t rows, std::optional<KindSet> kinds) {
  FaceReadback readback = prepare_face(renderer, preset, face, side, samples, march, rows, side, kinds);
  continue_face(renderer, readback, std::chrono::nanoseconds::max());
  return readback;
}

FaceReadback start_face(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                        uint32_t samples, uint32_t march) {
  const uint32_t s = std::max(samples, 1u);
  const uint32_t m = clamp_march(march);
  const uint32_t rows = rows_for_work(TURN_BAND_WORK, side, s, m);
  // Where even the fewest rows hold more work than a band may, the band is cut into tiles.
  const uint64_t tile_work = uint64_t{rows} * s * s * m;
  const uint32_t columns = static_cast<uint32_t>(
      std::clamp<uint64_t>(TURN_BAND_WORK / tile_work / 8 * 8, 8, std::max(round_up8(side), 8u)));
  return prepare_face(renderer, preset, face, side, s, m, rows, columns, std::nullopt);
}

bool continue_face(const Renderer& renderer, FaceReadback& readback, std::chrono::nanoseconds budget) {
  if (!readback.drawing) return true;
  FaceDrawing& drawing = *readback.drawing;
  const uint32_t side = readback.side;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::duration last_band{};
  bool submitted = false;
  // Each submission under its own error scope: scopes are the device's, and other work (the
  // preview) is submitted between this face's calls. At least one band a call, then more
  // as long as one more band of the last one's time still fits the budget.
  while (drawing.next_row < side) {
    if (submitted && budget != std::chrono::nanoseconds::max() && Clock::now() - start + last_band > budget) {
      break;
    }
    submitted = true;
    const Clock::time_point band_start = Clock::now();
    ErrorScope scope(renderer.device);
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer.device, "");
    record_band(renderer, drawing, side, encoder);
    drawing.next_column += drawing.columns;
    if (drawing.next_column >= side) {
      drawing.next_column = 0;
      drawing.next_row += drawing.rows;
    }
    if (drawing.next_row >= side) {
      wgpu::copy_texture_to_buffer(encoder, drawing.texture, readback.buffer, side, side, readback.row_bytes);
      record_texture_release(renderer, drawing, side, encoder);
    }
    wgpu::submit(renderer.queue, wgpu::finish(encoder, ""));
    if (drawing.next_row >= side) {
      readback.map = wgpu::map_read(readback.buffer, 0, uint64_t{readback.row_bytes} * side);
    }
    readback.band_errors.push_back(scope.end());
    last_band = Clock::now() - band_start;
  }
  if (drawing.next_row < side) return false;
  readback.drawing.reset();  // the texture and buffers go once the GPU is done with them
  return true;
}

FacePoll poll_face(const FaceReadback& readback, const GpuContext& gpu) {
  if (!readback.refused.empty()) return failed(readback.refused);
  gpu.poll();
  if (readback.drawing) return waiting();  // bands still to submit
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
  for (const PendingErrorCheck& band : readback.band_errors) {
    if (!band.ready()) return waiting();
  }
  if (const auto error = readback.errors.error()) return failed("the GPU could not render the face: " + *error);
  for (const PendingErrorCheck& band : readback.band_errors) {
    if (const auto error = band.error()) return failed("the GPU could not render the face: " + *error);
  }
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
