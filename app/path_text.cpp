#include "app/path_text.h"

namespace caelumix {

std::string lossy_utf8(std::string_view bytes) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      text += bytes[i++];
      continue;
    }
    // Continuation bytes to follow, and the range allowed for the first of them (which rules
    // out overlong forms, surrogates and code points above U+10FFFF).
    int follow = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    size_t end = i + 1;
    int found = 0;
    while (found < follow && end < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[end]);
      if (next < low || next > high) break;
      low = 0x80;
      high = 0xBF;
      ++end;
      ++found;
    }
    if (follow > 0 && found == follow) {
      text.append(bytes.substr(i, end - i));
    } else {
      text += replacement;
    }
    i = end;
  }
  return text;
}

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string file_name_text(const std::filesystem::path& path) {
  const auto name = path.filename();
  return name.empty() ? path_text(path) : path_text(name);
}

}  // namespace caelumix
