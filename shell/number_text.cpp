// Numbers as the widgets show them and read them back.
#include "shell/number_text.h"
#include "shell/widgets.h"

#include <charconv>
#include <cmath>
#include <string>

namespace caelumix {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Rounds a fixed-notation number text to `decimals` decimals, half away from zero.
std::string round_decimals(std::string digits, int decimals) {
  const size_t point = digits.find('.');
  // Text with no more decimals than asked is returned unchanged, not padded with zeros.
  if (point == std::string::npos || digits.size() - point - 1 <= static_cast<size_t>(decimals))
    return digits;
  // The first dropped digit alone decides: "0.125" at 2 decimals sees '5' and becomes "0.13".
  const bool up = digits[point + 1 + decimals] >= '5';
  digits.resize(decimals > 0 ? point + 1 + decimals : point);
  if (!up) return digits;
  // Carries from the right: "9.96" at 1 decimal is cut to "9.9", both nines turn to 0, and the 1
  // put in front after the loop gives "10.0".
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    // The carry ran through all digits of a negative number, so the 1 goes behind the sign: "-0.0"
    // becomes "-10.0".
    if (digits[i] == '-') {
      digits.insert(digits.begin() + static_cast<std::ptrdiff_t>(i) + 1, '1');
      return digits;
    }
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return digits;
}

std::string drop_trailing_zeros(std::string digits) {
  // Without a point the zeros count: "100" must not become "1".
  if (digits.find('.') == std::string::npos) return digits;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  return digits;
}

}  // namespace

namespace gui {

std::string number_text(double value, bool whole, std::optional<int> decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (whole) {
    // The largest double has 309 digits before the point, so the text fits.
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::round(value),
                                   std::chars_format::fixed, 0);
    std::string digits(buffer, end.ptr);
    return digits == "-0" ? "0" : digits;
  }
  // As a float, 0.1f shows as "0.1"; its double value would show as 0.10000000149011612.
  const float single = static_cast<float>(value);
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::fixed);
  std::string digits(buffer, end.ptr);
  if (decimals) digits = drop_trailing_zeros(round_decimals(std::move(digits), std::max(*decimals, 0)));
  // -0.001 at 2 decimals passes through "-0.00" and "-0", and is shown as "0".
  if (digits == "-0") digits = "0";
  return digits;
}

}  // namespace gui

namespace gui_detail {

std::optional<double> parse_number_text(std::string_view text, std::string_view prefix,
                                        std::string_view suffix) {
  text = trim(text);
  // Both are optional and compared without outer blanks: with suffix " px", the texts "5 px",
  // "5px" and "5" all give 5.
  if (!prefix.empty() && text.starts_with(trim(prefix))) text = trim(text.substr(trim(prefix).size()));
  if (!suffix.empty() && text.ends_with(trim(suffix)))
    text = trim(text.substr(0, text.size() - trim(suffix).size()));
  // from_chars accepts a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars, not strtod: the decimal point must not follow the locale that a file dialog
  // library may have set.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text that is no number leaves end at the start, so it is refused here along with leftovers
  // such as "5 m". An out-of-range number is still read to its end and goes on.
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // "1e999" means a huge number, "1e-999" a tiny one.
    const size_t e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    const bool negative = text.front() == '-';
    return tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace gui_detail
}  // namespace caelumix
