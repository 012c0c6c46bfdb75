#include "app/app.h"
#include "app/file_io.h"
#include "shell/window_shell.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

int main(int argc, char** argv) {
  using namespace caelumix;
  // A save past a file-size limit or into a pipe whose reader went fails and says so; the
  // signals would end the program with the edits.
  ignore_write_signals();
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
