#pragma once
// Paths as text for messages: the operating system's bytes read as UTF-8, with every sequence
// that is not UTF-8 replaced by U+FFFD.

#include "core/base/utf8.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace caelumix {

// The whole path as displayable text.
std::string path_text(const std::filesystem::path& path);

// The final component as displayable text; the whole path when it has none.
std::string file_name_text(const std::filesystem::path& path);

}  // namespace caelumix
