#pragma once
// Drives the GUI without a window or GPU: an ImGui context with the editor's fonts and theme,
// an item log, and input simulated frame by frame the way the GLFW backend feeds ImGui 1.86
// (pointer position and buttons, wheel, keys by GLFW's codes, typed characters).
//
//   HeadlessGui gui;
//   auto ui = [&] { gui::drag_value("speed", value, {.min = 0, .max = 10}); };
//   gui.frame(ui);                     // draw once, so the log knows where things are
//   gui.drag("speed", {40, 0}, ui);    // press on it, move 40 points right, release
//
// Every input call runs whole frames of `ui`; afterwards log() holds the items of the last one.

#include "shell/frame.h"
#include "shell/item_log.h"

#include <imgui.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace caelumix::test {

// Frame services recorded for tests: the test supplies dropped files and pixels per point;
// repaint requests, titles and paint callbacks are kept.
class RecordingFrame : public Frame {
 public:
  struct Paint {
    ImDrawList* list;
    ImVec2 min, max;
    std::shared_ptr<PaintCallback> callback;
  };

  const std::vector<DroppedFile>& dropped_files() const override { return dropped_; }
  void request_repaint() override { ++repaints_; }
  float pixels_per_point() const override { return pixels_per_point_; }
  void set_title(const std::string& title) override { titles_.push_back(title); }
  void add_paint_callback(ImDrawList* list, ImVec2 min, ImVec2 max,
                          std::shared_ptr<PaintCallback> callback) override {
    paints_.push_back({list, min, max, std::move(callback)});
  }

  // Files that the next frame reports as dropped (they are gone after that frame).
  void drop(std::vector<DroppedFile> files) { dropped_ = std::move(files); }
  void set_pixels_per_point(float value) { pixels_per_point_ = value; }
  // Called before a frame: forgets the last frame's repaint requests and paint callbacks.
  void start_frame();
  // Called after a frame: the dropped files have been delivered.
  void finish_frame() { dropped_.clear(); }

  int repaint_requests() const { return repaints_; }  // in the last frame
  const std::vector<std::string>& titles() const { return titles_; }  // every one set, in order
  const std::vector<Paint>& paints() const { return paints_; }        // of the last frame

 private:
  std::vector<DroppedFile> dropped_;
  float pixels_per_point_ = 1;
  int repaints_ = 0;
  std::vector<std::string> titles_;
  std::vector<Paint> paints_;
};

// Modifier keys held during an input call.
enum Modifiers : int {
  no_modifiers = 0,
  ctrl = 1 << 0,
  shift = 1 << 1,
  alt = 1 << 2,
  super = 1 << 3,
};

class HeadlessGui {
 public:
  using Ui = std::function<void()>;

  explicit HeadlessGui(ImVec2 display_size = {1440, 880}, float pixels_per_point = 1);
  ~HeadlessGui();
  HeadlessGui(const HeadlessGui&) = delete;
  HeadlessGui& operator=(const HeadlessGui&) = delete;

  // One NewFrame / ui / Render with the input as it stands; the shell's frame services of
  // shell() are started and finished around it.
  void frame(const Ui& ui);
  void frames(int count, const Ui& ui);

  ImGuiContext* context() const { return context_; }
  RecordingFrame& shell() { return shell_; }
  void set_display_size(ImVec2 size);

  // The items drawn in the last frame.
  const ItemLog& log() const { return log_; }
  // The first item of the last frame with this id text (within `scope` when given); records a
  // test failure and returns an empty item when there is none.
  const LoggedItem& item(std::string_view id_text, std::string_view scope = {}) const;
  bool has(std::string_view id_text, std::string_view scope = {}) const;

  // Pointer. Each runs frames of `ui`: moving is one frame; a click is a frame hovering the
  // point, a frame pressing and a frame releasing.
  void move_to(ImVec2 point, const Ui& ui);
  void press(const Ui& ui, int button = 0);
  void release(const Ui& ui, int button = 0);
  // Moves the pointer and presses in the same frame, as a pen's touch or a jump of the pointer.
  void press_at(ImVec2 point, const Ui& ui, int button = 0);
  void click_at(ImVec2 point, const Ui& ui, int modifiers = no_modifiers, int button = 0);
  void double_click_at(ImVec2 point, const Ui& ui);
  // Presses at `from`, moves by `delta` points in `steps` frames, releases.
  void drag_from(ImVec2 from, ImVec2 delta, const Ui& ui, int steps = 8);
  // Turns the wheel over `point` (one frame): positive y scrolls up, as GLFW reports it.
  void scroll_at(ImVec2 point, ImVec2 wheel, const Ui& ui);
  // The same at the centre of the item of the last frame with this id text (and scope).
  void click(std::string_view id_text, const Ui& ui, int modifiers = no_modifiers);
  void click_in(std::string_view scope, std::string_view id_text, const Ui& ui);
  void double_click(std::string_view id_text, const Ui& ui);
  void drag(std::string_view id_text, ImVec2 delta, const Ui& ui, int steps = 8);
  // Holds a pointer button down (or lets it go) from the next frame on, without a frame.
  void hold(int button, bool down);
  ImVec2 pointer() const;

  // Keyboard, with GLFW key codes: a frame with the key down (and the modifiers held), then a
  // frame with it released.
  void key(int glfw_key, const Ui& ui, int modifiers = no_modifiers);
  // Types UTF-8 text as characters in one frame.
  void type(std::string_view text, const Ui& ui);
  // Holds the modifier keys from the next frame on, without a frame.
  void hold_modifiers(int modifiers);

 private:
  void set_modifiers(int modifiers);  // the held ones and these

  ImGuiContext* context_ = nullptr;
  ItemLog log_;
  RecordingFrame shell_;
  int held_modifiers_ = no_modifiers;
  LoggedItem missing_;  // what item() answers when there is no such item
};

}  // namespace caelumix::test
