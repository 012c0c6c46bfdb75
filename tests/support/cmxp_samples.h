#pragma once

// Canonical preset texts for the reader and writer tests: the three built-in texts that are
// given whole (their sizes are pinned by the presets test).

#include <string_view>

#include "core/preset/presets.h"

namespace caelumix::samples {

inline std::string_view builtin_text(std::string_view file_name) {
  for (const BuiltinFile& file : builtin_files) {
    if (file.name == file_name) return file.text;
  }
  return {};
}

inline const std::string_view ARCHIPELAGO = builtin_text("archipelago.cmxp");
inline const std::string_view RETRO_CANYON = builtin_text("retro-canyon.cmxp");
inline const std::string_view CALIBRATION = builtin_text("calibration.cmxp");
inline const std::string_view ALL[] = {ARCHIPELAGO, RETRO_CANYON, CALIBRATION};

}  // namespace caelumix::samples
