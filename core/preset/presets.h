#pragma once

// The presets that ship inside the program: thirty cmxp texts, each with the
// file name it would have on disk. The editor lists them and starts from one.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/preset/preset.h"

namespace caelumix {

struct BuiltinFile {
  std::string_view name;  // a file name ending in ".cmxp"
  std::string_view text;  // canonical cmxp text
};

inline constexpr std::size_t BUILTIN_COUNT = 30;

// In the order the menus and the presets panel show them.
extern const std::array<BuiltinFile, BUILTIN_COUNT> builtin_files;

// The presets the files read to, in order, or for the first file that does not
// read, "presets/{file}: line {n}: {message}".
std::variant<std::vector<Preset>, std::string> read_builtin_files(
    std::span<const BuiltinFile> files);

// As read_builtin_files, but a file that does not read is a fault of the program
// itself: the message goes to standard error and the program stops.
std::vector<Preset> presets_or_stop(std::span<const BuiltinFile> files);

// The thirty built-in presets, read once when the editor is made.
std::vector<Preset> builtin_presets();

}  // namespace caelumix
