#pragma once
// The application object that the window shell runs, its creator and the surface-error hook.

#include "app/desktop_host.h"
#include "shell/window_shell.h"
#include "ui/editor_state.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace caelumix {

// The window's GPU queue once the creator knows it, for the surface-error hook. Set at most once.
struct SharedQueue {
  std::once_flag once;
  wgpu::Queue queue;
};

class App : public ShellApp {
 public:
  App(EditorState editor, std::unique_ptr<DesktopHost> host);
  void update(Frame& frame) override;

  EditorState editor;
  std::unique_ptr<DesktopHost> host;
  std::string shown_title;  // the title last sent to the window
};

// The start-up failure when the window has no GPU; `detail` is the GPU layer's reason.
std::string no_gpu_message(const std::string& detail);

// Makes the App once the window exists: the preview's GPU resources, the host (with the
// command-line file queued), the editor. Fails when the window has no GPU.
GpuResult<std::unique_ptr<ShellApp>> create_app(const CreationContext& context,
                                                const std::optional<std::filesystem::path>& open_path,
                                                const std::shared_ptr<SharedQueue>& shared_queue);

// Every frame the surface cannot give is skipped; the queue gets an empty submission for it.
SurfaceErrorAction on_surface_error(const std::shared_ptr<SharedQueue>& shared_queue, SurfaceError error);

}  // namespace caelumix
