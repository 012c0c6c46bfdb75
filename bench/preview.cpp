// Preview speed: one look-around picture of a landscape at the full quality the editor asks
// for once the user lets go (samples 2, march 2) and at its interaction quality (half the size
// in each direction, samples 1, march 1), from render_preview to the GPU having finished.
// The first picture also makes the heightmap and builds the sky pipeline of the preset's kinds
// (and, with Mesa's shader cache cold, llvmpipe's program for the new kind of target); later
// pictures move the camera a little so that each one is drawn again.
//   bench_preview [width height] [preset name]   (default 1440 880 Archipelago)
#include "core/sky/preview.h"
#include "core/sky/renderer.h"
#include "core/preset/presets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace caelumix;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void on_work_done(WGPUQueueWorkDoneStatus, WGPUStringView, void* done, void*) { *static_cast<bool*>(done) = true; }

// One painter frame's worth of preview work, submitted and waited for.
double time_picture(const GpuContext& gpu, const Renderer& renderer, PreviewTarget& target, const Preset& preset,
                    const PreviewCamera& camera, uint32_t width, uint32_t height, uint32_t samples, uint32_t march) {
  const Clock::time_point t0 = Clock::now();
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer.device, "");
  render_preview(renderer, encoder, target, preset, camera, PreviewMode::look_around, width, height, samples,
                 march);
  wgpu::submit(renderer.queue, wgpu::finish(encoder, ""));
  bool done = false;
  WGPUQueueWorkDoneCallbackInfo info{};
  info.mode = WGPUCallbackMode_AllowProcessEvents;
  info.callback = &on_work_done;
  info.userdata1 = &done;
  wgpuQueueOnSubmittedWorkDone(renderer.queue.get(), info);
  gpu.poll_until([&] { return done; }, std::chrono::minutes(5));
  return seconds_since(t0);
}

Preset builtin_preset(const std::string& name) {
  for (const Preset& p : builtin_presets())
    if (p.name == name) return p;
  std::fprintf(stderr, "no built-in preset %s\n", name.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t width = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[1])) : 1440;
  const uint32_t height = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 880;
  const Preset preset = builtin_preset(argc > 3 ? argv[3] : "Archipelago");
  GpuResult<GpuContext> made = create_headless_gpu();
  if (!made.ok()) {
    std::fprintf(stderr, "Error: %s\n", made.error().c_str());
    return 1;
  }
  const GpuContext& gpu = made.value();
  std::printf("GPU: %s\n", gpu.describe().c_str());
  const Clock::time_point t0 = Clock::now();
  const std::shared_ptr<Renderer> renderer = create_renderer(gpu.device, gpu.queue);
  std::printf("create_renderer: %.0f ms\n\n", seconds_since(t0) * 1e3);

  struct Quality {
    const char* name;
    uint32_t width, height, samples, march;
  };
  const Quality qualities[] = {{"full", width, height, 2, 2},
                               {"interaction", (width + 1) / 2, (height + 1) / 2, 1, 1}};
  std::printf("%-12s %-12s %-11s %9s %9s %8s\n", preset.name.c_str(), "size", "samples/mar", "first ms", "best ms",
              "MP/s");
  for (const Quality& q : qualities) {
    PreviewTarget target = create_preview_target(renderer->device);
    PreviewCamera camera;
    const double first = time_picture(gpu, *renderer, target, preset, camera, q.width, q.height, q.samples, q.march);
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
      camera.yaw += 0.01f;  // a new key, much the same picture
      best = std::min(best, time_picture(gpu, *renderer, target, preset, camera, q.width, q.height, q.samples, q.march));
    }
    const std::string size = std::to_string(q.width) + "x" + std::to_string(q.height);
    const std::string quality = std::to_string(q.samples) + "/" + std::to_string(q.march);
    std::printf("%-12s %-12s %-11s %9.0f %9.0f %8.2f\n", q.name, size.c_str(), quality.c_str(), first * 1e3,
                best * 1e3, double(q.width) * q.height / 1e6 / best);
  }
  return 0;
}
