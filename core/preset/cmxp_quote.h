#pragma once

// A word of the text as a message quotes it. Messages go to the status line, the source view
// and standard error, so a quoted word must keep them one short printable line whatever bytes
// the text holds.

#include <cstddef>
#include <string>
#include <string_view>

namespace caelumix {

// Characters of a word that a message shows; a longer word is cut there and ends in "…".
inline constexpr std::size_t QUOTED_CHARS = 40;

// The word between backticks (which mark words of the preset language inside a message),
// cut to QUOTED_CHARS characters. Control characters and bytes that are not UTF-8 count as
// one character each and are shown escaped: a C0 control, DEL or a stray byte as \x1b, a C1
// control as \u009b. Other characters are kept as they are.
std::string quoted(std::string_view word);

}  // namespace caelumix
