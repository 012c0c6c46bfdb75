#pragma once
// A built-in preset by its name, for tests that draw or export one.

#include "core/preset/presets.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace caelumix::test {

inline const Preset& builtin(std::string_view name) {
  static const std::vector<Preset> presets = builtin_presets();
  for (const Preset& p : presets) {
    if (p.name == name) return p;
  }
  ADD_FAILURE() << "no built-in " << name;
  return presets.front();
}

}  // namespace caelumix::test
