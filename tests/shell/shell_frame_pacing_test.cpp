// The event loop's pacing on a clock of the test's own: an idle window draws nothing; input,
// repaint requests, an active text field and a skipped frame each bring the frames they should.
#include "shell/frame_pacing.h"

#include <gtest/gtest.h>

namespace caelumix {
namespace {

using Clock = FramePacing::Clock;
using std::chrono::milliseconds;

// Draws every frame that is due, the clock moving on a frame at a time, until the pacing
// would wait for an event; returns how many it drew.
int frames_until_idle(FramePacing& pacing, Clock::time_point& now) {
  int frames = 0;
  while (!pacing.wait(now).forever && frames < 1000) {
    if (pacing.frame_due(now)) {
      pacing.frame_started(now);
      pacing.frame_ended(false);
      ++frames;
    }
    now += FramePacing::frame_interval;
  }
  return frames;
}

TEST(FramePacing, InputBringsItsSettlingFramesAndThenTheLoopWaitsForEvents) {
  FramePacing pacing;
  Clock::time_point now = Clock::now();
  EXPECT_EQ(frames_until_idle(pacing, now), FramePacing::settle_frames);  // a new window
  EXPECT_FALSE(pacing.frame_due(now + std::chrono::hours(1)));
  pacing.input_arrived();
  EXPECT_TRUE(pacing.frame_due(now));
  EXPECT_EQ(frames_until_idle(pacing, now), FramePacing::settle_frames);
  // Input during the settling starts them over.
  pacing.input_arrived();
  pacing.frame_started(now);
  pacing.frame_ended(false);
  now += FramePacing::frame_interval;
  pacing.input_arrived();
  EXPECT_EQ(frames_until_idle(pacing, now), FramePacing::settle_frames);
}

TEST(FramePacing, ARepaintRequestBringsOneFrameAFrameIntervalLater) {
  FramePacing pacing;
  Clock::time_point now = Clock::now();
  frames_until_idle(pacing, now);
  pacing.frame_started(now);
  pacing.frame_ended(false);
  pacing.request_repaint();
  const FramePacing::Wait wait = pacing.wait(now + milliseconds(5));
  EXPECT_FALSE(wait.forever);
  EXPECT_EQ(wait.time, FramePacing::frame_interval - milliseconds(5));
  EXPECT_FALSE(pacing.frame_due(now + milliseconds(5)));
  EXPECT_TRUE(pacing.frame_due(now + FramePacing::frame_interval));
  now += FramePacing::frame_interval;
  EXPECT_EQ(frames_until_idle(pacing, now), 1);
}

TEST(FramePacing, AnActiveTextFieldIsRedrawnAtTheCaretInterval) {
  FramePacing pacing;
  Clock::time_point now = Clock::now();
  frames_until_idle(pacing, now);
  pacing.frame_started(now);
  pacing.frame_ended(true);
  const FramePacing::Wait wait = pacing.wait(now);
  EXPECT_FALSE(wait.forever);
  EXPECT_EQ(wait.time, FramePacing::caret_interval);
  EXPECT_FALSE(pacing.frame_due(now + FramePacing::caret_interval - milliseconds(1)));
  EXPECT_TRUE(pacing.frame_due(now + FramePacing::caret_interval));
  // Once the field is left, the loop waits for events again.
  pacing.frame_started(now + FramePacing::caret_interval);
  pacing.frame_ended(false);
  EXPECT_TRUE(pacing.wait(now).forever);
}

TEST(FramePacing, ASkippedFrameIsTriedAgainAFrameLaterAndAMinimisedWindowWaits) {
  FramePacing pacing;
  Clock::time_point now = Clock::now();
  frames_until_idle(pacing, now);
  pacing.frame_started(now);
  pacing.frame_ended(true);
  now += FramePacing::caret_interval;
  pacing.frame_skipped(now);  // the caret frame the surface could not give
  EXPECT_EQ(pacing.wait(now).time, FramePacing::frame_interval);
  EXPECT_TRUE(pacing.frame_due(now + FramePacing::frame_interval));

  pacing.input_arrived();
  pacing.forget_owed_frames();
  pacing.frame_ended(false);
  EXPECT_TRUE(pacing.wait(now).forever);
}

}  // namespace
}  // namespace caelumix
