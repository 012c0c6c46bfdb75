/*
 * Turns paths into displayable text; "/tmp/" has no final component, so file_name_text returns it
 * whole.
 */
#include "app/path_text.h"

namespace caelumix {

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string file_name_text(const std::filesystem::path& path) {
  const auto name = path.filename();
  return name.empty() ? path_text(path) : path_text(name);
}

}  // namespace caelumix
