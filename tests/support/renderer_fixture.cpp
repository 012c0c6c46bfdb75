/*
 * Makes one renderer on first use and turns the polled face readback into a blocking call:
 * render_face starts the work, and wait_for_face polls it until it leaves the waiting state.
 */
#include "tests/support/renderer_fixture.h"

#include <chrono>
#include <memory>

namespace caelumix::test {

const Renderer& shared_renderer() {
  // Never destroyed, like the shared device: Dawn objects must not be released at exit.
  static const std::shared_ptr<Renderer>* renderer = [] {
    const GpuContext& gpu = shared_gpu();
    return new std::shared_ptr<Renderer>(create_renderer(gpu.device, gpu.queue));
  }();
  return **renderer;
}

FacePoll wait_for_face(FaceReadback& readback, const GpuContext& gpu) {
  FacePoll poll;
  const bool finished = gpu.poll_until(
      [&] {
        // Each try overwrites poll, so after a timeout the caller still gets the last answer,
        // beside the recorded failure.
        poll = poll_face(readback, gpu);
        return poll.status != FacePoll::Status::waiting;
      },
      std::chrono::minutes(1));
  EXPECT_TRUE(finished) << "the face never came back";
  return poll;
}

// A named rvalue reference is an lvalue, so this calls the overload above, not itself.
FacePoll wait_for_face(FaceReadback&& readback, const GpuContext& gpu) { return wait_for_face(readback, gpu); }

FacePoll render_face_and_wait(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                              uint32_t samples, uint32_t march) {
  return wait_for_face(render_face(renderer, preset, face, side, samples, march), shared_gpu());
}

FacePoll render_face_and_wait(const Preset& preset, uint32_t face, uint32_t side, uint32_t samples,
                              uint32_t march) {
  return render_face_and_wait(shared_renderer(), preset, face, side, samples, march);
}

}  // namespace caelumix::test
