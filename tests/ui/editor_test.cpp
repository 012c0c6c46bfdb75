// The editor's per-frame update, headless: files that arrive through the host and by drops,
// saving, the shortcuts, the export row and the preview's camera. No GPU: the editor never
// exports here, and the preview's paint callbacks are only recorded.

#include "core/preset/cmxp.h"
#include "core/preset/presets.h"
#include "shell/imgui_input.h"
#include "tests/support/headless_gui.h"
#include "tests/support/recording_host.h"
#include "ui/editor_state.h"
#include "ui/export_row.h"
#include "ui/preview_widget.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace caelumix {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

constexpr std::string_view SKY = "cmxp 1\nname Evening Sky\nlayer sun {\n}\nlayer haze {\n}\n";

class EditorTest : public ::testing::Test {
 protected:
  void frame() { gui.frame(ui); }
  // A combo's list is placed in the frame after the click that opens it.
  void open_combo(std::string_view id) {
    gui.click(id, ui);
    frame();
  }

  test::HeadlessGui gui;
  EditorState state{nullptr};
  test::RecordingHost host;
  test::HeadlessGui::Ui ui = [this] { state.update(gui.shell(), host); };
};

TEST_F(EditorTest, StartsOnArchipelagoWithTheStartStatus) {
  frame();
  EXPECT_EQ(state.title, "Caelumix 0.6.3 - Archipelago");
  EXPECT_EQ(state.status, "Caelumix 0.6.3: pick a preset, drag the view to look around, export the strip.");
  EXPECT_EQ(state.preset.name, "Archipelago");
  EXPECT_EQ(state.source, write_preset(state.preset));
  EXPECT_EQ(state.selected, std::optional<std::size_t>(0));
  EXPECT_FALSE(state.file_name);
  EXPECT_FALSE(state.export_job);
  EXPECT_EQ(state.settings, ExportSettings{});
  EXPECT_EQ(state.settings.face_size, 1024u);
  EXPECT_EQ(state.presets.size(), 30u);
  EXPECT_EQ(*state.preview_preset, state.preset);
  EXPECT_EQ(state.synced, state.preset);
}

TEST_F(EditorTest, OpensQueuedFilesOldestFirstWithTheirStatus) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string status;
    std::string preset_after;  // the edited preset's name afterwards
  };
  const std::vector<Case> cases{
      {"sky.cmxp", bytes_of(SKY), "Opened sky.cmxp.", "Evening Sky"},
      {"bad.cmxp", bytes_of("cmxp 1\nname Other\nseed x\n"), "bad.cmxp: line 3: `x` is not a whole number from 0",
       "Evening Sky"},
      {"photo.cmxp", {0x89, 'P', 'N', 'G', 0xff, 0xfe}, "photo.cmxp is not text: a .cmxp is a text file.",
       "Evening Sky"},
      {"empty.cmxp", {}, "empty.cmxp: line 1: empty: a .cmxp starts with `cmxp 1`", "Evening Sky"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.loaded.push_back({c.name, c.bytes});
    frame();
    EXPECT_EQ(state.status, c.status);
    EXPECT_EQ(state.preset.name, c.preset_after);
  }
  // The file that read is the one remembered, and its text is shown in the canonical form.
  EXPECT_EQ(state.file_name, std::optional<std::string>("sky.cmxp"));
  EXPECT_EQ(state.title, "Caelumix 0.6.3 - Evening Sky");
  EXPECT_EQ(state.source, write_preset(std::get<Preset>(parse_preset(SKY))));
  EXPECT_EQ(state.selected, std::optional<std::size_t>(0));

  // Two queued before a frame come out in order: the last one stays.
  host.loaded.push_back({"first.cmxp", bytes_of("cmxp 1\nname First\n")});
  host.loaded.push_back({"second.cmxp", bytes_of("cmxp 1\nname Second\n")});
  frame();
  EXPECT_EQ(state.status, "Opened second.cmxp.");
  EXPECT_EQ(state.preset.name, "Second");
  EXPECT_FALSE(state.selected);  // no layers: nothing selected
}

TEST_F(EditorTest, HandlesEveryDroppedFileInOrder) {
  host.files["/home/u/readable.cmxp"] = bytes_of("cmxp 1\nname From Disk\n");
  gui.shell().drop({
      {std::nullopt, "carried.cmxp", bytes_of("cmxp 1\nname Carried\n")},
      {std::filesystem::path("/home/u/readable.cmxp"), "ignored name", std::nullopt},
      {std::filesystem::path("/home/u/binary.cmxp"), "binary.cmxp", std::vector<std::uint8_t>{0xff, 0x00}},
  });
  frame();
  // All three handled: the second opened, the third's message replaced its status.
  EXPECT_EQ(state.preset.name, "From Disk");
  EXPECT_EQ(state.status, "binary.cmxp is not text: a .cmxp is a text file.");
  EXPECT_EQ(state.file_name, std::optional<std::string>("readable.cmxp"));
  ASSERT_EQ(host.reads.size(), 1u);  // only the drop without content was read

  gui.shell().drop({{std::filesystem::path("/gone/missing.cmxp"), "missing.cmxp", std::nullopt},
                    {std::nullopt, "nowhere.cmxp", std::nullopt}});
  frame();
  EXPECT_EQ(state.status, "Could not read nowhere.cmxp.");
  EXPECT_EQ(state.preset.name, "From Disk");
  gui.shell().drop({{std::filesystem::path("/gone/missing.cmxp"), "missing.cmxp", std::nullopt}});
  frame();
  EXPECT_EQ(state.status, "Could not read missing.cmxp.");
}

// Files the host would not read (not a regular file, over 16 MiB), whether chosen in the open
// dialog or dropped: the status says so in one sentence and nothing else changes.
TEST_F(EditorTest, SaysWhyTheHostRefusedAChosenOrDroppedFile) {
  host.loaded.push_back({"sky.cmxp", bytes_of(SKY)});
  frame();
  ASSERT_EQ(state.preset.name, "Evening Sky");
  const Preset opened = state.preset;
  host.refusals["/home/u/p.cmxp"] = Refusal::not_regular;
  host.refusals["/home/u/big.cmxp"] = Refusal::too_large;
  struct Case {
    std::string what;
    std::function<void()> arrive;
    std::string status;
  };
  const Case cases[] = {
      {"a pipe chosen in the dialog", [&] { host.loaded.push_back({"p.cmxp", {}, Refusal::not_regular}); },
       "p.cmxp is not a regular file."},
      {"a big file chosen in the dialog", [&] { host.loaded.push_back({"big.cmxp", {}, Refusal::too_large}); },
       "big.cmxp is larger than 16 MiB: not a Caelumix preset."},
      {"a pipe dropped", [&] { gui.shell().drop({{std::filesystem::path("/home/u/p.cmxp"), "p", std::nullopt}}); },
       "p.cmxp is not a regular file."},
      {"a big file dropped",
       [&] { gui.shell().drop({{std::filesystem::path("/home/u/big.cmxp"), "big", std::nullopt}}); },
       "big.cmxp is larger than 16 MiB: not a Caelumix preset."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.status.clear();
    c.arrive();
    frame();
    EXPECT_EQ(state.status, c.status);
    EXPECT_EQ(state.preset, opened);
    EXPECT_EQ(state.file_name, std::optional<std::string>("sky.cmxp"));
    EXPECT_EQ(state.title, "Caelumix 0.6.3 - Evening Sky");
  }
}

TEST_F(EditorTest, SavesTheCanonicalTextUnderItsSuggestedName) {
  frame();
  // Cancelled: nothing changes.
  gui.key(GLFW_KEY_S, ui, test::ctrl);
  ASSERT_EQ(host.saves.size(), 1u);
  EXPECT_EQ(host.saves[0].file_name, "archipelago.cmxp");
  EXPECT_EQ(host.saves[0].what, "Caelumix preset");
  EXPECT_EQ(host.saves[0].extension, "cmxp");
  EXPECT_EQ(std::string(host.saves[0].bytes.begin(), host.saves[0].bytes.end()), write_preset(state.preset));
  EXPECT_EQ(state.status, "Caelumix 0.6.3: pick a preset, drag the view to look around, export the strip.");

  host.save_answer = SaveOutcome{false, "Permission denied"};
  gui.key(GLFW_KEY_S, ui, test::ctrl);
  EXPECT_EQ(state.status, "Could not save archipelago.cmxp: Permission denied");
  EXPECT_FALSE(state.file_name);

  host.save_answer = SaveOutcome{true, "/home/u/skies/mine.cmxp"};
  gui.key(GLFW_KEY_S, ui, test::ctrl | test::shift);  // Shift held still matches
  EXPECT_EQ(state.status, "Saved /home/u/skies/mine.cmxp.");
  EXPECT_EQ(state.file_name, std::optional<std::string>("mine.cmxp"));
  gui.key(GLFW_KEY_S, ui, test::ctrl);
  EXPECT_EQ(host.saves.back().file_name, "mine.cmxp");
}

TEST_F(EditorTest, OpenComesBeforeSaveInOneFrameAndTheFileOpensNextFrame) {
  frame();
  gui.hold_modifiers(test::ctrl);
  ImGuiIO& io = ImGui::GetIO();
  gui::feed_key(io, GLFW_KEY_O, true);
  gui::feed_key(io, GLFW_KEY_S, true);
  frame();
  gui::feed_key(io, GLFW_KEY_O, false);
  gui::feed_key(io, GLFW_KEY_S, false);
  gui.hold_modifiers(test::no_modifiers);
  ASSERT_EQ(host.calls, (std::vector<std::string>{"open", "save archipelago.cmxp"}));
  // What the open dialog chose waits in the queue for the next frame.
  host.loaded.push_back({"chosen.cmxp", bytes_of(SKY)});
  EXPECT_EQ(state.preset.name, "Archipelago");
  frame();
  EXPECT_EQ(state.status, "Opened chosen.cmxp.");
}

TEST_F(EditorTest, ExportRowClampsTheFaceSizeAndShowsDitherOnlyForRgbPng) {
  frame();
  state.settings.face_size = 4096;
  frame();
  EXPECT_EQ(state.settings.face_size, 4096u);
  EXPECT_TRUE(gui.has("Dither"));
  // The word takes the click as the box does.
  ASSERT_TRUE(gui.log().find_text("Dither"));
  const LoggedItem word = *gui.log().find_text("Dither");
  gui.click_at({word.max.x - 3, word.centre().y}, ui);
  EXPECT_FALSE(state.settings.dither);
  gui.click_at({word.max.x - 3, word.centre().y}, ui);
  EXPECT_TRUE(state.settings.dither);
  EXPECT_EQ(gui.item("face size").text, "4096 px");
  EXPECT_EQ(gui.item("samples").text, "4");
  EXPECT_EQ(gui.item("export march").text, "\u00d74");

  open_combo("format");
  gui.click("HDR (Radiance RGBE)", ui);
  EXPECT_EQ(state.settings.format, ExportFormat::radiance_hdr);
  EXPECT_EQ(state.settings.face_size, 2048u);
  EXPECT_FALSE(gui.has("Dither"));
  EXPECT_TRUE(state.settings.dither);  // kept, only hidden

  open_combo("face size");
  EXPECT_EQ(gui.log().find_all("1024 px  (strip 6144\u00d71024)").size(), 1u);
  EXPECT_FALSE(gui.has("4096 px  (strip 24576\u00d74096)"));
  gui.click("512 px  (strip 3072\u00d7512)", ui);
  EXPECT_EQ(state.settings.face_size, 512u);

  open_combo("format");
  gui.click("PNG (RGB)", ui);
  EXPECT_EQ(state.settings.face_size, 512u);  // a PNG format keeps the smaller size
  EXPECT_TRUE(gui.has("Dither"));
  open_combo("face size");
  EXPECT_TRUE(gui.has("4096 px  (strip 24576\u00d74096)"));
}

TEST_F(EditorTest, DraggingScrollingAndDoubleClickingMoveTheCamera) {
  frame();
  frame();
  const LoggedItem preview = gui.item("preview");
  const float height = preview.height();
  ASSERT_GT(height, 100);
  gui.drag("preview", {10, 0}, ui);
  EXPECT_NEAR(state.camera.yaw, -10 * 90 / height, 1e-3);
  EXPECT_NEAR(state.camera.pitch, 0, 1e-6);
  gui.drag("preview", {0, 4000}, ui);
  EXPECT_FLOAT_EQ(state.camera.pitch, 89);  // never past the pole

  gui.scroll_at(preview.centre(), {0, 1}, ui);
  EXPECT_LT(state.camera.fov, 90);
  for (int i = 0; i < 200; ++i) gui.scroll_at(preview.centre(), {0, 1}, ui);
  EXPECT_FLOAT_EQ(state.camera.fov, 20);

  gui.double_click("preview", ui);
  EXPECT_EQ(state.camera, PreviewCamera{});
}

TEST_F(EditorTest, ThePointersMotionBeforeAPressNeverTurnsTheView) {
  frame();
  frame();
  const LoggedItem preview = gui.item("preview");
  const float height = preview.height();
  gui.move_to({5, 5}, ui);  // over the menu bar, outside the preview
  // The pointer jumps into the preview and presses there in one frame, then lets go.
  gui.press_at(preview.centre(), ui);
  gui.release(ui);
  EXPECT_EQ(state.camera, PreviewCamera{});
  // After such a press, only the travel from where it happened turns the view.
  gui.frames(30, ui);  // past a double-click's time
  gui.move_to({5, 5}, ui);
  gui.press_at(preview.centre(), ui);
  gui.move_to({preview.centre().x + 10, preview.centre().y}, ui);
  gui.release(ui);
  EXPECT_NEAR(state.camera.yaw, -10 * 90 / height, 1e-3);
  EXPECT_NEAR(state.camera.pitch, 0, 1e-6);
}

// The colours of the vertices drawn over the preview's bottom-left corner, where its readout of
// the camera and its hint stand, in the last frame.
std::set<ImU32> colours_at_bottom_left(const LoggedItem& preview) {
  std::set<ImU32> colours;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawVert& v : list->VtxBuffer) {
      if (v.pos.x >= preview.min.x + 8 && v.pos.x < preview.min.x + 200 && v.pos.y >= preview.max.y - 40 &&
          v.pos.y <= preview.max.y - 8)
        colours.insert(v.col);
    }
  }
  return colours;
}

TEST_F(EditorTest, TheReadoutOverThePreviewIsWhiteAtTwoThirds) {
  frame();
  frame();
  const std::set<ImU32> colours = colours_at_bottom_left(gui.item("preview"));
  ASSERT_EQ(colours.size(), 1u);
  const ImU32 colour = *colours.begin();
  // Our renderer blends ImGui's colours unmultiplied (source times its alpha over the rest), so a
  // glyph's full pixel over black is each channel times alpha: premultiplied 170, 170, 170, 170.
  const unsigned alpha = (colour >> IM_COL32_A_SHIFT) & 0xFF;
  EXPECT_EQ(alpha, 170u);
  for (const int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
    const unsigned channel = (colour >> shift) & 0xFF;
    EXPECT_NEAR(channel * alpha / 255.0, 170, 1) << "channel at bit " << shift;
  }

  // In the smallest window it wraps rather than running past the preview's right edge.
  gui.set_display_size({900, 560});
  gui.frames(4, ui);
  const LoggedItem preview = gui.item("preview");
  ImVec2 low(FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX);
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      if (v.col != colour) continue;
      low = ImVec2(std::min(low.x, v.pos.x), std::min(low.y, v.pos.y));
      high = ImVec2(std::max(high.x, v.pos.x), std::max(high.y, v.pos.y));
    }
  }
  ASSERT_LT(low.x, high.x) << "the readout is drawn";
  // A glyph may reach a fraction of a point past its pen's box.
  EXPECT_GE(low.x, preview.min.x + 7);
  EXPECT_LE(high.x, preview.max.x - 7);
  EXPECT_LE(high.y, preview.max.y - 7);
  EXPECT_GT(high.y - low.y, 20) << "on more than one line";
}

TEST_F(EditorTest, ThePreviewHeaderKeepsGroundWithItsComboInEveryWindowSize) {
  for (const ImVec2 size : {ImVec2{1440, 880}, ImVec2{900, 560}, ImVec2{1100, 700}}) {
    SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
    gui.set_display_size(size);
    gui.frames(4, ui);
    const LoggedItem* ground = nullptr;
    for (const LoggedItem& item : gui.log().items())
      if (item.kind == ItemKind::text && item.text == "Ground" && item.scope.starts_with("preview panel")) ground = &item;
    ASSERT_TRUE(ground);
    const LoggedItem combo = gui.item("preview march");
    EXPECT_NEAR(ground->centre().y, combo.centre().y, 1);
    EXPECT_LT(ground->max.x, combo.min.x);
    EXPECT_LE(combo.max.x, gui.item("preview panel").max.x);
  }
}

TEST_F(EditorTest, YawWrapsIntoTheHalfOpenCircle) {
  frame();
  state.camera.yaw = -179;
  frame();
  const float height = gui.item("preview").height();
  // A drag to the right lowers yaw: 2 degrees takes -179 to 179.
  gui.drag("preview", {2 * height / 90, 0}, ui, 1);
  EXPECT_NEAR(state.camera.yaw, 179, 0.05);
}

TEST_F(EditorTest, HoldingAButtonAnywhereDropsThePreviewToInteractionQuality) {
  frame();
  frame();
  auto picture = [&] {
    const auto& paints = gui.shell().paints();
    EXPECT_EQ(paints.size(), 1u);
    return *std::dynamic_pointer_cast<PreviewCallback>(paints.at(0).callback);
  };
  const LoggedItem preview = gui.item("preview");
  const PreviewCallback still = picture();
  EXPECT_EQ(still.samples, 2u);
  EXPECT_EQ(still.march, 2u);
  EXPECT_EQ(still.width, static_cast<std::uint32_t>(std::lround(preview.width())));
  EXPECT_EQ(still.preset.get(), state.preview_preset.get());

  gui.move_to({5, 5}, ui);  // over the menu bar, far from the preview
  gui.hold(0, true);
  frame();
  const PreviewCallback held = picture();
  EXPECT_EQ(held.samples, 1u);
  EXPECT_EQ(held.march, 1u);
  EXPECT_EQ(held.width, static_cast<std::uint32_t>(std::lround(preview.width() * 0.5f)));
  gui.hold(0, false);
  frame();
  EXPECT_EQ(picture().samples, 2u);
}

TEST(PreviewGeometry, StripViewIsTheLargestSixToOneRectangle) {
  ImVec2 min, max;
  strip_rect({0, 0}, {1200, 300}, min, max);
  EXPECT_FLOAT_EQ(max.x - min.x, 1200);
  EXPECT_FLOAT_EQ(max.y - min.y, 200);
  EXPECT_FLOAT_EQ(min.y, 50);
  strip_rect({0, 0}, {2400, 300}, min, max);
  EXPECT_FLOAT_EQ(max.x - min.x, 1800);
  EXPECT_FLOAT_EQ(min.x, 300);
  EXPECT_EQ(picture_pixels(0, 1, 1), 1u);
  EXPECT_EQ(picture_pixels(-5, 1, 1), 1u);
  EXPECT_EQ(picture_pixels(NAN, 1, 1), 1u);
  EXPECT_EQ(picture_pixels(100.5f, 1, 1), 101u);
  EXPECT_EQ(picture_pixels(1e12f, 1, 1), 4294967295u);
}

}  // namespace
}  // namespace caelumix
