// libFuzzer target: any bytes are a preset or a fault on one of their lines, and any
// preset that reads is written as a text that reads back and settles.

#include "core/preset/cmxp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace caelumix;

namespace {

void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

std::size_t count_lines(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseResult read = parse_preset(text);
  if (const auto* error = std::get_if<ParseError>(&read)) {
    const std::size_t lines = count_lines(text);
    if (error->line < 1 || error->line > (lines > 0 ? lines : 1) || error->message.empty())
      fail("fault outside the text's lines", text);
    return 0;
  }
  const std::string written = write_preset(std::get<Preset>(read));
  ParseResult again = parse_preset(written);
  if (!std::holds_alternative<Preset>(again)) fail("written text does not read", written);
  const std::string settled = write_preset(std::get<Preset>(again));
  ParseResult third = parse_preset(settled);
  if (!std::holds_alternative<Preset>(third) || write_preset(std::get<Preset>(third)) != settled)
    fail("written text does not settle", settled);
  return 0;
}
