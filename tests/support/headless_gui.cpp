/*
 * Simulates a user by writing pointer, wheel, key and character input straight into an ImGui
 * context's IO and then running whole frames, with no window behind it. Gestures such as clicks
 * and drags are sequences of calls that end in frame(), which empties the item log and refills it
 * while the ui draws. Calls that name a widget take its position from the last frame's log, so a
 * frame must have been drawn before them.
 */
#include "tests/support/headless_gui.h"

#include "shell/gui_style.h"
#include "shell/imgui_input.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace caelumix::test {
namespace {

// A fixed step makes ImGui's clock count frames instead of real time: 20 frames are always a third
// of a second.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// The input of `context`, made current so that the calls after this one reach it.
ImGuiIO& io_of(ImGuiContext* context) {
  ImGui::SetCurrentContext(context);
  return ImGui::GetIO();
}

}  // namespace

void RecordingFrame::start_frame() {
  repaints_ = 0;
  paints_.clear();
}

HeadlessGui::HeadlessGui(ImVec2 display_size, float pixels_per_point) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  setup_gui(pixels_per_point);
  ImGuiIO& io = ImGui::GetIO();
  // Without these names ImGui neither reads nor writes its files, so window positions don't carry
  // over between runs.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_size;
  io.DisplayFramebufferScale = ImVec2(pixels_per_point, pixels_per_point);
  io.DeltaTime = kFrameSeconds;
  gui::use_glfw_key_codes(io);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // NewFrame asserts that the font atlas is built, and no renderer backend is here to do it; the
  // returned pixels go unused.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);  // builds the atlas
  install_item_log(&log_);
  shell_.set_pixels_per_point(pixels_per_point);
  // Building a second driver leaves the caller's context current; frame() and the input calls do
  // switch to their own.
  if (previous) ImGui::SetCurrentContext(previous);
}

HeadlessGui::~HeadlessGui() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::DestroyContext(context_);
  // If context_ was the current one it no longer exists, so it must not be made current again.
  if (previous != context_) ImGui::SetCurrentContext(previous);
}

void HeadlessGui::frame(const Ui& ui) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DeltaTime = kFrameSeconds;
  log_.clear();
  shell_.start_frame();
  ImGui::NewFrame();
  if (ui) ui();
  ImGui::Render();
  shell_.finish_frame();
  // Characters are taken by the frame that saw them; the wheel turns for one frame.
  ImGuiIO& io = ImGui::GetIO();
  // Cleared after Render, otherwise one scroll_at would go on scrolling in every later frame.
  io.MouseWheel = 0;
  io.MouseWheelH = 0;
}

void HeadlessGui::frames(int count, const Ui& ui) {
  for (int i = 0; i < count; ++i) frame(ui);
}

void HeadlessGui::set_display_size(ImVec2 size) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DisplaySize = size;
}

const LoggedItem& HeadlessGui::item(std::string_view id_text, std::string_view scope) const {
  const LoggedItem* found = scope.empty() ? log_.find(id_text) : log_.find_in(scope, id_text);
  if (found) return *found;
  ADD_FAILURE() << "no item \"" << id_text << "\"" << (scope.empty() ? "" : " in ") << scope
                << " in the last frame";
  return missing_;
}

bool HeadlessGui::has(std::string_view id_text, std::string_view scope) const {
  return (scope.empty() ? log_.find(id_text) : log_.find_in(scope, id_text)) != nullptr;
}

ImVec2 HeadlessGui::pointer() const { return io_of(context_).MousePos; }

void HeadlessGui::hold(int button, bool down) { io_of(context_).MouseDown[button] = down; }

void HeadlessGui::move_to(ImVec2 point, const Ui& ui) {
  io_of(context_).MousePos = point;
  frame(ui);
}

void HeadlessGui::press(const Ui& ui, int button) {
  hold(button, true);
  frame(ui);
}

void HeadlessGui::release(const Ui& ui, int button) {
  hold(button, false);
  frame(ui);
}

void HeadlessGui::press_at(ImVec2 point, const Ui& ui, int button) {
  io_of(context_).MousePos = point;
  press(ui, button);
}

void HeadlessGui::click_at(ImVec2 point, const Ui& ui, int modifiers, int button) {
  set_modifiers(modifiers);
  move_to(point, ui);
  press(ui, button);
  release(ui, button);
  set_modifiers(no_modifiers);
}

// The two presses are two frames, about 33 ms, apart, well inside ImGui's default double-click
// time of 0.3 s.
void HeadlessGui::double_click_at(ImVec2 point, const Ui& ui) {
  move_to(point, ui);
  press(ui);
  release(ui);
  press(ui);
  release(ui);
}

void HeadlessGui::drag_from(ImVec2 from, ImVec2 delta, const Ui& ui, int steps) {
  move_to(from, ui);
  press(ui);
  // At least one step avoids dividing by zero. With a delta of 40 and 8 steps the pointer moves 5
  // points a frame, and the last step has t = 1, landing on the full delta.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    move_to(ImVec2(from.x + delta.x * t, from.y + delta.y * t), ui);
  }
  release(ui);
}

void HeadlessGui::scroll_at(ImVec2 point, ImVec2 wheel, const Ui& ui) {
  io_of(context_).MousePos = point;
  io_of(context_).MouseWheelH = wheel.x;
  io_of(context_).MouseWheel = wheel.y;
  frame(ui);
}

void HeadlessGui::click(std::string_view id_text, const Ui& ui, int modifiers) {
  // An item without width, such as the empty one returned after a failed lookup, gets no click.
  // The centre is worked out before the first frame clears the log that `found` refers to.
  if (const LoggedItem& found = item(id_text); found.max.x > found.min.x)
    click_at(found.centre(), ui, modifiers);
}

void HeadlessGui::click_in(std::string_view scope, std::string_view id_text, const Ui& ui) {
  if (const LoggedItem& found = item(id_text, scope); found.max.x > found.min.x)
    click_at(found.centre(), ui);
}

void HeadlessGui::double_click(std::string_view id_text, const Ui& ui) {
  if (const LoggedItem& found = item(id_text); found.max.x > found.min.x)
    double_click_at(found.centre(), ui);
}

void HeadlessGui::drag(std::string_view id_text, ImVec2 delta, const Ui& ui, int steps) {
  if (const LoggedItem& found = item(id_text); found.max.x > found.min.x)
    drag_from(found.centre(), delta, ui, steps);
}

void HeadlessGui::set_modifiers(int modifiers) {
  // Held modifiers are merged into every call, so passing no_modifiers returns to the held set:
  // with ctrl held (1), shift (2) gives 3, then 1 again.
  modifiers |= held_modifiers_;
  ImGuiIO& io = io_of(context_);
  io.KeyCtrl = (modifiers & ctrl) != 0;
  io.KeyShift = (modifiers & shift) != 0;
  io.KeyAlt = (modifiers & alt) != 0;
  io.KeySuper = (modifiers & super) != 0;
  gui::feed_key(io, GLFW_KEY_LEFT_CONTROL, io.KeyCtrl);
  gui::feed_key(io, GLFW_KEY_LEFT_SHIFT, io.KeyShift);
  gui::feed_key(io, GLFW_KEY_LEFT_ALT, io.KeyAlt);
  gui::feed_key(io, GLFW_KEY_LEFT_SUPER, io.KeySuper);
}

void HeadlessGui::hold_modifiers(int modifiers) {
  held_modifiers_ = modifiers;
  // Applies the new set at once, which also lets go of keys held before but absent from it.
  set_modifiers(no_modifiers);
}

void HeadlessGui::key(int glfw_key, const Ui& ui, int modifiers) {
  set_modifiers(modifiers);
  gui::feed_key(io_of(context_), glfw_key, true);
  frame(ui);
  gui::feed_key(io_of(context_), glfw_key, false);
  frame(ui);
  set_modifiers(no_modifiers);
}

void HeadlessGui::type(std::string_view text, const Ui& ui) {
  ImGui::SetCurrentContext(context_);
  // ImGui wants a null-terminated string, which a string_view needn't be, hence the copy.
  ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
  frame(ui);
}

}  // namespace caelumix::test
