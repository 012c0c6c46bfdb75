#include "core/preset/presets.h"

#include "core/preset/cmxp.h"
#include "core/base/fatal.h"

namespace caelumix {

std::variant<std::vector<Preset>, std::string> read_builtin_files(
    std::span<const BuiltinFile> files) {
  std::vector<Preset> presets;
  presets.reserve(files.size());
  for (const BuiltinFile& file : files) {
    auto read = parse_preset(file.text);
    if (const ParseError* error = std::get_if<ParseError>(&read)) {
      return "presets/" + std::string(file.name) + ": " + parse_error_text(*error);
    }
    presets.push_back(std::get<Preset>(std::move(read)));
  }
  return presets;
}

std::vector<Preset> presets_or_stop(std::span<const BuiltinFile> files) {
  auto read = read_builtin_files(files);
  if (const std::string* message = std::get_if<std::string>(&read)) {
    // The texts are fixed when the program is built, so this is a bug, not bad input.
    fatal(*message);
  }
  return std::get<std::vector<Preset>>(std::move(read));
}

std::vector<Preset> builtin_presets() { return presets_or_stop(builtin_files); }

}  // namespace caelumix
