#pragma once

// Lines and words of a `cmxp` text. White space is the Unicode White_Space set,
// matched on its UTF-8 bytes so that any byte string can be read safely.

#include <array>
#include <cstddef>
#include <string_view>

namespace caelumix {

// Length of the white-space character that starts at s[i] (0 when there is none).
std::size_t space_at(std::string_view s, std::size_t i);

// Length of the white-space character that ends just before s[end] (0 when there is none).
std::size_t space_before(std::string_view s, std::size_t end);

// s without white space at either end.
std::string_view trim_space(std::string_view s);

// The lines of a text, split at line feeds; a carriage return just before a line feed is
// part of the break. A final line feed does not start another line.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text) : rest_(text) {}
  // The next line and its 1-based number; false at the end of the text.
  bool next(std::string_view& line, std::size_t& number);

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
  bool done_ = false;
};

// No operation takes more than three arguments, so a line keeps only its first few
// words (and the count of all) however long it is.
inline constexpr std::size_t MAX_ARGS = 4;

// A view of argument words: `count` is how many the line had, of which the first
// min(count, MAX_ARGS) are kept. Callers check the count before reading a word.
struct Args {
  const std::string_view* words = nullptr;
  std::size_t kept = 0;
  std::size_t count = 0;

  std::string_view operator[](std::size_t i) const { return i < kept ? words[i] : std::string_view{}; }
  // The arguments from index `from` on.
  Args from(std::size_t from) const {
    std::size_t skip = from < kept ? from : kept;
    return Args{words + skip, kept - skip, count > from ? count - from : 0};
  }
};

// A trimmed, non-empty line split into its keyword and arguments.
struct Words {
  std::string_view keyword;
  std::array<std::string_view, MAX_ARGS> first_args{};  // the rest of the arguments are only counted
  std::size_t count = 0;                                // arguments on the line

  Args args() const { return Args{first_args.data(), count < MAX_ARGS ? count : MAX_ARGS, count}; }
};

Words split_words(std::string_view line);

}  // namespace caelumix
