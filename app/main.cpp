#include "app/app.h"
#include "shell/window_shell.h"

#include <cstdio>

int main(int, char**) {
  caelumix::ShellOptions options;  // "Caelumix", 1440 x 880, at least 900 x 560, drops on
  auto result = caelumix::run_shell("Caelumix", options, &caelumix::create_app);
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
