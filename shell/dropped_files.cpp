#include "shell/dropped_files.h"

#include <cstdint>

namespace caelumix {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// The bytes a lead byte asks for after it, and the range its first continuation byte must lie
// in (narrower than 80..BF where that rules out overlong forms, surrogates and code points
// past U+10FFFF). No continuation bytes: not a lead byte.
struct Lead {
  int continuations = 0;
  std::uint8_t low = 0x80, high = 0xBF;
};

Lead lead_of(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {0};
}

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

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      text.push_back(bytes[i++]);
      continue;
    }
    const Lead lead = lead_of(b);
    size_t end = i + 1;
    bool whole = lead.continuations > 0;
    for (int k = 0; whole && k < lead.continuations; ++k) {
      const std::uint8_t low = k == 0 ? lead.low : 0x80, high = k == 0 ? lead.high : 0xBF;
      if (end < bytes.size() && static_cast<std::uint8_t>(bytes[end]) >= low &&
          static_cast<std::uint8_t>(bytes[end]) <= high) {
        ++end;
      } else {
        whole = false;
      }
    }
    if (whole) {
      text.append(bytes.substr(i, end - i));
    } else {
      text.append(replacement);
    }
    i = end;
  }
  return text;
}

DroppedFile dropped_file_from_path(std::string_view native_path) {
  DroppedFile file;
  file.path = std::filesystem::path(std::string(native_path));
  const std::string_view last = final_component(native_path);
  file.name = utf8_lossy(last.empty() ? native_path : last);
  return file;
}

}  // namespace caelumix
