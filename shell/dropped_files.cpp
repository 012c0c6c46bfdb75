#include "shell/dropped_files.h"

#include "core/base/utf8.h"

#include <cstdint>

namespace caelumix {

namespace {

// The final component of a path written with '/' separators, trailing separators ignored;
// empty for the root, "." and "..".
std::string_view final_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last == "." || last == "..") return {};
  return last;
}

}  // namespace

DroppedFile dropped_file_from_path(std::string_view native_path) {
  DroppedFile file;
  file.path = std::filesystem::path(std::string(native_path));
  const std::string_view last = final_component(native_path);
  file.name = lossy_utf8(last.empty() ? native_path : last);
  return file;
}

}  // namespace caelumix
