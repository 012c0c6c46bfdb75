// The editor's frames on this machine's GPU, without a window: the whole per-frame update with
// the preview's paint callback prepared and submitted as the shell does it, timed from the start
// of the update to the GPU having finished the frame's work.
//   bench_editor_frames [export face size]   (default 1024)
// Prints: the first frame and the first full-quality preview picture of Archipelago at the
// default window size (which builds the sky pipeline at its first dispatch); idle frames; the
// redraw after an edit at interaction quality (a button held) and at full quality; an export of
// the strip end to end (render, encode, the bytes handed to the host) with its longest frame.
#include "core/preset/cmxp.h"
#include "core/sky/renderer.h"
#include "shell/frame.h"
#include "shell/gui_style.h"
#include "ui/editor_state.h"
#include "ui/export_job.h"
#include "ui/host.h"
#include "ui/preview_widget.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace caelumix;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The shell's frame services, with the paint callbacks kept for this program to prepare.
class BenchFrame : public Frame {
 public:
  const std::vector<DroppedFile>& dropped_files() const override { return none_; }
  void request_repaint() override { repaint = true; }
  float pixels_per_point() const override { return 1; }
  void set_title(const std::string&) override {}
  void add_paint_callback(ImDrawList*, ImVec2, ImVec2, std::shared_ptr<PaintCallback> callback) override {
    callbacks.push_back(std::move(callback));
  }
  std::vector<std::shared_ptr<PaintCallback>> callbacks;
  bool repaint = false;

 private:
  std::vector<DroppedFile> none_;
};

// A host whose save dialog takes every file at once.
class BenchHost : public Host {
 public:
  void open_preset() override {}
  std::optional<LoadedFile> take_loaded_preset() override { return std::nullopt; }
  std::optional<SaveOutcome> save_file(const std::string& name, const std::string&, const std::string&,
                                       std::span<const std::uint8_t> bytes) override {
    saved_bytes = bytes.size();
    return SaveOutcome{true, "/dev/null/" + name};
  }
  FileRead read_file(const std::filesystem::path&) override { return {std::nullopt, "no files here"}; }
  std::size_t saved_bytes = 0;
};

void on_work_done(WGPUQueueWorkDoneStatus, WGPUStringView, void* done, void*) { *static_cast<bool*>(done) = true; }

struct Bench {
  const GpuContext& gpu;
  EditorState& state;
  CallbackResources& resources;
  BenchHost host;

  // One frame as the shell runs it; its seconds until the GPU is done with it.
  double frame(bool button_held = false) {
    const Clock::time_point start = Clock::now();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1440, 880);
    io.DeltaTime = 1.0f / 60;
    io.MouseDown[0] = button_held;
    io.MousePos = ImVec2(5, 5);
    ImGui::NewFrame();
    BenchFrame frame;
    state.update(frame, host);
    ImGui::Render();
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "frame");
    const ScreenDescriptor screen{1440, 880, 1};
    const PrepareContext context{gpu.device, gpu.queue, screen, encoder, resources};
    for (const auto& callback : frame.callbacks) callback->prepare(context);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, "frame"));
    bool done = false;
    WGPUQueueWorkDoneCallbackInfo info{};
    info.mode = WGPUCallbackMode_AllowProcessEvents;
    info.callback = &on_work_done;
    info.userdata1 = &done;
    wgpuQueueOnSubmittedWorkDone(gpu.queue.get(), info);
    gpu.poll_until([&] { return done; }, std::chrono::minutes(5));
    return seconds_since(start);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t face = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 1024;
  const Clock::time_point start = Clock::now();
  GpuResult<GpuContext> made = create_headless_gpu();
  if (!made) {
    std::fprintf(stderr, "Error: %s\n", made.error().c_str());
    return 1;
  }
  const GpuContext& gpu = made.value();
  std::printf("GPU: %s\n", gpu.describe().c_str());
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  setup_gui(1);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  CallbackResources resources;
  PreviewResources preview;
  preview.renderer = create_renderer(gpu.device, gpu.queue);
  preview.blit = create_blit(gpu.device, WGPUTextureFormat_RGBA8Unorm);
  std::shared_ptr<Renderer> renderer = preview.renderer;
  resources.insert(std::move(preview));
  const double made_renderer = seconds_since(start);
  EditorState state(renderer, &gpu);
  Bench bench{gpu, state, resources, {}};

  const double first = bench.frame();
  // The panels measure themselves in the first frames; the preview draws once they settle.
  const auto picture_drawn = [&] {
    for (const auto& [id, target] : resources.get<PreviewResources>()->targets) {
      if (target.drawn) return true;
    }
    return false;
  };
  double until_picture = first;
  double longest_start = first;
  int frames = 1;
  while (!picture_drawn() && frames < 10000) {
    const double t = bench.frame();
    until_picture += t;
    longest_start = std::max(longest_start, t);
    ++frames;
  }
  std::printf("start: device and renderer %.2f s; first frame %.3f s; first full-quality preview picture "
              "%.2f s later (frame %d, longest frame %.0f ms: the first dispatch builds the pipeline)\n",
              made_renderer, first, until_picture, frames, longest_start * 1000);
  double idle = 0;
  for (int i = 0; i < 20; ++i) idle = std::max(idle, bench.frame());
  std::printf("idle frame: longest of 20 %.3f ms\n", idle * 1000);

  // An edit while a button is held: the interaction-quality picture; then the release.
  state.preset.layers[0].opacity = 0.9f;
  const double interaction = bench.frame(true);
  // The full-quality picture comes over several frames; the window shows the last one meanwhile.
  const Clock::time_point release_start = Clock::now();
  double longest_full = bench.frame(false);
  int full_frames = 1;
  // (the first frames after the release may only settle the layout)
  while ((state.preview_progress->building || full_frames < 4) && full_frames < 10000) {
    longest_full = std::max(longest_full, bench.frame(false));
    ++full_frames;
  }
  std::printf("after an edit: interaction quality %.0f ms (one frame); full quality %.2f s in %d frames, "
              "longest %.0f ms\n",
              interaction * 1000, seconds_since(release_start), full_frames, longest_full * 1000);

  state.settings.face_size = face;
  const Clock::time_point export_start = Clock::now();
  start_export(state);
  double longest = 0;
  double longest_rendering = 0;  // the frames before the encoding one
  frames = 0;
  std::string longest_status;
  while (state.export_job) {
    const std::string before = state.status;
    const double t = bench.frame();
    ++frames;
    if (before != "Encoding the strip\u2026") longest_rendering = std::max(longest_rendering, t);
    if (t > longest) {
      longest = t;
      longest_status = before;
    }
  }
  std::printf("export %u px strip of %s: %.2f s in %d frames, longest frame %.2f s (status before it: %s), "
              "longest while rendering %.0f ms\n",
              face * 6, state.preset.name.c_str(), seconds_since(export_start), frames, longest,
              longest_status.c_str(), longest_rendering * 1000);
  std::printf("  %s (%.1f MB)\n", state.status.c_str(), bench.host.saved_bytes / 1048576.0);
  ImGui::DestroyContext();
  return 0;
}
