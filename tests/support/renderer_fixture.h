#pragma once
// One Renderer per test process on the shared device: building the sky pipeline is slow on
// llvmpipe, so every GPU test in a program shares it.

#include "core/sky/renderer.h"
#include "tests/support/gpu_fixture.h"

namespace caelumix::test {

// The process's Renderer, made on first use. Call CAELUMIX_REQUIRE_GPU() first.
const Renderer& shared_renderer();

// Polls a face until it is ready or failed (a minute at most; a face that never comes back
// fails the test).
FacePoll wait_for_face(FaceReadback& readback, const GpuContext& gpu);
FacePoll wait_for_face(FaceReadback&& readback, const GpuContext& gpu);

// Renders one face with `renderer` and waits for it as above.
FacePoll render_face_and_wait(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                              uint32_t samples = 1, uint32_t march = 1);

// The same with the shared renderer.
FacePoll render_face_and_wait(const Preset& preset, uint32_t face, uint32_t side, uint32_t samples = 1,
                              uint32_t march = 1);

}  // namespace caelumix::test
