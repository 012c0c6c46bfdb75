/*
 * Recognizes white space by comparing UTF-8 bytes, and on that basis trims text, cuts it into
 * lines and cuts a line into words. space_at looks forward from an index and space_before looks
 * back from one; both return the number of bytes to step over. The results are views into the
 * caller's text, which must outlive them.
 */
#include "core/preset/cmxp_lines.h"

namespace caelumix {

namespace {

using u8 = unsigned char;

// U+0085, U+00A0 (two bytes, after C2).
bool space2(u8 a, u8 b) { return a == 0xc2 && (b == 0x85 || b == 0xa0); }

// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 (three bytes).
bool space3(u8 a, u8 b, u8 c) {
  if (a == 0xe1) return b == 0x9a && c == 0x80;
  if (a == 0xe2 && b == 0x80) return c <= 0x8a ? c >= 0x80 : (c == 0xa8 || c == 0xa9 || c == 0xaf);
  if (a == 0xe2) return b == 0x81 && c == 0x9f;
  if (a == 0xe3) return b == 0x80 && c == 0x80;
  return false;
}

bool space1(u8 a) { return (a >= 0x09 && a <= 0x0d) || a == 0x20; }

}  // namespace

std::size_t space_at(std::string_view s, std::size_t i) {
  // i must not exceed s.size(), or this unsigned difference wraps round and the length tests below
  // stop protecting the reads.
  const std::size_t left = s.size() - i;
  if (left >= 1 && space1(static_cast<u8>(s[i]))) return 1;
  if (left >= 2 && space2(static_cast<u8>(s[i]), static_cast<u8>(s[i + 1]))) return 2;
  if (left >= 3 && space3(static_cast<u8>(s[i]), static_cast<u8>(s[i + 1]), static_cast<u8>(s[i + 2])))
    return 3;
  return 0;
}

std::size_t space_before(std::string_view s, std::size_t end) {
  if (end >= 1 && space1(static_cast<u8>(s[end - 1]))) return 1;
  if (end >= 2 && space2(static_cast<u8>(s[end - 2]), static_cast<u8>(s[end - 1]))) return 2;
  if (end >= 3 &&
      space3(static_cast<u8>(s[end - 3]), static_cast<u8>(s[end - 2]), static_cast<u8>(s[end - 1])))
    return 3;
  return 0;
}

std::string_view trim_space(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end) {
    std::size_t n = space_at(s, begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    std::size_t n = space_before(s, end);
    if (n == 0 || end - n < begin) break;
    end -= n;
  }
  return s.substr(begin, end - begin);
}

bool LineSplitter::next(std::string_view& line, std::size_t& number) {
  if (done_ || rest_.empty()) return false;
  std::size_t nl = rest_.find('\n');
  if (nl == std::string_view::npos) {
    line = rest_;
    // rest_ still holds the last line here, so this flag is what ends the next call.
    done_ = true;
  } else {
    line = rest_.substr(0, nl);
    // `a\r\n` gives `a`; a last line without a line feed keeps its carriage return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rest_.remove_prefix(nl + 1);
  }
  number = ++number_;
  return true;
}

Words split_words(std::string_view line) {
  Words words;
  std::size_t i = 0, index = 0;
  while (i < line.size()) {
    std::size_t n = space_at(line, i);
    if (n > 0) {
      i += n;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && space_at(line, i) == 0) ++i;
    std::string_view word = line.substr(start, i - start);
    if (index == 0) words.keyword = word;
    else if (index - 1 < MAX_ARGS) words.first_args[index - 1] = word;
    ++index;
  }
  // The keyword is not an argument: `stop 0.5 #ffffff` leaves index at 3 and count at 2. A blank
  // line gives an empty keyword and 0.
  words.count = index > 0 ? index - 1 : 0;
  return words;
}

}  // namespace caelumix
