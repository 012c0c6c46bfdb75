/*
 * Builds a DroppedFile from a native path: the path takes the bytes as given, and only the name
 * goes through the lossy UTF-8 conversion.
 */
#include "shell/dropped_files.h"

#include "core/base/paths.h"
#include "core/base/utf8.h"

#include <cstdint>

namespace caelumix {

DroppedFile dropped_file_from_path(std::string_view native_path) {
  DroppedFile file;
  file.path = std::filesystem::path(std::string(native_path));
  const std::string_view last = final_component(native_path);
  file.name = lossy_utf8(last.empty() ? native_path : last);
  return file;
}

}  // namespace caelumix
