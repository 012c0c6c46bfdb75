// Source panel speed, headless: the time of one frame of the right panel with the preset's text
// in it, against the toolkit's code editor alone and ImGui's own multi-line editor on the same
// text, size and font. The panel draws every frame; a frame in which the text did not change
// should cost what the editor costs, whatever the size of the text.
//   idle    the editor does not have the keyboard
//   focused the editor has the keyboard, nothing typed
//   typing  one character typed or deleted each frame: each frame reads the whole text
// Texts: Archipelago, 32 layers (the most the reader takes) of Archipelago's, and a text of
// about a megabyte (comment lines).
//   bench_source_view [frames]   (default 300)
#include "core/preset/cmxp.h"
#include "core/preset/presets.h"
#include "shell/item_log.h"
#include "shell/widgets.h"
#include "tests/support/headless_gui.h"
#include "ui/editor_state.h"
#include "ui/source_view.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace caelumix;
using Clock = std::chrono::steady_clock;

namespace {

enum class Mode { idle, focused, typing };
constexpr const char* MODE_NAMES[] = {"idle", "focused", "typing"};

// Lets ImGui grow the string it edits.
int resize_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

// Microseconds a frame of `body`, drawn in the right panel, over `frames` frames in the given
// mode. `editor_min` is where the editor's frame starts, known after one frame.
double time_frames(const std::function<void()>& body, std::string& text, Mode mode, int frames,
                   const std::function<ImVec2(const ItemLog&)>& editor_min) {
  test::HeadlessGui gui;
  const auto ui = [&] {
    gui::Panels panels;
    panels.right("source panel", {260, 180}, body);
  };
  gui.frame(ui);
  if (mode != Mode::idle) {
    const ImVec2 at = editor_min(gui.log());
    gui.click_at({at.x + 12, at.y + 6}, ui);
    gui.key(GLFW_KEY_END, ui);
  }
  // The item log copies every text it records; the program runs without one.
  ImGui::SetCurrentContext(gui.context());
  install_item_log(nullptr);
  gui.frames(10, ui);
  const std::size_t size = text.size();
  const Clock::time_point t0 = Clock::now();
  for (int i = 0; i < frames; ++i) {
    if (mode == Mode::typing) {
      if (text.size() == size) gui.type(" ", ui);
      else gui.key(GLFW_KEY_BACKSPACE, ui);
    } else {
      gui.frame(ui);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // A key press runs two frames.
  const int run = mode == Mode::typing ? frames + frames / 2 : frames;
  return seconds / run * 1e6;
}

std::string largest_preset_text() {
  Preset preset = EditorState(nullptr).preset;
  const std::vector<Layer> layers = preset.layers;
  preset.layers.clear();
  for (std::size_t i = 0; preset.layers.size() < 32; ++i) preset.layers.push_back(layers[i % layers.size()]);
  return write_preset(preset);
}

std::string megabyte_text() {
  std::string text = "cmxp 1\n";
  while (text.size() < (1u << 20)) text += "# a comment line of the kind a long preset might carry, 72 bytes long\n";
  return text + "name Long\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  struct Text {
    const char* name;
    std::string text;
  };
  const std::vector<Text> texts{{"Archipelago", write_preset(EditorState(nullptr).preset)},
                                {"32 layers", largest_preset_text()},
                                {"1 MB", megabyte_text()}};
  const auto logged_editor = [](const ItemLog& log) {
    const LoggedItem* editor = log.find("source");
    if (!editor) {
      std::fprintf(stderr, "no editor drawn\n");
      std::exit(1);
    }
    return editor->min;
  };
  std::printf("%-12s %9s %-8s %10s %10s %10s\n", "text", "bytes", "mode", "panel us", "editor us", "ImGui us");
  for (const Text& t : texts) {
    for (Mode mode : {Mode::idle, Mode::focused, Mode::typing}) {
      EditorState state(nullptr);
      state.source = t.text;
      const double panel = time_frames([&] { source_panel(state); }, state.source, mode, frames, logged_editor);
      std::string alone = t.text;
      const double editor = time_frames([&] { gui::code_editor("source", alone, 30); }, alone, mode, frames,
                                        logged_editor);
      // ImGui's editor as the toolkit sets it up, its height counted once.
      std::string bare = t.text;
      ImVec2 bare_min;
      const float rows = float(std::max<std::ptrdiff_t>(30, std::count(bare.begin(), bare.end(), '\n') + 1));
      const auto imgui_editor = [&] {
        ImGui::PushFont(gui::font(gui::Font::monospace));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 2));
        const ImVec2 size(ImGui::GetContentRegionAvail().x, rows * ImGui::GetFontSize() + 4);
        ImGui::InputTextMultiline("##source", bare.data(), bare.capacity() + 1, size,
                                  ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_CallbackResize,
                                  resize_string, &bare);
        bare_min = ImGui::GetItemRectMin();
        ImGui::PopStyleVar();
        ImGui::PopFont();
      };
      const double imgui = time_frames(imgui_editor, bare, mode, frames, [&](const ItemLog&) { return bare_min; });
      std::printf("%-12s %9zu %-8s %10.1f %10.1f %10.1f\n", t.name, t.text.size(), MODE_NAMES[int(mode)], panel,
                  editor, imgui);
    }
  }
  return 0;
}
