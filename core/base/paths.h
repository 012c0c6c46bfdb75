#pragma once
// Paths written as text with '/' separators, as dialogs, drops and the command line give them.

#include <string_view>

namespace caelumix {

// The final component, trailing separators ignored; empty for the root, "." and "..".
inline std::string_view final_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last == "." || last == "..") return {};
  return last;
}

}  // namespace caelumix
