#include "core/sky/sky_worker.h"

#include "core/gpu/gpu_context.h"
#include "core/sky/pack.h"
#include "core/sky/renderer.h"

#include <cstring>
#include <utility>

namespace caelumix {
namespace {

constexpr uint32_t TEXEL_BYTES = 8;  // rgba16float

// Where pictures are copied to be read; made again only for a picture of another size.
struct PictureReadback {
  wgpu::Buffer buffer;
  uint64_t size = 0;
};

// Copies the target's picture into the readback buffer and waits for it: on the worker's
// thread, where waiting holds nothing but the worker.
std::optional<Picture> read_picture(const GpuContext& gpu, const PreviewTarget& target, PictureReadback& readback) {
  const uint32_t w = target.width;
  const uint32_t h = target.height;
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(w, TEXEL_BYTES);
  if (!readback.buffer || readback.size != uint64_t{row_bytes} * h) {
    readback.size = uint64_t{row_bytes} * h;
    readback.buffer = wgpu::create_buffer(gpu.device, "picture readback", readback.size,
                                          WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  }
  const wgpu::Buffer& buffer = readback.buffer;
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "picture readback");
  wgpu::copy_texture_to_buffer(encoder, target.texture, buffer, w, h, row_bytes);
  wgpu::submit(gpu.queue, wgpu::finish(encoder, "picture readback"));
  const wgpu::PendingMap map = wgpu::map_read(buffer, 0, size_t{row_bytes} * h);
  gpu.poll_until([&] { return map.state() != wgpu::PendingMap::State::pending; });
  if (map.state() != wgpu::PendingMap::State::mapped) return std::nullopt;

  Picture picture;
  picture.key = *target.drawn;
  picture.width = w;
  picture.height = h;
  picture.texels.resize(size_t{w} * h * 4);
  const auto* rows = static_cast<const uint8_t*>(map.data());
  for (uint32_t y = 0; y < h; ++y) {
    std::memcpy(picture.texels.data() + size_t{y} * w * 4, rows + size_t{y} * row_bytes, size_t{w} * TEXEL_BYTES);
  }
  wgpuBufferUnmap(buffer.get());
  return picture;
}

}  // namespace

SkyWorker::SkyWorker(SkyWorkerOptions options) : options_(std::move(options)), thread_([this] { run(); }) {}

SkyWorker::~SkyWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SkyWorker::ask_picture(const PictureRequest& request) {
  {
    std::lock_guard lock(mutex_);
    if (picture_request_ == request) return;
    picture_request_ = request;
    ++pictures_asked_;
  }
  wake_.notify_all();
}

std::optional<Picture> SkyWorker::take_picture() {
  std::lock_guard lock(mutex_);
  return std::exchange(picture_ready_, std::nullopt);
}

void SkyWorker::ask_face(FaceRequest request) {
  {
    std::lock_guard lock(mutex_);
    face_request_ = std::move(request);
    face_ready_.reset();
    ++faces_asked_;
  }
  wake_.notify_all();
}

std::optional<FaceResult> SkyWorker::take_face() {
  std::lock_guard lock(mutex_);
  return std::exchange(face_ready_, std::nullopt);
}

void SkyWorker::drop_face() {
  {
    std::lock_guard lock(mutex_);
    face_request_.reset();
    face_ready_.reset();
    ++faces_asked_;
  }
  wake_.notify_all();
}

bool SkyWorker::preparing_shader() const {
  std::lock_guard lock(mutex_);
  return preparing_;
}

std::optional<std::string> SkyWorker::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

// What the worker's thread holds: its GPU objects, made, used and let go there (declared in the
// order they are made, so they go in reverse), and the work in hand.
struct SkyWorker::Desk {
  explicit Desk(const SkyWorkerOptions& options) : gpu(create_headless_gpu()) {
    pacing = options.pacing;
    pacing.turn_budget = options.turn;
    if (!gpu) return;
    renderer = create_renderer(gpu->device, gpu->queue, options.sky_wgsl);
    target = create_preview_target(renderer->device);
  }

  GpuResult<GpuContext> gpu;
  std::shared_ptr<Renderer> renderer;  // none without a GPU
  std::optional<PreviewTarget> target;
  PictureReadback readback;
  PreviewPacing pacing;

  std::optional<PictureRequest> picture;  // the request drawn this turn, if any
  std::uint64_t picture_in_hand = 0;      // its number
  std::uint64_t picture_handed_back = 0;  // the number of the request last handed back (or given up)

  std::optional<FaceRequest> face_request;  // until its face is handed back
  std::uint64_t face_in_hand = 0;           // its number
  std::optional<FaceReadback> face;         // once started
};

void SkyWorker::run() {
  Desk desk(options_);
  {
    std::lock_guard lock(mutex_);
    preparing_ = false;
    if (!desk.gpu) failure_ = desk.gpu.error();
  }
  while (wait_for_work(desk)) {
    if (desk.picture) picture_turn(desk);
    if (desk.face_request) face_turn(desk);
  }
}

bool SkyWorker::wait_for_work(Desk& desk) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [&] {
    return stop_ || pictures_asked_ != desk.picture_handed_back || faces_asked_ != desk.face_in_hand ||
           desk.face_request;
  });
  if (stop_) return false;
  desk.picture.reset();
  if (pictures_asked_ != desk.picture_handed_back) {
    if (desk.renderer) {
      desk.picture = picture_request_;
      desk.picture_in_hand = pictures_asked_;
    } else {
      desk.picture_handed_back = pictures_asked_;  // nothing to draw with
    }
  }
  if (faces_asked_ != desk.face_in_hand) {
    desk.face_in_hand = faces_asked_;
    desk.face.reset();
    desk.face_request = face_request_;
  }
  return true;
}

void SkyWorker::picture_turn(Desk& desk) {
  const PictureRequest& ask = *desk.picture;
  const PreviewKey& key = ask.key;
  const Renderer& renderer = *desk.renderer;
  PreviewTarget& target = *desk.target;
  desk.gpu->poll();  // the terrain map's verdict, for render_preview
  if (!sky_pipeline_built(renderer, kinds_used(key.preset))) set_preparing(true);
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer.device, "preview");
  render_preview(renderer, encoder, target, key.preset, key.camera, key.mode, ask.width, ask.height, key.samples,
                 key.march, desk.pacing);
  wgpu::submit(renderer.queue, wgpu::finish(encoder, "preview"));
  set_preparing(false);
  if (building(target) || !target.drawn || !(*target.drawn == key)) return;  // more bands next turn

  // A picture drawn on a terrain map that the GPU failed to make is drawn again.
  desk.gpu->poll_until([&] { return target.heightmap.ready(); });
  if (target.heightmap.ready() && target.heightmap.error()) return;
  std::optional<Picture> read = read_picture(desk.gpu.value(), target, desk.readback);
  std::lock_guard lock(mutex_);
  if (read) picture_ready_ = std::move(read);
  desk.picture_handed_back = desk.picture_in_hand;
}

void SkyWorker::face_turn(Desk& desk) {
  const FaceRequest& ask = *desk.face_request;
  if (!desk.renderer) {
    hand_face_back(desk, {ask.face, false, {}, failure().value_or("no GPU")});
    return;
  }
  const Renderer& renderer = *desk.renderer;
  if (!desk.face) {
    if (!sky_pipeline_built(renderer, kinds_used(ask.preset))) set_preparing(true);
    desk.face = start_face(renderer, ask.preset, ask.face, ask.side, ask.samples, ask.march);
    set_preparing(false);
  }
  const bool submitted_all = continue_face(renderer, *desk.face, options_.turn);
  FacePoll poll = poll_face(*desk.face, desk.gpu.value());
  if (poll.status == FacePoll::Status::waiting) {
    // Only the map is left: wait for it here rather than spin through the loop.
    const FaceReadback& face = *desk.face;
    if (submitted_all) desk.gpu->poll_until([&] { return face.map.state() != wgpu::PendingMap::State::pending; });
    return;
  }
  const bool ok = poll.status == FacePoll::Status::ready;
  hand_face_back(desk, {ask.face, ok, std::move(poll.pixels), std::move(poll.message)});
}

void SkyWorker::set_preparing(bool preparing) {
  std::lock_guard lock(mutex_);
  preparing_ = preparing;
}

void SkyWorker::hand_face_back(Desk& desk, FaceResult result) {
  {
    std::lock_guard lock(mutex_);
    if (desk.face_in_hand == faces_asked_) {  // else a newer request or a drop came meanwhile
      face_ready_ = std::move(result);
      face_request_.reset();
    }
  }
  desk.face_request.reset();
  desk.face.reset();
}

}  // namespace caelumix
