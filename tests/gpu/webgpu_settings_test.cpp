// The GPU layer's environment settings.
#include "core/gpu/gpu_context.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace caelumix {
namespace {

// Runs the settings parser against a map in place of the process environment. A name missing from
// the map gives nullptr, while a name mapped to "" gives a pointer to an empty string, so a test
// can set the two apart.
GpuResult<GpuSettings> settings_with(const std::map<std::string, std::string>& env) {
  return gpu_settings_from_environment([&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(GpuSettings, DefaultsWithNothingSet) {
  auto settings = settings_with({});
  // Must be fatal: the lines below read through `settings`, which holds a value only when ok.
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_TRUE(settings->backends.empty());
  EXPECT_FALSE(settings->debug);
  EXPECT_TRUE(settings->validation);
}

TEST(GpuSettings, BackendOverrideListsBackendsInOrder) {
  struct Case {
    std::string value;
    std::vector<WGPUBackendType> backends;
  };
  // Names match in any case, spaces around a comma are dropped, and the result keeps the order
  // written rather than a sorted one. A variable set to "" gives the same empty list as an unset
  // one.
  const Case cases[] = {
      {"vulkan", {WGPUBackendType_Vulkan}},
      {"GL", {WGPUBackendType_OpenGL}},
      {"gles,opengl", {WGPUBackendType_OpenGLES, WGPUBackendType_OpenGL}},
      {" dx12 , Vulkan ", {WGPUBackendType_D3D12, WGPUBackendType_Vulkan}},
      {"", {}},
  };
  for (const Case& c : cases) {
    auto settings = settings_with({{"WEBGPU_BACKEND", c.value}});
    ASSERT_TRUE(settings.ok()) << c.value << ": " << settings.error();
    EXPECT_EQ(settings->backends, c.backends) << c.value;
  }
}

TEST(GpuSettings, FlagsAndTheirFaults) {
  auto on = settings_with({{"WEBGPU_DEBUG", "1"}, {"WEBGPU_VALIDATION", "off"}});
  ASSERT_TRUE(on.ok()) << on.error();
  EXPECT_TRUE(on->debug);
  EXPECT_FALSE(on->validation);

  // One unknown name fails the whole list, even after a valid one.
  auto bad_backend = settings_with({{"WEBGPU_BACKEND", "vulkan,null"}});
  ASSERT_FALSE(bad_backend.ok());
  EXPECT_EQ(bad_backend.error(),
            "WEBGPU_BACKEND names an unknown backend \"null\" (known: vulkan, d3d12, metal, "
            "opengles, opengl).");

  auto bad_flag = settings_with({{"WEBGPU_DEBUG", "maybe"}});
  ASSERT_FALSE(bad_flag.ok());
  EXPECT_EQ(bad_flag.error(), "WEBGPU_DEBUG must be 0 or 1, not \"maybe\".");
}

}  // namespace
}  // namespace caelumix
