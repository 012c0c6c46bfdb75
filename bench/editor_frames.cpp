// The editor's frames on this machine's GPU, without a window: the whole per-frame update with
// the preview's paint callback prepared and submitted as the shell does it, timed from the start
// of the update to the GPU having finished the frame's work, and paced at 60 frames a second as
// the shell draws them while the sky worker draws on its own thread.
//   bench_editor_frames [export face size] [preset]   (defaults 1024, Archipelago)
// Prints: the worker's start, the first frame and the first full-quality preview picture at the
// default window size (which builds the sky pipeline of its kinds); idle frames; the pictures
// after an edit at interaction quality (a button held) and at full quality; an export of the
// strip end to end (render, encode, the bytes handed to the host); each with its longest frame;
// the process's peak resident memory during the export (1 MB = 2^20 bytes).
// MESA_SHADER_CACHE_DISABLE=true measures a fresh machine.
#include "core/preset/cmxp.h"
#include "core/sky/renderer.h"
#include "shell/frame.h"
#include "shell/gui_style.h"
#include "ui/editor_state.h"
#include "ui/export_job.h"
#include "ui/files.h"
#include "ui/host.h"
#include "ui/preview_widget.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace caelumix;
using Clock = std::chrono::steady_clock;

namespace {

// A figure of /proc/self/status in MB ("VmRSS:" resident now, "VmHWM:" its peak); -1 if
// unreadable.
double status_megabytes(const char* field) {
  std::FILE* file = std::fopen("/proc/self/status", "r");
  if (!file) return -1;
  double megabytes = -1;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, field, std::strlen(field)) == 0) megabytes = std::atof(line + std::strlen(field)) / 1024;
  }
  std::fclose(file);
  return megabytes;
}

// Starts the peak resident figure (VmHWM) again from what is resident now.
bool reset_peak_resident() {
  std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
  if (!file) return false;
  const bool done = std::fputs("5", file) >= 0;
  return std::fclose(file) == 0 && done;
}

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
  FileRead read_file(const std::filesystem::path&) override { return {std::nullopt, {Refusal::none, "no files here"}}; }
  std::size_t saved_bytes = 0;
};

void on_work_done(WGPUQueueWorkDoneStatus, WGPUStringView, void* done, void*) { *static_cast<bool*>(done) = true; }

struct Bench {
  const GpuContext& gpu;
  EditorState& state;
  CallbackResources& resources;
  BenchHost host;

  Clock::time_point next_frame = Clock::now();

  // One frame as the shell runs it, no sooner than a 60th of a second after the last; its
  // seconds until the GPU is done with it.
  double frame(bool button_held = false) {
    std::this_thread::sleep_until(next_frame);
    const Clock::time_point start = Clock::now();
    next_frame = start + std::chrono::microseconds(16667);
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

  const PreviewScreen* screen() const {
    const auto& screens = resources.get<PreviewResources>()->screens;
    return screens.empty() ? nullptr : &screens.begin()->second;
  }
  // Frames until the screen shows the preset as it is now, and nothing more is on its way; their
  // longest, and how many.
  std::pair<double, int> frames_until_shown(bool button_held) {
    double longest = 0;
    int frames = 0;
    const auto shown = [&] {
      const PreviewScreen* s = screen();
      return s && s->shown && s->asked == s->shown && s->shown->key.preset == state.preset;
    };
    do {
      longest = std::max(longest, frame(button_held));
      ++frames;
    } while ((frames < 3 || !shown()) && frames < 100000);
    return {longest, frames};
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t face = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 1024;
  const std::string preset_name = argc > 2 ? argv[2] : "Archipelago";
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
  auto sky = std::make_shared<SkyWorker>();
  install_preview(gpu.device, WGPUTextureFormat_RGBA8Unorm, false, sky, resources);
  EditorState state(sky);
  for (const Preset& preset : state.presets) {
    if (preset.name == preset_name) adopt_preset(state, preset, std::nullopt);
  }
  Bench bench{gpu, state, resources, {}};
  const Clock::time_point worker_start = Clock::now();

  const Clock::time_point first_start = Clock::now();
  const double first = bench.frame();
  const auto [longest_start, frames] = bench.frames_until_shown(false);
  std::printf("%s, start: window device %.2f s; first frame %.1f ms; first full-quality preview picture "
              "%.2f s after it (%d frames, longest %.1f ms)\n",
              state.preset.name.c_str(), std::chrono::duration<double>(worker_start - start).count(), first * 1000,
              seconds_since(first_start), frames, longest_start * 1000);
  double idle = 0;
  for (int i = 0; i < 20; ++i) idle = std::max(idle, bench.frame());
  std::printf("idle frame: longest of 20 %.2f ms\n", idle * 1000);

  // An edit while a button is held: the interaction-quality picture; then the release.
  const Clock::time_point edit_start = Clock::now();
  state.preset.layers[0].opacity = 0.9f;
  const auto [longest_edit, edit_frames] = bench.frames_until_shown(true);
  std::printf("after an edit: the interaction-quality picture shown %.0f ms later (%d frames, longest %.1f ms)\n",
              seconds_since(edit_start) * 1000, edit_frames, longest_edit * 1000);
  const Clock::time_point release_start = Clock::now();
  const auto [longest_full, full_frames] = bench.frames_until_shown(false);
  std::printf("after the release: the full-quality picture shown %.2f s later (%d frames, longest %.1f ms)\n",
              seconds_since(release_start), full_frames, longest_full * 1000);

  state.settings.face_size = face;
  const double resident_before = status_megabytes("VmRSS:");
  const bool peak_of_export = reset_peak_resident();
  const Clock::time_point export_start = Clock::now();
  start_export(state);
  double longest = 0;
  double longest_rendering = 0;  // the frames before the encoding one
  int export_frames = 0;
  std::string longest_status;
  while (state.export_job) {
    const std::string before = state.status;
    const double t = bench.frame();
    ++export_frames;
    if (before != "Encoding the strip\u2026") longest_rendering = std::max(longest_rendering, t);
    if (t > longest) {
      longest = t;
      longest_status = before;
    }
  }
  std::printf("export %u px strip of %s: %.2f s in %d frames, longest frame %.2f s (status before it: %s), "
              "longest while rendering %.0f ms\n",
              face * 6, state.preset.name.c_str(), seconds_since(export_start), export_frames, longest,
              longest_status.c_str(), longest_rendering * 1000);
  std::printf("  %s (%.1f MB)\n", state.status.c_str(), bench.host.saved_bytes / 1048576.0);
  std::printf("  peak resident %s %.0f MB, %.0f MB before the export, %.0f MB after it\n",
              peak_of_export ? "during the export" : "of the whole run", status_megabytes("VmHWM:"), resident_before,
              status_megabytes("VmRSS:"));
  ImGui::DestroyContext();
  return 0;
}
