#pragma once
// Files dropped on the window, as the shell reports them to the app.

#include "shell/frame.h"

#include <string>
#include <string_view>

namespace caelumix {

// A drop that gave a path in the operating system's own bytes: the path, and as its name the
// path's final component made text (the whole path when it has no final component). No bytes:
// the app reads the file itself.
DroppedFile dropped_file_from_path(std::string_view native_path);

}  // namespace caelumix
