#pragma once

// The `cmxp` preset text: reading with exact messages and lines, and canonical writing.

#include "core/preset/preset.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace caelumix {

// The first fault of a text: one sentence and the 1-based line it belongs to.
struct ParseError {
  std::string message;
  std::uint32_t line = 0;
  bool operator==(const ParseError&) const = default;
};

// "line {}: {}".
std::string parse_error_text(const ParseError& error);

// Either the preset the text describes or its first fault.
using ParseResult = std::variant<Preset, ParseError>;
ParseResult parse_preset(std::string_view text);

// The canonical text of a preset; never fails.
std::string write_preset(const Preset& preset);

// A whole value below 1e9 in magnitude as an integer, else four decimals with trailing
// zeros and point removed, rounded from the exact binary value (ties to even).
std::string format_number(float x);

// "#rrggbb", then the intensity when it is not exactly 1.
std::string format_color(const std::array<std::uint8_t, 3>& rgb, float intensity);
inline std::string format_color(const Color& c) { return format_color(c.rgb, c.intensity); }

}  // namespace caelumix
