/*
 * Decides when to draw from a count of owed frames, a repaint flag, the text input flag and the
 * time of the last frame. The event loop reports input and frames here; frame_due() and wait()
 * pick their interval by the same test, so a wait runs out just when a frame falls due.
 */
#include "shell/frame_pacing.h"

#include <algorithm>

namespace caelumix {

// Sets the count instead of adding to it, so a burst of events still owes only three frames.
void FramePacing::input_arrived() { owed_ = settle_frames; }

void FramePacing::request_repaint() { repaint_ = true; }

void FramePacing::frame_started(Clock::time_point now) {
  owed_ = std::max(owed_ - 1, 0);
  repaint_ = false;
  last_frame_ = now;
}

void FramePacing::frame_ended(bool text_input) { text_input_ = text_input; }

void FramePacing::frame_skipped(Clock::time_point now) {
  last_frame_ = now;
  if (!owes_frame()) repaint_ = true;  // a caret frame that failed is tried again too
}

void FramePacing::forget_owed_frames() {
  owed_ = 0;
  repaint_ = false;
}

bool FramePacing::frame_due(Clock::time_point now) const {
  if (owes_frame()) return now >= last_frame_ + frame_interval;
  return text_input_ && now >= last_frame_ + caret_interval;
}

FramePacing::Wait FramePacing::wait(Clock::time_point now) const {
  if (!owes_frame() && !text_input_) return {};
  const Clock::time_point next = last_frame_ + (owes_frame() ? frame_interval : caret_interval);
  // An overdue frame gives a zero wait, not a negative one.
  return {false, std::max(next - now, Clock::duration::zero())};
}

}  // namespace caelumix
