#pragma once
// The application object that the window shell runs, and its creator.

#include "shell/window_shell.h"

#include <optional>
#include <string>

namespace caelumix {

// The start-up failure when the window has no GPU; `detail` is the GPU layer's reason.
std::string no_gpu_message(const std::string& detail);

class App : public ShellApp {
 public:
  void update(Frame& frame) override;
};

// Makes the App once the window exists, or fails when it has no GPU.
GpuResult<std::unique_ptr<ShellApp>> create_app(const CreationContext& context);

}  // namespace caelumix
