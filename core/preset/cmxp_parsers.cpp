/*
 * Turns single words of a preset's text into numbers, colours and enum values, and words the fault
 * when one does not fit. Most parsers work on a local value and store it last, so a refused word
 * leaves `out` as it was; parse_numbers fills its array one element at a time and may leave it
 * partly written. The word lookups return an empty optional instead of a message, and their caller
 * phrases the fault. No state is shared, and range checks are a separate step after the number is
 * read.
 */
#include "core/preset/cmxp_parsers.h"

#include "core/preset/cmxp.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace caelumix {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is no hexadecimal digit, which parse_color tests before it
// combines two digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Fault not_a_number(std::string_view word) { return quoted(word) + " is not a number"; }

// The index of the matching word becomes the enum value, so each word table must list its words in
// the order of the enumerators, counted from 0.
template <class Enum, std::size_t N>
std::optional<Enum> word_of(const std::array<std::string_view, N>& words, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (words[i] == word) return static_cast<Enum>(i);
  return std::nullopt;
}

}  // namespace

Fault parse_number(std::string_view word, float& out) {
  // Check the grammar here (from_chars also takes inf, nan and hexadecimal forms):
  // a sign, digits with an optional point, an optional exponent.
  std::size_t i = 0;
  const std::size_t n = word.size();
  const bool negative = i < n && word[i] == '-';
  if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
  const std::size_t body = i;
  // Order of magnitude of the first significant digit, to tell underflow from overflow.
  long long magnitude = 0;
  // Counts the digits on both sides of the point, so `5.` and `.5` pass while a lone sign or point
  // is refused below.
  std::size_t digits = 0;
  bool significant = false;
  for (; i < n && is_digit(word[i]); ++i, ++digits) {
    // `123` ends with magnitude 2, one step for each digit after the first significant one.
    if (significant) ++magnitude;
    else if (word[i] != '0') significant = true;
  }
  if (i < n && word[i] == '.') {
    for (++i; i < n && is_digit(word[i]); ++i, ++digits) {
      if (significant) continue;
      // Each place up to and including the first significant digit lowers the magnitude: `0.05`
      // ends at -2.
      --magnitude;
      if (word[i] != '0') significant = true;
    }
  }
  if (digits == 0) return not_a_number(word);
  if (i < n && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    const bool minus = i < n && word[i] == '-';
    if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
    long long exponent = 0;
    std::size_t exp_digits = 0;
    // The exponent stops growing once it reaches 1,000,000,000, so a long run of digits cannot
    // overflow it; the remaining digits are still consumed, or the end check below would refuse
    // the word.
    for (; i < n && is_digit(word[i]); ++i, ++exp_digits)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (word[i] - '0');
    if (exp_digits == 0) return not_a_number(word);
    magnitude += minus ? -exponent : exponent;
  }
  if (i != n) return not_a_number(word);

  // from_chars gives the nearest float; it takes no leading plus.
  const std::string_view text = word.substr(negative ? 0 : body);
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports the same error for too small and too large, so the magnitude decides:
  // `1e-60` has -60 and becomes zero with its sign kept, `1e60` has 60 and is refused.
  if (ec == std::errc::result_out_of_range && (!significant || magnitude < 0))
    value = negative ? -0.0f : 0.0f;  // too small to tell from zero
  else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return not_a_number(word);  // too large for a float
  out = value;
  return std::nullopt;
}

Fault parse_whole(std::string_view word, std::uint32_t& out) {
  std::size_t i = 0;
  if (i < word.size() && word[i] == '+') ++i;
  if (i == word.size()) return quoted(word) + " is not a whole number from 0";
  std::uint64_t value = 0;
  for (; i < word.size(); ++i) {
    if (!is_digit(word[i])) return quoted(word) + " is not a whole number from 0";
    value = value * 10 + static_cast<std::uint64_t>(word[i] - '0');
    // Checked after each digit, so the 64-bit value stays far from overflowing however long the
    // word is; 4294967295 passes and 4294967296 does not.
    if (value > std::numeric_limits<std::uint32_t>::max()) return quoted(word) + " is not a whole number from 0";
  }
  out = static_cast<std::uint32_t>(value);
  return std::nullopt;
}

// On a fault the numbers before the bad word are already in `out`, so pass a scratch array if the
// target must stay intact.
Fault parse_numbers(std::string_view keyword, Args args, std::size_t n, float* out) {
  if (args.count != n)
    return quoted(keyword) + " takes " + std::to_string(n) + " number" + (n == 1 ? "" : "s");
  for (std::size_t i = 0; i < n; ++i)
    if (Fault f = parse_number(args[i], out[i])) return f;
  return std::nullopt;
}

Fault parse_color(std::string_view keyword, Args args, Color& out) {
  if (args.count != 1 && args.count != 2)
    return quoted(keyword) + " takes a #rrggbb colour and maybe an intensity";
  std::string_view hex = args[0];
  Color color;
  // The length is settled first; the loop runs only while `ok` holds, so hex[1] to hex[6] exist
  // whenever they are read.
  bool ok = hex.size() == 7 && hex[0] == '#';
  for (std::size_t c = 0; ok && c < 3; ++c) {
    int hi = hex_value(hex[1 + 2 * c]), lo = hex_value(hex[2 + 2 * c]);
    ok = hi >= 0 && lo >= 0;
    // `#ff8000` gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0.
    if (ok) color.rgb[c] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  if (!ok) return quoted(hex) + " is not a #rrggbb colour";
  if (args.count == 2) {
    if (Fault f = parse_number(args[1], color.intensity)) return f;
    if (color.intensity < 0) return "an intensity is 0 or more";
  }
  out = color;
  return std::nullopt;
}

Fault check_range(const Bound& bound, float x) {
  // Both ends belong to the range. Not-a-number fails the comparisons, so a named bound refuses
  // it.
  if (bound.name.empty() || (bound.lo <= x && x <= bound.hi)) return std::nullopt;
  return std::string(bound.name) + " runs from " + format_number(bound.lo) + " to " + format_number(bound.hi);
}

Fault parse_detail(Args args, std::uint32_t& out) {
  if (args.count != 1) return "`detail` takes a whole number";
  std::uint32_t value = 0;
  if (Fault f = parse_whole(args[0], value)) return f;
  if (value < MIN_DETAIL || value > MAX_DETAIL) return "detail runs from 1 to " + std::to_string(MAX_DETAIL);
  out = value;
  return std::nullopt;
}

Fault parse_seed(Args args, std::uint32_t& out) {
  if (args.count != 1) return "`seed` takes a whole number";
  return parse_whole(args[0], out);
}

std::optional<BoxType> parse_box_type(std::string_view w) { return word_of<BoxType>(BOX_TYPE_WORDS, w); }
std::optional<BlendMode> parse_blend(std::string_view w) { return word_of<BlendMode>(BLEND_WORDS, w); }
std::optional<LightShape> parse_shape(std::string_view w) { return word_of<LightShape>(SHAPE_WORDS, w); }
std::optional<PlanetSurface> parse_surface(std::string_view w) {
  return word_of<PlanetSurface>(SURFACE_WORDS, w);
}

}  // namespace caelumix
