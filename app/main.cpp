#include "app/app.h"
#include "shell/window_shell.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

int main(int argc, char** argv) {
  using namespace caelumix;
  // One optional argument: a preset file to open. Further arguments are ignored.
  std::optional<std::filesystem::path> open_path;
  if (argc > 1) open_path = std::filesystem::path(argv[1]);
  auto shared_queue = std::make_shared<SharedQueue>();

  ShellOptions options;  // "Caelumix", 1440 x 880, at least 900 x 560, drops on
  options.on_surface_error = [shared_queue](SurfaceError error) { return on_surface_error(shared_queue, error); };
  auto result = run_shell("Caelumix", options, [&](const CreationContext& context) {
    return create_app(context, open_path, shared_queue);
  });
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
