#include "core/base/utf8.h"

namespace caelumix {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// The length of the well-formed sequence starting at bytes[i], or, when there is none, the
// length of the maximal ill-formed subpart there (at least 1) as a negative number.
long sequence_at(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return 1;
  // Continuation bytes to follow, and the range allowed for the first of them (which rules out
  // overlong forms, surrogates and code points above U+10FFFF).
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
  std::size_t end = i + 1;
  int found = 0;
  while (found < follow && end < bytes.size()) {
    const auto next = static_cast<unsigned char>(bytes[end]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
    ++end;
    ++found;
  }
  const long length = static_cast<long>(end - i);
  return follow > 0 && found == follow ? length : -length;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const long n = sequence_at(bytes, i);
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const long n = sequence_at(bytes, i);
    if (n > 0) {
      text.append(bytes.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    } else {
      text.append(REPLACEMENT);
      i += static_cast<std::size_t>(-n);
    }
  }
  return text;
}

}  // namespace caelumix
