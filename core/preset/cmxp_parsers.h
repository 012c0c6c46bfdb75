#pragma once

// The small parsers that the top level and the layer operations share. Each returns
// the fault's message, or nothing when the value was read into `out`.

#include "core/preset/cmxp_lines.h"
#include "core/preset/cmxp_quote.h"
#include "core/preset/preset.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace caelumix {

using Fault = std::optional<std::string>;

// A closed range of a quantity; `name` is what its range message calls it. A layer
// operation's range without a name of its own is called by the operation's keyword.
struct Bound {
  std::string_view name;
  float lo = -std::numeric_limits<float>::max();
  float hi = std::numeric_limits<float>::max();
};
// Every finite number.
inline constexpr Bound ANY{};

Fault parse_number(std::string_view word, float& out);
Fault parse_whole(std::string_view word, std::uint32_t& out);
// Exactly `n` words (1 to 3), each a number.
Fault parse_numbers(std::string_view keyword, Args args, std::size_t n, float* out);
Fault parse_color(std::string_view keyword, Args args, Color& out);
Fault check_range(const Bound& bound, float x);
Fault parse_detail(Args args, std::uint32_t& out);
// `seed`'s form: exactly one whole number.
Fault parse_seed(Args args, std::uint32_t& out);

std::optional<BoxType> parse_box_type(std::string_view word);
std::optional<BlendMode> parse_blend(std::string_view word);
std::optional<LightShape> parse_shape(std::string_view word);
std::optional<PlanetSurface> parse_surface(std::string_view word);

inline constexpr std::uint32_t MIN_DETAIL = 1;
inline constexpr std::uint32_t MAX_DETAIL = 8;

}  // namespace caelumix
