// The export job as the editor runs it: one step a frame, its status line, and the bytes it
// hands to the save dialog read back with independent decoders (libpng, stb_image, OpenEXR)
// and compared with faces rendered on their own.

#include "core/export/half.h"
#include "core/export/hdr.h"
#include "core/export/strip.h"
#include "tests/support/decoders.h"
#include "tests/support/headless_gui.h"
#include "tests/support/recording_host.h"
#include "tests/support/builtins.h"
#include "tests/support/renderer_fixture.h"
#include "ui/editor_state.h"
#include "ui/export_job.h"
#include "ui/files.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace caelumix {
namespace {

// Edge of one face in pixels. Six faces side by side give the 96×16 strip that the status texts
// below spell out, so a new value here means new literals there.
constexpr std::uint32_t SIDE = 16;

using test::builtin;

// The six faces rendered directly, without the editor.
std::array<FacePixels, 6> faces_of(const Preset& preset, const ExportSettings& settings) {
  std::array<FacePixels, 6> faces;
  for (std::uint32_t f = 0; f < 6; ++f) {
    // The index is also the face's place in the strip, counted from the left. Waiting for each
    // face keeps the reference independent of the export job's stepping.
    faces[f] = test::render_face_and_wait(preset, f, settings.face_size, settings.samples, settings.march).pixels;
  }
  return faces;
}

// Fixture that owns an editor, a fake window and a fake host. Tests set the answer the host will
// give to a save, start an export, let run_export drive the frames, then inspect the status and
// the recorded saves.
class EditorExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no test dereferences the still empty
    // state.
    if (!test::have_gpu()) GTEST_SKIP();  // have_gpu already failed the test
    // One worker for the whole program: each brings up a device and builds its pipelines.
    static const auto sky = std::make_shared<SkyWorker>();
    // A fresh editor per test, so no status, settings or job carries over; only the worker is
    // shared.
    state.emplace(sky);
  }

  // Frames until the job is gone; the statuses at the ends of frames, repeats dropped. The sky
  // worker draws the faces meanwhile (and first builds its pipelines: seconds on a CPU).
  std::vector<std::string> run_export() {
    std::vector<std::string> statuses;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    // The job resets itself when it ends, whatever the outcome, and that ends the loop. The
    // deadline turns a stuck export into a test failure instead of a hang.
    while (state->export_job && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      gui.frame(ui);
      // This also covers the frame in which the job ends, since the check runs before the loop
      // looks at the job again.
      EXPECT_GE(gui.shell().repaint_requests(), 1) << "a frame of a running export asked for no next frame";
      // Only neighbouring repeats are dropped: the many frames spent waiting for one face collapse
      // into one entry, while a text that came back later would be listed again.
      if (statuses.empty() || statuses.back() != state->status) statuses.push_back(state->status);
    }
    EXPECT_FALSE(state->export_job) << "the export never ended";
    return statuses;
  }

  test::HeadlessGui gui;
  test::RecordingHost host;
  // Optional because it can be built only once SetUp has a worker, and because a test may replace
  // it with an editor on another worker.
  std::optional<EditorState> state;
  // Looks the state up at each call through this, so it keeps working after the state is emplaced
  // anew.
  test::HeadlessGui::Ui ui = [this] { state->update(gui.shell(), host); };
};

TEST_F(EditorExport, RunsFaceByFaceThenEncodesAndSaves) {
  adopt_preset(*state, builtin("Calibration"), std::nullopt);
  state->settings = {SIDE, 1, 1, ExportFormat::png_rgb, false};
  host.save_answer = SaveOutcome{true, "/home/u/out/calibration.png"};
  gui.frame(ui);
  start_export(*state);
  // Set by start_export itself, before any frame has run.
  EXPECT_EQ(state->status, "Rendering a 96\u00d716 strip\u2026");
  const std::vector<std::string> statuses = run_export();
  ASSERT_EQ(host.saves.size(), 1u);
  char size[64];
  // Same rounding as the status line: bytes over 1048576 with one decimal, so a file of 4608 bytes
  // reads 0.0.
  std::snprintf(size, sizeof size, "%.1f", host.saves[0].bytes.size() / 1048576.0);
  // The list starts at face 2 because the starting text stands until the first face is back.
  // Comparing the whole list also demands that no frame takes in two faces, as one text would then
  // be missing.
  const std::vector<std::string> expected{
      "Rendering face 2 of 6 (-X)\u2026", "Rendering face 3 of 6 (+Y)\u2026", "Rendering face 4 of 6 (-Y)\u2026",
      "Rendering face 5 of 6 (+Z)\u2026", "Rendering face 6 of 6 (-Z)\u2026", "Encoding the strip\u2026",
      "Exported /home/u/out/calibration.png: 96\u00d716, " + std::string(size) + " MB."};
  // The first face may come back within the frame that started it.
  std::vector<std::string> seen = statuses;
  if (!seen.empty() && seen.front() == "Rendering a 96\u00d716 strip\u2026") seen.erase(seen.begin());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(host.saves[0].file_name, "calibration.png");
  EXPECT_EQ(host.saves[0].what, "PNG image");
  EXPECT_EQ(host.saves[0].extension, "png");

  // No job, no repaint request.
  gui.frame(ui);
  // An idle editor must not keep the window redrawing.
  EXPECT_EQ(gui.shell().repaint_requests(), 0);
}

TEST_F(EditorExport, EachFormatsBytesDecodeToTheFacesRenderedOnTheirOwn) {
  const Preset& preset = builtin("Emerald Nebula");
  adopt_preset(*state, preset, std::nullopt);
  const std::array<ExportFormat, 4> formats{ExportFormat::png_rgb, ExportFormat::png_rgbm,
                                            ExportFormat::radiance_hdr, ExportFormat::openexr_half};
  const ExportSettings base{SIDE, 2, 1, ExportFormat::png_rgb, true};
  // Rendered once and used for all four formats, which differ only in how the same pixels are
  // encoded.
  const std::array<FacePixels, 6> faces = faces_of(preset, base);
  // Maps a strip pixel to its face: x = 37, y = 3 is face 2, column 5, so index 3 * 16 + 5 = 53.
  const auto face_pixel = [&](std::uint32_t x, std::uint32_t y) { return faces[x / SIDE][y * SIDE + x % SIDE]; };
  for (ExportFormat format : formats) {
    SCOPED_TRACE(static_cast<int>(format));
    state->settings = base;
    state->settings.format = format;
    host.save_answer = SaveOutcome{true, "/tmp/strip"};
    // Drops the previous format's save, so that saves[0] below belongs to this one.
    host.saves.clear();
    // Starts the export through the shortcut, so the path through EditorState::update is covered
    // as well as start_export.
    gui.key(GLFW_KEY_E, ui, test::ctrl);
    run_export();
    ASSERT_EQ(host.saves.size(), 1u);
    const auto& bytes = host.saves[0].bytes;
    switch (format) {
      case ExportFormat::png_rgb:
      case ExportFormat::png_rgbm: {
        EXPECT_EQ(host.saves[0].file_name, format == ExportFormat::png_rgb ? "emerald-nebula.png" : "emerald-nebula-rgbm.png");
        const test::DecodedPng png = test::decode_png(bytes);
        ASSERT_EQ(png.error, "");
        ASSERT_EQ(png.width, 6 * SIDE);
        ASSERT_EQ(png.height, SIDE);
        const std::uint32_t channels = format == ExportFormat::png_rgb ? 3 : 4;
        ASSERT_EQ(png.channels, channels);
        for (std::uint32_t y = 0; y < SIDE; ++y) {
          for (std::uint32_t x = 0; x < 6 * SIDE; ++x) {
            const auto p = face_pixel(x, y);
            // Rows are 96 pixels wide here, not 16: x = 37, y = 3 is pixel 325, which starts at
            // byte 975 with three channels.
            const std::uint8_t* got = &png.pixels[(std::size_t{y} * 6 * SIDE + x) * channels];
            if (format == ExportFormat::png_rgb) {
              // The position passed is the one in the strip, not in the face. The match must be
              // exact, so the flag has to agree with the last field of base.
              const auto want = encode_rgb8(p, x, y, true);
              ASSERT_EQ((std::array<std::uint8_t, 3>{got[0], got[1], got[2]}), want) << x << "," << y;
            } else {
              const auto want = encode_rgbm(p);
              ASSERT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}), want) << x << "," << y;
            }
          }
        }
        break;
      }
      case ExportFormat::radiance_hdr: {
        EXPECT_EQ(host.saves[0].file_name, "emerald-nebula.hdr");
        const test::DecodedHdr hdr = test::decode_hdr(bytes);
        ASSERT_EQ(hdr.error, "");
        ASSERT_EQ(hdr.width, 6 * SIDE);
        for (std::uint32_t y = 0; y < SIDE; ++y) {
          for (std::uint32_t x = 0; x < 6 * SIDE; ++x) {
            const auto p = face_pixel(x, y);
            // The tolerance scales with the brightest channel because all three share its
            // exponent. With a top of 1.0 the stored steps are 1/128 and the allowance is 1/64;
            // the small constant covers black pixels, where top is 0.
            const float top = std::max({p[0], p[1], p[2]});
            for (int c = 0; c < 3; ++c) {
              // RGBE keeps 8 bits under the largest channel's exponent.
              ASSERT_NEAR(hdr.rgb[(std::size_t{y} * 6 * SIDE + x) * 3 + c], p[c], top / 64 + 1e-6) << x << "," << y;
            }
          }
        }
        break;
      }
      case ExportFormat::openexr_half: {
        EXPECT_EQ(host.saves[0].file_name, "emerald-nebula.exr");
        const test::DecodedExr exr = test::decode_exr(bytes);
        ASSERT_EQ(exr.error, "");
        ASSERT_EQ(exr.width, 6 * SIDE);
        for (std::uint32_t y = 0; y < SIDE; ++y) {
          for (std::uint32_t x = 0; x < 6 * SIDE; ++x) {
            const auto p = face_pixel(x, y);
            for (int c = 0; c < 3; ++c) {
              // Compared as half values, not widened back to float, so no tolerance is needed.
              ASSERT_EQ(exr.halves[(std::size_t{y} * 6 * SIDE + x) * 3 + c], half_from_f32(p[c])) << x << "," << y;
            }
          }
        }
        break;
      }
    }
  }
}

TEST_F(EditorExport, CancelFailureAndAFailedFaceEachEndTheJob) {
  adopt_preset(*state, builtin("Calibration"), std::nullopt);
  state->settings = {SIDE, 1, 1, ExportFormat::openexr_half, true};
  // No outcome at all stands for a dialog the user dismissed, unlike an outcome that reports
  // failure.
  host.save_answer = std::nullopt;
  start_export(*state);
  start_export(*state);  // a second start while one runs changes nothing
  run_export();
  EXPECT_EQ(state->status, "Export cancelled.");

  host.save_answer = SaveOutcome{false, "No space left on device"};
  // Starting again on the same editor also shows that a cancelled job does not block the next one.
  start_export(*state);
  run_export();
  EXPECT_EQ(state->status, "Could not save calibration.exr: No space left on device");

}

// Replaces the fixture's editor with one on its own worker, so the broken shader never reaches the
// worker the other tests share.
TEST_F(EditorExport, AFaceTheGpuCannotRenderEndsTheJobAndWritesNothing) {
  // A sky shader that does not compile: every face fails.
  state.emplace(std::make_shared<SkyWorker>(SkyWorkerOptions{.sky_wgsl = "this is not WGSL"}));
  state->settings = {SIDE, 1, 1, ExportFormat::png_rgb, true};
  host.save_answer = SaveOutcome{true, "/x.png"};
  start_export(*state);
  run_export();
  // Tests for a prefix only: rfind at position 0 returns 0 when the text starts this way. The rest
  // of the message is left open.
  EXPECT_EQ(state->status.rfind("The export failed: the GPU ", 0), 0u) << state->status;
  // The host would have accepted a save, so an empty list means that none was attempted.
  EXPECT_TRUE(host.saves.empty());
  // The row is enabled again and a new export starts from face 0.
  start_export(*state);
  // Must stop the test when there is no job, as the next line dereferences it.
  ASSERT_TRUE(state->export_job);
  EXPECT_EQ(state->export_job->faces_done, 0u);
}

TEST_F(EditorExport, TheSuggestedNameFollowsThePresetEditedNow) {
  adopt_preset(*state, builtin("Calibration"), std::nullopt);
  state->settings = {SIDE, 1, 1, ExportFormat::png_rgbm, true};
  host.save_answer = SaveOutcome{true, "/x.png"};
  start_export(*state);
  // Lets the export get under way before the rename, so a name fixed at the start would come out
  // as calibration-rgbm.png.
  gui.frame(ui);
  state->preset.name = "  ";  // an empty stem
  run_export();
  ASSERT_EQ(host.saves.size(), 1u);
  // A blank name falls back to the program's name, and the format's suffix is still added.
  EXPECT_EQ(host.saves[0].file_name, "caelumix-rgbm.png");
}

}  // namespace
}  // namespace caelumix
