#pragma once
// Keys and typed characters on their way from the window to ImGui. ImGui 1.86 reads each key as
// down or up once a frame, so a frame must see at most one change of a key: a key that went down
// and up again between two frames (a quick tap, two presses of BackSpace, keys typed during a
// long frame) would otherwise be seen once or never. Events that would change a key a second
// time wait for a later frame, and everything after them waits with them, in order.

#include <cstdint>
#include <deque>
#include <vector>

namespace caelumix {

enum class KeyAction : std::uint8_t { press, release, repeat };

struct InputEvent {
  enum class Kind : std::uint8_t { key, character };
  Kind kind = Kind::key;
  int key = 0;  // the window system's key code, with its scancode and modifiers
  int scancode = 0;
  int mods = 0;
  KeyAction action = KeyAction::press;
  unsigned int character = 0;  // a typed character's code point

  static InputEvent key_event(int key, int scancode, KeyAction action, int mods) {
    return {Kind::key, key, scancode, mods, action, 0};
  }
  static InputEvent character_event(unsigned int c) { return {Kind::character, 0, 0, 0, KeyAction::press, c}; }
};

class KeyQueue {
 public:
  // An event from the window: true when it may reach ImGui at once, for the coming frame; false
  // when it waits (the queue keeps it).
  bool arrive(const InputEvent& event);
  // Once a frame has read its input: the waiting events that may now reach ImGui for the next
  // frame, in order; the others wait on.
  std::vector<InputEvent> next_frame();
  bool waiting() const { return !waiting_.empty(); }

 private:
  // Whether `event` may join the coming frame's input; notes what it changes.
  bool admit(const InputEvent& event);

  // The coming frame's input so far: the keys it changes, and whether one of them went down.
  std::vector<int> changed_;
  bool pressed_ = false;
  std::deque<InputEvent> waiting_;
};

}  // namespace caelumix
