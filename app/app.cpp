#include "app/app.h"

namespace caelumix {

std::string no_gpu_message(const std::string& detail) {
  std::string message = "Caelumix needs a GPU that it can reach through WebGPU (DX12, Vulkan or Metal)";
  if (detail.empty()) return message + ".";
  // One sentence: the GPU layer's reason follows, without its own capital and full stop.
  std::string reason = detail;
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' &&
      !(reason[1] >= 'A' && reason[1] <= 'Z')) {
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  }
  return message + "; " + reason + ".";
}

void App::update(Frame&) {
  // The editor draws here; until then the frame shows the clear colour.
}

GpuResult<std::unique_ptr<ShellApp>> create_app(const CreationContext& context) {
  if (!context.render_state) {
    return GpuResult<std::unique_ptr<ShellApp>>::failure(no_gpu_message(context.gpu_error));
  }
  return std::unique_ptr<ShellApp>(std::make_unique<App>());
}

}  // namespace caelumix
