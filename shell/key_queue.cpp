#include "shell/key_queue.h"

#include <algorithm>

namespace caelumix {

bool KeyQueue::admit(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::character || event.action == KeyAction::repeat) return true;
  const bool changed_before = std::find(changed_.begin(), changed_.end(), event.key) != changed_.end();
  // A release after any press waits too: a quick ctrl+s whose ctrl comes up before the s still
  // reaches a frame as a chord.
  if (changed_before || (event.action == KeyAction::release && pressed_)) return false;
  changed_.push_back(event.key);
  pressed_ = pressed_ || event.action == KeyAction::press;
  return true;
}

bool KeyQueue::arrive(const InputEvent& event) {
  if (waiting_.empty() && admit(event)) return true;
  waiting_.push_back(event);
  return false;
}

std::vector<InputEvent> KeyQueue::next_frame() {
  changed_.clear();
  pressed_ = false;
  std::vector<InputEvent> ready;
  while (!waiting_.empty() && admit(waiting_.front())) {
    ready.push_back(waiting_.front());
    waiting_.pop_front();
  }
  return ready;
}

}  // namespace caelumix
