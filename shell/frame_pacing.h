#pragma once
// When the event loop draws and how long it may sleep in between. An idle window draws
// nothing: frames come after input (and a few more while ImGui settles), on a repaint request,
// and a few times a second while a text field is active so its caret blinks.

#include <chrono>

namespace caelumix {

class FramePacing {
 public:
  using Clock = std::chrono::steady_clock;
  // Frames drawn after an input event, that event's own included: ImGui needs a frame or two
  // more to settle hover states, popups and sizes that depend on the frame before.
  static constexpr int settle_frames = 3;
  // The shortest time between two frames, for apps that repaint continuously.
  static constexpr Clock::duration frame_interval = std::chrono::microseconds(1000000 / 60);
  // How often an active text field is redrawn; ImGui's caret is on for 0.8 s, off for 0.4 s.
  static constexpr Clock::duration caret_interval = std::chrono::milliseconds(200);

  // Input that ImGui reads (keys, characters, pointer, focus, drops, size) has arrived.
  void input_arrived();
  // The app asked for the next frame without waiting for input.
  void request_repaint();
  // A frame starts now: it pays one owed frame and the pending repaint request.
  void frame_started(Clock::time_point now);
  // The frame that started has ended; `text_input` says whether a text field is active.
  void frame_ended(bool text_input);
  // The surface gave no frame: the frame stays owed and is tried again a frame later.
  void frame_skipped(Clock::time_point now);
  // Nothing can be drawn (the window is minimised): forget the owed frames.
  void forget_owed_frames();

  // Whether a frame is to be drawn now.
  bool frame_due(Clock::time_point now) const;
  // How long the loop may wait for events before it checks again; nothing: until an event.
  struct Wait {
    bool forever = true;
    Clock::duration time{};
  };
  Wait wait(Clock::time_point now) const;

 private:
  bool owes_frame() const { return owed_ > 0 || repaint_; }
  int owed_ = settle_frames;  // the first frames of a new window settle too
  bool repaint_ = false;
  bool text_input_ = false;
  Clock::time_point last_frame_{};
};

}  // namespace caelumix
