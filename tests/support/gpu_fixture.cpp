#include "tests/support/gpu_fixture.h"

#include <cstdio>

namespace caelumix::test {

namespace {

const GpuResult<GpuContext>& shared() {
  // Made once and never destroyed: releasing Dawn objects from static destructors at exit
  // races the library's own teardown, and the process ends right after anyway.
  static const GpuResult<GpuContext>* gpu = [] {
    auto* made = new GpuResult<GpuContext>(create_headless_gpu());
    if (made->ok()) {
      std::fprintf(stderr, "GPU tests on %s\n", made->value().describe().c_str());
    }
    return made;
  }();
  return *gpu;
}

}  // namespace

bool have_gpu() {
  const auto& gpu = shared();
  if (!gpu.ok()) ADD_FAILURE() << "No GPU for the tests: " << gpu.error();
  return gpu.ok();
}

const GpuContext& shared_gpu() {
  const auto& gpu = shared();
  if (!gpu.ok()) {
    std::fprintf(stderr, "No GPU for the tests: %s\n", gpu.error().c_str());
    std::abort();
  }
  return gpu.value();
}

const void* map_and_wait(const wgpu::Buffer& buffer, size_t size) {
  const GpuContext& gpu = shared_gpu();
  wgpu::PendingMap map = wgpu::map_read(buffer, 0, size);
  bool finished = gpu.poll_until([&] { return map.state() != wgpu::PendingMap::State::pending; });
  EXPECT_TRUE(finished) << "the buffer map never completed";
  EXPECT_EQ(map.state(), wgpu::PendingMap::State::mapped) << map.error();
  return map.state() == wgpu::PendingMap::State::mapped ? map.data() : nullptr;
}

}  // namespace caelumix::test
