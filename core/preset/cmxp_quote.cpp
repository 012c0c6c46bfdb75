#include "core/preset/cmxp_quote.h"

namespace caelumix {
namespace {

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Length of the well-formed UTF-8 character that starts at s[i], or 0 when none does
// (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut one).
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const unsigned char lead = byte_at(s, i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() - i < length) return 0;
  if (byte_at(s, i + 1) < low || byte_at(s, i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte_at(s, i + k) < 0x80 || byte_at(s, i + k) > 0xBF) return 0;
  }
  return length;
}

void append_escape(std::string& out, const char* prefix, unsigned value, int digits) {
  constexpr char HEX[] = "0123456789abcdef";
  out += prefix;
  for (int d = digits - 1; d >= 0; --d) out += HEX[(value >> (4 * d)) & 0xF];
}

}  // namespace

std::string quoted(std::string_view word) {
  std::string out = "`";
  std::size_t i = 0;
  for (std::size_t shown = 0; i < word.size() && shown < QUOTED_CHARS; ++shown) {
    const std::size_t length = utf8_length(word, i);
    const unsigned char lead = byte_at(word, i);
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      append_escape(out, "\\x", lead, 2);
      i += 1;
    } else if (lead == 0xC2 && byte_at(word, i + 1) < 0xA0) {  // U+0080 to U+009F
      append_escape(out, "\\u00", byte_at(word, i + 1), 2);
      i += 2;
    } else {
      out.append(word.substr(i, length));
      i += length;
    }
  }
  if (i < word.size()) out += "\u2026";
  out += '`';
  return out;
}

}  // namespace caelumix
