// Dropped files: a path's bytes made text the way Unicode recommends (each maximal part of an
// invalid sequence one U+FFFD), and the name a drop reports.
#include "shell/dropped_files.h"

#include "core/base/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace caelumix {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(DroppedFiles, InvalidSequencesBecomeOneReplacementCharacterEach) {
  struct Case {
    std::string bytes, text;
  };
  // The expected texts are what Python's bytes.decode("utf-8", "replace") gives.
  const Case cases[] = {
      {"plain.cmxp", "plain.cmxp"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE2\x80\xA6", "\xE2\x80\xA6"},
      {"\xF0\x9F\x8C\x85", "\xF0\x9F\x8C\x85"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\x80", fffd},                                   // a lone continuation byte
      {"\xC3", fffd},                                   // cut short at the end
      {"\xE2\x80", fffd},                               // two bytes of three: one character
      {"\xE2\x80x", fffd + "x"},
      {"\xF0\x9F\x8C" "x\xC3\xA9", fffd + "x\xC3\xA9"},
      {"\xC0\xAF", fffd + fffd},                        // overlong
      {"\xE0\x80\x80", fffd + fffd + fffd},             // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
}

// Encodes a code point as UTF-8 (no surrogates asked for).
std::string encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(DroppedFiles, ValidTextComesBackUnchanged) {
  std::mt19937 random(20261226);
  std::uniform_int_distribution<uint32_t> code_point(1, 0x10FFFF);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 40; ++i) {
      char32_t c = code_point(random);
      if (c >= 0xD800 && c <= 0xDFFF) c -= 0x1000;  // no surrogates
      text += encode(c);
    }
    ASSERT_EQ(lossy_utf8(text), text);
  }
}

TEST(DroppedFiles, TheNameIsThePathsFinalComponentAsText) {
  struct Case {
    std::string path, name;
  };
  const Case cases[] = {
      {"/home/sky/presets/dusk.cmxp", "dusk.cmxp"},
      {"dusk.cmxp", "dusk.cmxp"},
      {"/home/sky/presets/", "presets"},
      {"/home/sky/\xFF" "dusk.cmxp", fffd + "dusk.cmxp"},
      {"/", "/"},  // no final component: the whole path
      {"/home/..", "/home/.."},
  };
  for (const Case& c : cases) {
    const DroppedFile file = dropped_file_from_path(c.path);
    EXPECT_EQ(file.name, c.name) << c.path;
    ASSERT_TRUE(file.path);
    EXPECT_EQ(file.path->native(), c.path);  // the operating system's bytes, unconverted
    EXPECT_FALSE(file.bytes);
  }
}

}  // namespace
}  // namespace caelumix
