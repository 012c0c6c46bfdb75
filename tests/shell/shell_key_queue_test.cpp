// Keys on their way to ImGui: what each frame sees of the key events that arrived before it.
#include "shell/key_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace caelumix {
namespace {

constexpr int CTRL = 341;  // GLFW's left control; letters are their capitals

InputEvent down(int key) { return InputEvent::key_event(key, 0, KeyAction::press, 0); }
InputEvent up(int key) { return InputEvent::key_event(key, 0, KeyAction::release, 0); }
InputEvent typed(char c) { return InputEvent::character_event(static_cast<unsigned char>(c)); }

// What frames see when the events of gaps[i] arrive before frame i, as ImGui 1.86 reads them:
// per frame, the keys down in code order ("^" for ctrl, after the letters) and, after a bar, the characters typed. Frames go on
// while the queue hands something over.
std::vector<std::string> frames_seen(const std::vector<std::vector<InputEvent>>& gaps) {
  KeyQueue queue;
  std::set<int> held;
  std::string characters;
  const auto reach_imgui = [&](const InputEvent& e) {
    if (e.kind == InputEvent::Kind::character) characters += static_cast<char>(e.character);
    else if (e.action == KeyAction::press) held.insert(e.key);
    else if (e.action == KeyAction::release) held.erase(e.key);
  };
  std::vector<std::string> frames;
  bool handed_over = false;
  for (std::size_t frame = 0; frame < gaps.size() || handed_over; ++frame) {
    if (frame < gaps.size())
      for (const InputEvent& e : gaps[frame])
        if (queue.arrive(e)) reach_imgui(e);
    std::string seen;
    for (int key : held) seen += key == CTRL ? '^' : static_cast<char>(key);
    frames.push_back(seen + "|" + characters);
    characters.clear();
    const std::vector<InputEvent> ready = queue.next_frame();
    for (const InputEvent& e : ready) reach_imgui(e);
    handed_over = !ready.empty();
    if (frame > 50) break;  // something never leaves the queue
  }
  return frames;
}

TEST(KeyQueue, EveryFrameSeesAtMostOneChangeOfAKeyAndChordsStayTogether) {
  struct Case {
    const char* what;
    std::vector<std::vector<InputEvent>> gaps;
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases = {
      {"a quick tap", {{down('A'), typed('a'), up('A')}}, {"A|a", "|"}},
      {"two presses of one key between two frames",
       {{down('B'), up('B'), down('B'), up('B')}},
       {"B|", "|", "B|", "|"}},
      {"typed quickly: each character with its key's press",
       {{down('A'), typed('a'), up('A'), down('B'), typed('b'), up('B')}},
       {"A|a", "B|b", "|"}},
      {"a chord whose ctrl comes up first", {{down(CTRL), down('S'), up(CTRL), up('S')}}, {"S^|", "|"}},
      {"ctrl held before, let go before the s",
       {{down(CTRL)}, {down('S'), up(CTRL), up('S')}},
       {"^|", "S^|", "|"}},
      // Nothing pressed in the gap of the release: it reaches the very next frame.
      {"pressed in one frame, released in a later one", {{down('A')}, {}, {up('A')}}, {"A|", "A|", "|"}},
      {"released while another key is held", {{down('A')}, {down('B')}, {up('A')}}, {"A|", "AB|", "B|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frames_seen(c.gaps), c.frames);
  }
}

}  // namespace
}  // namespace caelumix
