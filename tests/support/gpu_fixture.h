#pragma once
// One headless GPU device per test process, shared by every GPU test in it.

#include "core/gpu/gpu_context.h"

#include <gtest/gtest.h>

namespace caelumix::test {

// The process's device, made on first use. Fails the calling test (and every later one) with
// the bring-up message when there is no usable GPU.
const GpuContext& shared_gpu();

// True once shared_gpu() can be used; otherwise records a test failure with the reason.
bool have_gpu();

// Maps `buffer` for reading and polls until the map completes; fails the test on error.
// Returns the mapped bytes (valid until the buffer is unmapped).
const void* map_and_wait(const wgpu::Buffer& buffer, size_t size);

}  // namespace caelumix::test

// Skips nothing: a GPU test without a GPU fails, so a broken set-up is never mistaken for a pass.
#define CAELUMIX_REQUIRE_GPU() \
  do {                         \
    if (!::caelumix::test::have_gpu()) return; \
  } while (0)
