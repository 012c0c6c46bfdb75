/*
 * Starts the application once the window has a GPU, then ties the editor to that window frame by
 * frame. create_app stores the queue, installs the preview, loads a command-line file into the
 * host and builds the editor last, on the same sky worker as the preview. After that App::update
 * carries title changes to the window, and on_surface_error submits to the queue stored at the
 * start.
 */
#include "app/app.h"

#include "app/gtk_dialogs.h"
#include "ui/preview_widget.h"

namespace caelumix {

std::string no_gpu_message(const std::string& detail) {
  std::string message = "Caelumix needs a GPU that it can reach through WebGPU (DX12, Vulkan or Metal)";
  if (detail.empty()) return message + ".";
  // One sentence: the GPU layer's reason follows, without its own capital and full stop.
  std::string reason = detail;
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  // A second capital marks an abbreviation, which keeps its case: "No adapter." becomes "no
  // adapter", but "GPU lost." becomes "GPU lost".
  if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' &&
      !(reason[1] >= 'A' && reason[1] <= 'Z')) {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return message + "; " + reason + ".";
}

App::App(EditorState editor_, std::unique_ptr<DesktopHost> host_)
    : editor(std::move(editor_)), host(std::move(host_)) {}

void App::update(Frame& frame) {
  editor.update(frame, *host);
  // Compared after the editor's update, so a title changed in this frame goes out in the same
  // frame.
  if (editor.title != shown_title) {
    shown_title = editor.title;
    frame.set_title(shown_title);
  }
}

GpuResult<std::unique_ptr<ShellApp>> create_app(const CreationContext& context,
                                                const std::optional<std::filesystem::path>& open_path,
                                                const std::shared_ptr<SharedQueue>& shared_queue) {
  using Result = GpuResult<std::unique_ptr<ShellApp>>;
  const RenderState* state = context.render_state;
  if (!state) return Result::failure(no_gpu_message(context.gpu_error));
  std::call_once(shared_queue->once, [&] { shared_queue->queue = state->gpu.queue; });

  // The sky is drawn on a GPU device and thread of its own, so that neither a pipeline build nor
  // a heavy picture holds the window.
  auto sky = std::make_shared<SkyWorker>();
  {
    // Held only for this block, so the file read below does not keep the painter locked.
    std::unique_lock lock(state->painter->lock);
    install_preview(state->gpu.device, state->surface_format, state->surface_encodes_srgb, sky,
                    state->painter->resources);
  }
  auto host = std::make_unique<DesktopHost>(std::make_unique<GtkDialogs>());
  if (open_path) {
    // An unreadable file does not stop the start: the queue stays empty and the editor opens
    // without it.
    if (const auto error = host->load_path(*open_path)) report_unreadable(*open_path, *error);
  }
  EditorState editor(std::move(sky));
  return std::unique_ptr<ShellApp>(std::make_unique<App>(std::move(editor), std::move(host)));
}

SurfaceErrorAction on_surface_error(const std::shared_ptr<SharedQueue>& shared_queue, SurfaceError) {
  // The queue is still null if an error comes before create_app has stored it.
  if (shared_queue->queue) wgpuQueueSubmit(shared_queue->queue.get(), 0, nullptr);
  return SurfaceErrorAction::skip_frame;
}

}  // namespace caelumix
