#pragma once
// UTF-8 checks for text that comes from outside: file contents, paths, dropped names.

#include <string>
#include <string_view>

namespace caelumix {

// Whether every byte belongs to a well-formed UTF-8 sequence (no overlong forms, surrogates
// or code points above U+10FFFF).
bool is_utf8(std::string_view bytes);

// The bytes as displayable text: each maximal ill-formed subpart becomes one U+FFFD, as
// Unicode recommends; well-formed sequences are kept.
std::string lossy_utf8(std::string_view bytes);

}  // namespace caelumix
