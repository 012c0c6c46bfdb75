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
    if (picture_asked_ == request) return;
    picture_asked_ = request;
    ++picture_generation_;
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
    face_asked_ = std::move(request);
    face_ready_.reset();
    ++face_generation_;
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
    face_asked_.reset();
    face_ready_.reset();
    ++face_generation_;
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

void SkyWorker::run() {
  // Everything GPU lives in this frame, so it is let go here, on this thread.
  GpuResult<GpuContext> gpu = create_headless_gpu();
  std::shared_ptr<Renderer> renderer;
  if (gpu) renderer = create_renderer(gpu->device, gpu->queue, options_.sky_wgsl);
  {
    std::lock_guard lock(mutex_);
    preparing_ = false;
    if (!gpu) failure_ = gpu.error();
  }
  PreviewPacing pacing = options_.pacing;
  pacing.frame_budget = options_.turn;
  std::optional<PreviewTarget> target;
  if (renderer) target = create_preview_target(renderer->device);
  PictureReadback readback;

  std::uint64_t picture_done = 0;  // the request generation last handed back
  std::uint64_t face_seen = 0;     // the face generation the readback below belongs to
  std::optional<FaceRequest> face_request;
  std::optional<FaceReadback> face;

  const auto set_preparing = [this](bool preparing) {
    std::lock_guard lock(mutex_);
    preparing_ = preparing;
  };
  const auto hand_face_back = [&](FaceResult result) {
    std::lock_guard lock(mutex_);
    if (face_seen == face_generation_) {  // else a newer request or a drop came meanwhile
      face_ready_ = std::move(result);
      face_asked_.reset();
    }
    face_request.reset();
    face.reset();
  };

  for (;;) {
    std::optional<PictureRequest> picture;
    std::uint64_t picture_generation = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] {
        return stop_ || picture_generation_ != picture_done || face_generation_ != face_seen || face_request;
      });
      if (stop_) break;
      if (picture_generation_ != picture_done && renderer) {
        picture = picture_asked_;
        picture_generation = picture_generation_;
      } else if (!renderer) {
        picture_done = picture_generation_;  // nothing to draw with
      }
      if (face_generation_ != face_seen) {
        face_seen = face_generation_;
        face.reset();
        face_request = face_asked_;
      }
    }

    if (picture) {
      const PictureRequest& ask = *picture;
      const PreviewKey& key = ask.key;
      gpu->poll();  // the terrain map's verdict, for render_preview
      if (!sky_pipeline_built(*renderer, kinds_used(key.preset))) set_preparing(true);
      const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer->device, "preview");
      render_preview(*renderer, encoder, *target, key.preset, key.camera, key.mode, ask.width, ask.height,
                     key.samples, key.march, pacing);
      wgpu::submit(renderer->queue, wgpu::finish(encoder, "preview"));
      set_preparing(false);
      if (!building(*target) && target->drawn && *target->drawn == key) {
        // A picture drawn on a terrain map that the GPU failed to make is drawn again.
        gpu->poll_until([&] { return target->heightmap.ready(); });
        if (!(target->heightmap.ready() && target->heightmap.error())) {
          std::optional<Picture> read = read_picture(gpu.value(), *target, readback);
          std::lock_guard lock(mutex_);
          if (read) picture_ready_ = std::move(read);
          picture_done = picture_generation;
        }
      }
    }

    if (face_request) {
      if (!renderer) {
        hand_face_back({face_request->face, false, {}, failure().value_or("no GPU")});
        continue;
      }
      const FaceRequest& ask = *face_request;
      if (!face) {
        if (!sky_pipeline_built(*renderer, kinds_used(ask.preset))) set_preparing(true);
        face = start_face(*renderer, ask.preset, ask.face, ask.side, ask.samples, ask.march);
        set_preparing(false);
      }
      const bool submitted_all = continue_face(*renderer, *face, options_.turn);
      FacePoll poll = poll_face(*face, gpu.value());
      if (poll.status == FacePoll::Status::waiting) {
        // Only the map is left: wait for it here rather than spin through the loop.
        if (submitted_all) gpu->poll_until([&] { return !face_map_pending(*face); });
        continue;
      }
      const bool ok = poll.status == FacePoll::Status::ready;
      hand_face_back({ask.face, ok, std::move(poll.pixels), std::move(poll.message)});
    }
  }
}

}  // namespace caelumix
