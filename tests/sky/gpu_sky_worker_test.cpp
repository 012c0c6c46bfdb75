// The sky worker against the renderer on the tests' own device: its pictures are render_preview's
// and its faces render_face's, texel for texel, also when a face and a picture of two terrains
// take turns; the newest picture request is what comes; a face asked in place of another, or
// dropped, never comes; a sky shader the GPU rejects fails the face with one line. Then the
// window's side: show_picture puts a picture's texels into the window device's texture as they
// are, a new size (a new width or height alone too) gets a new texture and blit bind group, and
// the blit shows the picture upright and sRGB-encoded, by the shader or by the target.

#include "core/export/half.h"
#include "core/sky/preview.h"
#include "core/sky/renderer.h"
#include "core/sky/sky_worker.h"
#include "tests/support/builtins.h"
#include "tests/support/renderer_fixture.h"
#include "ui/blit.h"
#include "ui/preview_screen.h"
#include "ui/preview_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace caelumix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::map_and_wait;
using test::shared_gpu;
using test::shared_renderer;

// Only a guard against a worker that never answers; a cold pipeline build takes seconds.
constexpr auto DEADLINE = 2min;
// Long enough for the worker to finish any of these small pictures or faces many times over.
constexpr auto QUIET = 1500ms;

// Pictures of more than 2048 units of work are built 8 rows a band, one band a turn (the
// worker's budget is its turn), so small pictures go through the banded path over several turns.
constexpr std::chrono::nanoseconds TURN = 1ns;
constexpr PreviewPacing PACING{.direct_work = 2048, .band_work = 1024, .turn_budget = TURN};

using test::builtin;

// Polls `take` until it hands something back or `limit` has passed.
template <typename T>
std::optional<T> take_within(const std::function<std::optional<T>()>& take, Clock::duration limit) {
  const Clock::time_point end = Clock::now() + limit;
  for (;;) {
    if (std::optional<T> got = take()) return got;
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(2ms);
  }
}

std::optional<Picture> picture_within(SkyWorker& worker, Clock::duration limit) {
  return take_within<Picture>([&] { return worker.take_picture(); }, limit);
}

std::optional<FaceResult> face_within(SkyWorker& worker, Clock::duration limit) {
  return take_within<FaceResult>([&] { return worker.take_face(); }, limit);
}

// A whole rgba16float texture of the tests' device, rows from the top without padding.
std::vector<uint16_t> texture_texels(const wgpu::Texture& texture, uint32_t w, uint32_t h) {
  const GpuContext& gpu = shared_gpu();
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(w, 8);
  const wgpu::Buffer buffer = wgpu::create_buffer(gpu.device, "texels", uint64_t{row_bytes} * h,
                                                  WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
  wgpu::copy_texture_to_buffer(encoder, texture, buffer, w, h, row_bytes);
  wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
  std::vector<uint16_t> texels;
  if (const auto* data = static_cast<const uint8_t*>(map_and_wait(buffer, size_t{row_bytes} * h))) {
    texels.resize(size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y) std::memcpy(&texels[size_t{y} * w * 4], data + size_t{y} * row_bytes, w * 8);
    wgpuBufferUnmap(buffer.get());
  }
  return texels;
}

// The picture render_preview draws for `request` on the tests' renderer, built over as many
// calls as the pacing asks.
std::vector<uint16_t> reference_picture(const PictureRequest& request, const PreviewPacing& pacing,
                                        int* calls = nullptr) {
  const Renderer& renderer = shared_renderer();
  const PreviewKey& key = request.key;
  PreviewTarget target = create_preview_target(renderer.device);
  int n = 0;
  const GpuResult<bool> checked = check_gpu_errors(shared_gpu(), [&] {
    do {
      const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer.device, "");
      render_preview(renderer, encoder, target, key.preset, key.camera, key.mode, request.width, request.height,
                     key.samples, key.march, pacing);
      wgpu::submit(renderer.queue, wgpu::finish(encoder, ""));
    } while (building(target) && ++n < 1000);
  });
  EXPECT_TRUE(checked.ok()) << checked.error();
  EXPECT_FALSE(building(target));
  EXPECT_TRUE(target.drawn && *target.drawn == key);
  if (calls) *calls = n + 1;
  return texture_texels(target.texture, request.width, request.height);
}

// Equal bit for bit, or where the first difference is.
::testing::AssertionResult same_texels(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want,
                                       uint32_t width) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << got.size() << " halves, want " << want.size();
  }
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const size_t texel = first / 4;
  char bits[32];
  std::snprintf(bits, sizeof bits, "0x%04x against 0x%04x", got[first], want[first]);
  return ::testing::AssertionFailure() << differing << " of " << got.size() << " halves differ, the first at ("
                                       << texel % width << ", " << texel / width << ") channel " << first % 4
                                       << ": " << bits;
}

// A comparison of two black or flat pictures would prove little.
size_t distinct_values(const std::vector<uint16_t>& texels) {
  return std::set<uint16_t>(texels.begin(), texels.end()).size();
}

size_t differing_pixels(const FacePixels& a, const FacePixels& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
  return count;
}

FacePixels reference_face(const FaceRequest& r) {
  const FacePoll poll = test::render_face_and_wait(r.preset, r.face, r.side, r.samples, r.march);
  EXPECT_EQ(poll.status, FacePoll::Status::ready) << poll.message;
  return poll.pixels;
}

PictureRequest picture_request(std::string_view preset, PreviewCamera camera, PreviewMode mode, uint32_t w,
                               uint32_t h, uint32_t samples = 1, uint32_t march = 1) {
  return {PreviewKey{builtin(preset), camera, samples, mode, march}, w, h};
}

// As the pacing counts it: pixels x samples^2 x march.
uint64_t work(const PictureRequest& r) {
  return uint64_t{r.width} * r.height * r.key.samples * r.key.samples * r.key.march;
}

// ---- One worker for the suite: each brings up a device and builds its own sky pipelines ----

class Worker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    worker_ = std::make_unique<SkyWorker>(SkyWorkerOptions{.turn = TURN, .pacing = PACING});
  }
  static void TearDownTestSuite() { worker_.reset(); }
  void SetUp() override {
    if (!test::have_gpu()) GTEST_SKIP();  // have_gpu already failed the test
  }
  // Nothing left over for the next test.
  void TearDown() override {
    worker_->drop_face();
    while (worker_->take_picture()) {
    }
  }
  static SkyWorker& worker() { return *worker_; }

  // Asks for `request` and waits for the picture that comes, failing the test when none does.
  static std::optional<Picture> ask_and_wait(const PictureRequest& request) {
    worker().ask_picture(request);
    std::optional<Picture> picture = picture_within(worker(), DEADLINE);
    EXPECT_TRUE(picture) << "no picture came; worker failure: " << worker().failure().value_or("none");
    return picture;
  }

  inline static std::unique_ptr<SkyWorker> worker_;
};

TEST_F(Worker, PicturesAreThoseRenderPreviewDraws) {
  // Widths whose rows are not a multiple of 256 bytes, so a readback that ignores its row
  // padding shows.
  struct Case {
    const char* what;
    PictureRequest request;
    bool banded;
  };
  const Case cases[] = {
      {"Calibration looking around",
       picture_request("Calibration", {30, 10, 90}, PreviewMode::look_around, 36, 16), false},
      {"Calibration's strip", picture_request("Calibration", {}, PreviewMode::strip_view, 42, 8), false},
      {"Emerald Nebula looking up",
       picture_request("Emerald Nebula", {-120, 40, 70}, PreviewMode::look_around, 36, 16), false},
      {"Emerald Nebula's strip", picture_request("Emerald Nebula", {}, PreviewMode::strip_view, 42, 8), false},
      {"Red Canyon at the horizon",
       picture_request("Red Canyon", {45, -5, 90}, PreviewMode::look_around, 20, 16), false},
      {"Red Canyon's strip", picture_request("Red Canyon", {}, PreviewMode::strip_view, 42, 8), false},
      {"Emerald Nebula built in bands",
       picture_request("Emerald Nebula", {75, -20, 100}, PreviewMode::look_around, 60, 32, 2, 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(work(c.request) > PACING.direct_work, c.banded);
    int calls = 0;
    const std::vector<uint16_t> want = reference_picture(c.request, PACING, &calls);
    if (c.banded) {
      EXPECT_GT(calls, 2) << "the reference was not built in bands";
    }
    EXPECT_GT(distinct_values(want), 8u);

    const std::optional<Picture> got = ask_and_wait(c.request);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->key == c.request.key);
    EXPECT_EQ(got->width, c.request.width);
    EXPECT_EQ(got->height, c.request.height);
    EXPECT_TRUE(same_texels(got->texels, want, c.request.width));
  }
}

TEST_F(Worker, OfRequestsInARowTheLastOnesPictureComesLast) {
  struct Case {
    const char* what;
    uint32_t width, height, samples;
  };
  const Case cases[] = {{"pictures drawn in one go", 36, 16, 1}, {"pictures built in bands", 60, 32, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PictureRequest> asked;
    for (float yaw : {-150.0f, 10.0f, 170.0f}) {
      asked.push_back(picture_request("Emerald Nebula", {yaw, 5, 90}, PreviewMode::look_around, c.width, c.height,
                                      c.samples));
    }
    ASSERT_EQ(work(asked[0]) > PACING.direct_work, c.samples > 1);
    for (const PictureRequest& r : asked) worker().ask_picture(r);

    // The window shows whatever comes; what comes may skip requests but never goes back to an
    // older one, and ends with the last.
    size_t last_seen = 0;
    bool seen_any = false;
    std::optional<Picture> final;
    const Clock::time_point end = Clock::now() + DEADLINE;
    while (Clock::now() < end) {
      std::optional<Picture> got = picture_within(worker(), end - Clock::now());
      if (!got) break;
      size_t index = asked.size();
      for (size_t i = 0; i < asked.size(); ++i) {
        if (got->key == asked[i].key) index = i;
      }
      ASSERT_LT(index, asked.size()) << "a picture of nothing asked here came";
      EXPECT_TRUE(!seen_any || index > last_seen) << "picture " << index << " came after " << last_seen;
      seen_any = true;
      last_seen = index;
      if (index == asked.size() - 1) {
        final = std::move(got);
        break;
      }
    }
    ASSERT_TRUE(final) << "the last request's picture never came";
    EXPECT_EQ(final->width, c.width);
    EXPECT_EQ(final->height, c.height);
    EXPECT_TRUE(same_texels(final->texels, reference_picture(asked.back(), PACING), c.width));
    const std::optional<Picture> more = picture_within(worker(), QUIET);
    EXPECT_FALSE(more) << "another picture came after the last request's, yaw " << more->key.camera.yaw;
  }
}

TEST_F(Worker, OfTwoRequestsAMomentApartTheSecondsPictureComesLast) {
  // The second request comes while the first is drawn, read back or handed back, or before it
  // is seen: whichever, the second's picture is the last to come.
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const float yaw = -170.0f + 7.0f * static_cast<float>(round);  // pictures no round asked before
    const PictureRequest first = picture_request("Emerald Nebula", {yaw, 5, 90}, PreviewMode::look_around, 36, 16);
    PictureRequest second = first;
    second.key.camera.pitch = 25;
    worker().ask_picture(first);
    std::this_thread::sleep_for(std::chrono::microseconds(250 * (round % 16)));
    worker().ask_picture(second);
    std::optional<Picture> got;
    while ((got = picture_within(worker(), QUIET)) && !(got->key == second.key)) {
      ASSERT_TRUE(got->key == first.key) << "a picture of nothing asked here came";
    }
    ASSERT_TRUE(got) << "the second request's picture never came";
  }
  const std::optional<Picture> more = picture_within(worker(), QUIET);
  EXPECT_FALSE(more) << "another picture came after the last request's, yaw " << more->key.camera.yaw;
}

TEST_F(Worker, FacesAreThoseRenderFaceDraws) {
  struct Case {
    const char* what;
    FaceRequest request;
  };
  const Case cases[] = {
      {"Calibration +Y in one band", {builtin("Calibration"), 2, 20, 1, 1}},
      {"Emerald Nebula -X in one band", {builtin("Emerald Nebula"), 1, 20, 2, 1}},
      // 48 pixels at 9 samples and march 8: three bands, one a turn.
      {"Red Canyon +Z over several turns", {builtin("Red Canyon"), 4, 48, 3, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FacePixels want = reference_face(c.request);
    ASSERT_EQ(want.size(), size_t{c.request.side} * c.request.side);
    const std::set<std::array<float, 3>> values(want.begin(), want.end());
    EXPECT_GT(values.size(), 8u);

    worker().ask_face(c.request);
    const std::optional<FaceResult> got = face_within(worker(), DEADLINE);
    ASSERT_TRUE(got) << "the face never came";
    EXPECT_TRUE(got->ok) << got->message;
    EXPECT_EQ(got->face, c.request.face);
    EXPECT_EQ(differing_pixels(got->pixels, want), 0u);
  }
}

TEST_F(Worker, AFaceAskedInPlaceOfAnotherOrDroppedNeverComes) {
  // A landscape face of eight bands, one a turn: asked again or dropped at once, it has not
  // begun; after the pause, it is under way.
  const auto heavy_face = [](uint32_t face) { return FaceRequest{builtin("Red Canyon"), face, 64, 4, 8}; };
  const FacePixels want = reference_face(heavy_face(3));
  for (const auto pause : {0ms, 30ms}) {
    SCOPED_TRACE("a pause of " + std::to_string(pause.count()) + " ms");
    worker().ask_face(heavy_face(0));
    std::this_thread::sleep_for(pause);
    worker().ask_face(heavy_face(3));
    const std::optional<FaceResult> got = face_within(worker(), DEADLINE);
    ASSERT_TRUE(got) << "no face came";
    EXPECT_TRUE(got->ok) << got->message;
    EXPECT_EQ(got->face, 3u);
    EXPECT_EQ(differing_pixels(got->pixels, want), 0u);
    std::optional<FaceResult> more = face_within(worker(), QUIET);
    EXPECT_FALSE(more) << "face " << more->face << " came after the one asked last";

    worker().ask_face(heavy_face(1));
    std::this_thread::sleep_for(pause);
    worker().drop_face();
    more = face_within(worker(), QUIET);
    EXPECT_FALSE(more) << "the dropped face " << more->face << " came";
  }
  // The worker still serves the next face.
  worker().ask_face({builtin("Calibration"), 5, 16, 1, 1});
  const std::optional<FaceResult> next = face_within(worker(), DEADLINE);
  ASSERT_TRUE(next) << "no face came after a drop";
  EXPECT_EQ(next->face, 5u);
  EXPECT_TRUE(next->ok) << next->message;
}

TEST_F(Worker, AFaceAndAPictureOfOtherTerrainsDrawnInTurnsEachReadTheirOwnTerrain) {
  // A face of eight bands and a picture of four, one band a turn: their turns alternate, and
  // each began on its own terrain's map while the other was under way.
  const FaceRequest face{builtin("Archipelago"), 0, 64, 4, 8};
  const FacePixels want_face = reference_face(face);
  struct Order {
    const char* what;
    bool face_first;
    float yaw;  // a picture of its own in each order
  };
  for (const Order& order : {Order{"the face first", true, 45}, Order{"the picture first", false, 30}}) {
    SCOPED_TRACE(order.what);
    const PictureRequest picture =
        picture_request("Red Canyon", {order.yaw, -5, 90}, PreviewMode::look_around, 60, 32, 2, 2);
    ASSERT_GT(work(picture), PACING.direct_work);
    const std::vector<uint16_t> want_picture = reference_picture(picture, PACING);
    if (order.face_first) {
      worker().ask_face(face);
      std::this_thread::sleep_for(30ms);  // the face is under way
      worker().ask_picture(picture);
    } else {
      // Seen together, the picture has the first turn.
      worker().ask_picture(picture);
      worker().ask_face(face);
    }
    std::optional<Picture> got_picture;
    std::optional<FaceResult> got_face;
    for (const Clock::time_point end = Clock::now() + DEADLINE; (!got_picture || !got_face) && Clock::now() < end;) {
      if (!got_picture) got_picture = worker().take_picture();
      if (!got_face) got_face = worker().take_face();
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(got_picture) << "the picture never came";
    ASSERT_TRUE(got_face) << "the face never came";
    EXPECT_TRUE(got_picture->key == picture.key);
    EXPECT_TRUE(same_texels(got_picture->texels, want_picture, picture.width)) << "the picture";
    EXPECT_TRUE(got_face->ok) << got_face->message;
    EXPECT_EQ(differing_pixels(got_face->pixels, want_face), 0u) << "the face";
  }
}

// The preview widget's paint callback, prepared frame after frame as the painter does.
class PreviewFrames {
 public:
  explicit PreviewFrames(SkyWorker& worker) {
    // The suite's worker, not owned here.
    install_preview(shared_gpu().device, WGPUTextureFormat_RGBA8Unorm, false,
                    std::shared_ptr<SkyWorker>(&worker, [](SkyWorker*) {}), resources_);
  }
  void prepare(PreviewCallback& callback) {
    const GpuContext& gpu = shared_gpu();
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "frame");
    const ScreenDescriptor screen{1440, 880, 1};
    callback.prepare(PrepareContext{gpu.device, gpu.queue, screen, encoder, resources_});
    wgpu::submit(gpu.queue, wgpu::finish(encoder, "frame"));
  }
  // Frames, a few milliseconds apart, until the callback's picture is shown.
  bool until_shown(PreviewCallback& callback) {
    const Clock::time_point end = Clock::now() + DEADLINE;
    do {
      prepare(callback);
      if (!callback.progress->building) return true;
      std::this_thread::sleep_for(2ms);
    } while (Clock::now() < end);
    return false;
  }
  // Frames for a while, long enough for any of these small pictures to come.
  void for_a_while(PreviewCallback& callback) {
    for (const Clock::time_point end = Clock::now() + QUIET; Clock::now() < end;) {
      prepare(callback);
      std::this_thread::sleep_for(2ms);
    }
  }
  PreviewScreen& screen() { return resources_.get<PreviewResources>()->screens.at(1); }

 private:
  CallbackResources resources_;
};

PreviewCallback callback_for(const PictureRequest& request, const std::shared_ptr<PreviewProgress>& progress) {
  PreviewCallback callback;
  callback.target_id = 1;
  callback.preset = std::make_shared<const Preset>(request.key.preset);
  callback.camera = request.key.camera;
  callback.width = request.width;
  callback.height = request.height;
  callback.samples = request.key.samples;
  callback.march = request.key.march;
  callback.mode = request.key.mode;
  callback.progress = progress;
  return callback;
}

TEST_F(Worker, ThePreviewShowsThePictureOfItsInputsAndAsksOnlyForANewScene) {
  PreviewFrames frames(worker());
  const auto progress = std::make_shared<PreviewProgress>();
  // Full quality (built in bands by this worker), then the same scene at interaction quality.
  const PictureRequest full =
      picture_request("Emerald Nebula", {-120, 40, 70}, PreviewMode::look_around, 36, 16, 2, 2);
  PreviewCallback still = callback_for(full, progress);
  ASSERT_TRUE(frames.until_shown(still));
  EXPECT_TRUE(progress->has_picture);
  EXPECT_TRUE(frames.screen().shown == full);
  EXPECT_TRUE(same_texels(texture_texels(frames.screen().texture, 36, 16), reference_picture(full, PACING), 36));

  // A frame whose layout settles asks for nothing: the picture shown stays.
  PictureRequest turned = full;
  turned.key.camera.yaw = 60;
  PreviewCallback settling = callback_for(turned, progress);
  settling.ask_nothing = true;
  frames.for_a_while(settling);
  EXPECT_TRUE(frames.screen().asked == full);
  EXPECT_TRUE(frames.screen().shown == full);

  // A button held over the same scene: the better picture stays.
  PictureRequest held{full.key, 18, 8};
  held.key.samples = 1;
  held.key.march = 1;
  PreviewCallback holding = callback_for(held, progress);
  frames.for_a_while(holding);
  EXPECT_FALSE(progress->building);
  EXPECT_TRUE(frames.screen().shown == full);

  // An edit while it is held: the quick picture of the edit.
  held.key.camera = turned.key.camera;
  PreviewCallback dragging = callback_for(held, progress);
  ASSERT_TRUE(frames.until_shown(dragging));
  EXPECT_TRUE(frames.screen().shown == held);
  EXPECT_TRUE(same_texels(texture_texels(frames.screen().texture, 18, 8), reference_picture(held, PACING), 18));
}

TEST_F(Worker, APreviewThatShrinksToAnotherShapeGetsAPictureOfThatShape) {
  PreviewFrames frames(worker());
  const auto progress = std::make_shared<PreviewProgress>();
  const PictureRequest wide = picture_request("Calibration", {}, PreviewMode::look_around, 36, 16, 2, 2);
  PreviewCallback before = callback_for(wide, progress);
  ASSERT_TRUE(frames.until_shown(before));
  ASSERT_TRUE(frames.screen().shown == wide);

  // The window or a side panel is resized: the preview is narrower and no taller. The wide
  // picture, larger in both sides, would be squeezed into it.
  const PictureRequest narrow{wide.key, 20, 16};
  PreviewCallback after = callback_for(narrow, progress);
  ASSERT_TRUE(frames.until_shown(after));
  EXPECT_TRUE(frames.screen().shown == narrow);
  EXPECT_TRUE(same_texels(texture_texels(frames.screen().texture, 20, 16), reference_picture(narrow, PACING), 20));
}

TEST(WorkerWithoutGpu, SaysWhyAndFailsEveryFaceWithThatWhileThePreviewStopsWaiting) {
  CAELUMIX_REQUIRE_GPU();  // the suite's device is made first, with the settings as they are
  // A backend nobody offers: the worker's bring-up fails as on a machine without a GPU.
  const char* before = std::getenv("WEBGPU_BACKEND");
  const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("WEBGPU_BACKEND", "no-such-backend", 1);
  SkyWorker worker;
  const Clock::time_point end = Clock::now() + DEADLINE;
  while (!worker.failure() && Clock::now() < end) std::this_thread::sleep_for(2ms);
  if (kept) setenv("WEBGPU_BACKEND", kept->c_str(), 1);
  else unsetenv("WEBGPU_BACKEND");
  ASSERT_TRUE(worker.failure());
  const std::string why = *worker.failure();
  EXPECT_NE(why.find("no-such-backend"), std::string::npos) << why;
  EXPECT_FALSE(worker.preparing_shader());

  worker.ask_face({builtin("Calibration"), 0, 16, 1, 1});
  const std::optional<FaceResult> face = face_within(worker, DEADLINE);
  ASSERT_TRUE(face);
  EXPECT_FALSE(face->ok);
  EXPECT_EQ(face->message, why);

  PreviewFrames frames(worker);
  const auto progress = std::make_shared<PreviewProgress>();
  PreviewCallback callback = callback_for(picture_request("Calibration", {}, PreviewMode::look_around, 16, 8), progress);
  frames.prepare(callback);
  EXPECT_EQ(progress->failure, why);
  EXPECT_FALSE(progress->building) << "the preview would ask for frames for ever";
  EXPECT_FALSE(worker.take_picture());
}

TEST(WorkerShader, AShaderTheGpuRejectsFailsTheFaceWithOneLine) {
  CAELUMIX_REQUIRE_GPU();
  SkyWorker worker(SkyWorkerOptions{.sky_wgsl = "this is not WGSL"});
  worker.ask_face({builtin("Calibration"), 4, 16, 1, 1});
  const std::optional<FaceResult> got = face_within(worker, DEADLINE);
  ASSERT_TRUE(got) << "the face never came back";
  EXPECT_FALSE(got->ok);
  EXPECT_EQ(got->face, 4u);
  EXPECT_TRUE(got->pixels.empty());
  EXPECT_EQ(got->message.rfind("the GPU ", 0), 0u) << got->message;
  EXPECT_EQ(got->message.find('\n'), std::string::npos) << got->message;
  EXPECT_FALSE(worker.failure()) << "the device itself came up: " << *worker.failure();
}

// ---- The window's side ----

// A picture whose every texel differs from every other, in normal halves only: red (or green)
// runs 0.5, 0.5 + 2^-10, ... texel by texel, blue 0.25, 0.25 + 2^-12, ..., alpha 1.
Picture numbered_picture(uint32_t w, uint32_t h, bool green, float yaw) {
  Picture picture;
  picture.key.camera.yaw = yaw;
  picture.width = w;
  picture.height = h;
  for (uint32_t i = 0; i < w * h; ++i) {
    const auto ramp = static_cast<uint16_t>(0x3800 + 2 * i);
    picture.texels.push_back(green ? 0 : ramp);
    picture.texels.push_back(green ? ramp : 0);
    picture.texels.push_back(static_cast<uint16_t>(0x3400 + i));
    picture.texels.push_back(0x3C00);
  }
  return picture;
}

// Draws the screen's blit bind group into an 8 x 8 RGBA8Unorm target and returns its pixels'
// mean red and green bytes.
std::array<double, 2> blit_red_green(const Blit& blit, const PreviewScreen& screen) {
  const GpuContext& gpu = shared_gpu();
  constexpr uint32_t N = 8;
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(N, 4);
  const wgpu::Buffer readback = wgpu::create_buffer(gpu.device, "screen readback", uint64_t{row_bytes} * N,
                                                    WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  const GpuResult<bool> checked = check_gpu_errors(gpu, [&] {
    const wgpu::Texture target = wgpu::create_texture_2d(gpu.device, "screen", N, N, WGPUTextureFormat_RGBA8Unorm,
                                                         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc);
    const wgpu::TextureView view = wgpu::create_view(target, "");
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
    const wgpu::RenderPassEncoder pass = wgpu::begin_render_pass(encoder, "screen", view, {0, 0, 1, 1});
    wgpuRenderPassEncoderSetPipeline(pass.get(), blit.pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, screen.blit_bind_group.get(), 0, nullptr);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
    wgpu::copy_texture_to_buffer(encoder, target, readback, N, N, row_bytes);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
  });
  EXPECT_TRUE(checked.ok()) << checked.error();
  std::array<double, 2> mean{};
  if (const auto* data = static_cast<const uint8_t*>(map_and_wait(readback, size_t{row_bytes} * N))) {
    for (uint32_t y = 0; y < N; ++y) {
      for (uint32_t x = 0; x < N; ++x) {
        mean[0] += data[y * row_bytes + x * 4] / double{N * N};
        mean[1] += data[y * row_bytes + x * 4 + 1] / double{N * N};
      }
    }
    wgpuBufferUnmap(readback.get());
  }
  return mean;
}

TEST(PreviewScreen, ShowsAPicturesTexelsAndRemakesItsTextureForANewSize) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const Blit blit = create_blit(gpu.device, WGPUTextureFormat_RGBA8Unorm);
  PreviewScreen screen;
  // Rows of 296 and 400 bytes: written unpadded, read back padded to 512.
  const Picture red = numbered_picture(37, 5, false, 10);
  const Picture green = numbered_picture(50, 3, true, 20);
  const Picture red_again = numbered_picture(50, 3, false, 30);
  const auto show = [&](const Picture& picture) {
    const GpuResult<bool> checked =
        check_gpu_errors(gpu, [&] { show_picture(gpu.device, gpu.queue, blit, screen, picture); });
    EXPECT_TRUE(checked.ok()) << checked.error();
  };

  show(red);
  EXPECT_EQ(screen.width, 37u);
  EXPECT_EQ(screen.height, 5u);
  ASSERT_TRUE(screen.texture);
  ASSERT_TRUE(screen.blit_bind_group);
  EXPECT_TRUE(screen.shown == (PictureRequest{red.key, 37, 5}));
  EXPECT_TRUE(same_texels(texture_texels(screen.texture, 37, 5), red.texels, 37));
  const std::array<double, 2> shown_red = blit_red_green(blit, screen);
  EXPECT_GT(shown_red[0], 150);
  EXPECT_LT(shown_red[1], 10);

  // Another size: a texture of its own, and a bind group that shows it.
  const WGPUTexture first_texture = screen.texture.get();
  const wgpu::Texture keep_first = screen.texture;  // so its handle cannot be reused
  show(green);
  EXPECT_EQ(screen.width, 50u);
  EXPECT_EQ(screen.height, 3u);
  EXPECT_NE(screen.texture.get(), first_texture);
  EXPECT_TRUE(screen.shown == (PictureRequest{green.key, 50, 3}));
  EXPECT_TRUE(same_texels(texture_texels(screen.texture, 50, 3), green.texels, 50));
  const std::array<double, 2> shown_green = blit_red_green(blit, screen);
  EXPECT_LT(shown_green[0], 10) << "the blit still shows the first picture";
  EXPECT_GT(shown_green[1], 150);
  EXPECT_TRUE(same_texels(texture_texels(keep_first, 37, 5), red.texels, 37)) << "the old texture was written";

  // The same size again: the texture stays and takes the new texels.
  const WGPUTexture second_texture = screen.texture.get();
  show(red_again);
  EXPECT_EQ(screen.texture.get(), second_texture);
  EXPECT_TRUE(screen.shown == (PictureRequest{red_again.key, 50, 3}));
  EXPECT_TRUE(same_texels(texture_texels(screen.texture, 50, 3), red_again.texels, 50));
  EXPECT_GT(blit_red_green(blit, screen)[0], 150);
}

TEST(PreviewScreen, ANewHeightOrWidthAloneGetsATextureOfItsOwn) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const Blit blit = create_blit(gpu.device, WGPUTextureFormat_RGBA8Unorm);
  struct Case {
    const char* what;
    uint32_t width, height;
  };
  // Each from the size of the one before; the colours take turns, so a blit of the old
  // texture shows.
  const Case cases[] = {{"first", 40, 5}, {"taller", 40, 9}, {"shorter", 40, 3}, {"narrower", 24, 3},
                        {"wider", 56, 3}};
  PreviewScreen screen;
  wgpu::Texture before;  // kept, so that its handle cannot be reused
  bool green = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picture picture = numbered_picture(c.width, c.height, green, 0);
    const GpuResult<bool> checked =
        check_gpu_errors(gpu, [&] { show_picture(gpu.device, gpu.queue, blit, screen, picture); });
    EXPECT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(screen.width, c.width);
    EXPECT_EQ(screen.height, c.height);
    EXPECT_NE(screen.texture.get(), before.get());
    EXPECT_TRUE(same_texels(texture_texels(screen.texture, c.width, c.height), picture.texels, c.width));
    const std::array<double, 2> shown = blit_red_green(blit, screen);
    EXPECT_GT(shown[green ? 1 : 0], 150) << "the blit shows another texture";
    EXPECT_LT(shown[green ? 0 : 1], 10) << "the blit shows another texture";
    before = screen.texture;
    green = !green;
  }
}

// ---- The blit ----

// The sRGB encoding of a linear value to a byte, as the standard defines it.
uint8_t srgb_byte(float linear) {
  const double v = std::clamp(static_cast<double>(linear), 0.0, 1.0);
  const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(e * 255));
}

// The binary16 bits of a value that a half holds exactly, negatives too.
uint16_t exact_half(float value) {
  return value < 0 ? static_cast<uint16_t>(0x8000 | half_from_f32(-value)) : half_from_f32(value);
}

// Draws the screen's picture with a blit made for `format` into a new texture of that format
// and of the picture's size, with no GPU error on the way, and reads back its RGBA bytes.
std::vector<uint8_t> blit_screen(const PreviewScreen& screen, WGPUTextureFormat format) {
  const GpuContext& gpu = shared_gpu();
  const uint32_t w = screen.width, h = screen.height;
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(w, 4);
  const wgpu::Buffer readback = wgpu::create_buffer(gpu.device, "screen readback", uint64_t{row_bytes} * h,
                                                    WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  const GpuResult<bool> checked = check_gpu_errors(gpu, [&] {
    const Blit blit = create_blit(gpu.device, format);
    const wgpu::BindGroup group = blit_bind_group(blit, gpu.device, screen.view);  // made for this blit
    const wgpu::Texture target = wgpu::create_texture_2d(
        gpu.device, "screen", w, h, format, WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc);
    const wgpu::TextureView view = wgpu::create_view(target, "");
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
    WGPURenderPassColorAttachment attachment{};
    attachment.view = view.get();
    attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    attachment.loadOp = WGPULoadOp_Clear;
    attachment.storeOp = WGPUStoreOp_Store;
    attachment.clearValue = {0.3, 0.3, 0.3, 0.3};  // shows wherever the blit did not draw
    WGPURenderPassDescriptor desc{};
    desc.label = wgpu::str("screen");
    desc.colorAttachmentCount = 1;
    desc.colorAttachments = &attachment;
    const auto pass = wgpu::RenderPassEncoder::adopt(wgpuCommandEncoderBeginRenderPass(encoder.get(), &desc));
    wgpuRenderPassEncoderSetPipeline(pass.get(), blit.pipeline.get());
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
    wgpu::copy_texture_to_buffer(encoder, target, readback, w, h, row_bytes);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
  });
  EXPECT_TRUE(checked.ok()) << checked.error();
  std::vector<uint8_t> bytes;
  if (const auto* data = static_cast<const uint8_t*>(map_and_wait(readback, size_t{row_bytes} * h))) {
    for (uint32_t y = 0; y < h; ++y) bytes.insert(bytes.end(), data + y * row_bytes, data + y * row_bytes + w * 4);
    wgpuBufferUnmap(readback.get());
  }
  return bytes;
}

// A screen showing `picture`, as the window's prepare step leaves it.
PreviewScreen screen_of(const Picture& picture) {
  const GpuContext& gpu = shared_gpu();
  PreviewScreen screen;
  const Blit blit = create_blit(gpu.device, WGPUTextureFormat_RGBA8Unorm);
  show_picture(gpu.device, gpu.queue, blit, screen, picture);
  return screen;
}

TEST(Blit, OnlyTheSrgbFormatsEncodeOnWrite) {
  EXPECT_TRUE(is_srgb_format(WGPUTextureFormat_RGBA8UnormSrgb));
  EXPECT_TRUE(is_srgb_format(WGPUTextureFormat_BGRA8UnormSrgb));
  EXPECT_FALSE(is_srgb_format(WGPUTextureFormat_RGBA8Unorm));
  EXPECT_FALSE(is_srgb_format(WGPUTextureFormat_BGRA8Unorm));
  EXPECT_FALSE(is_srgb_format(WGPUTextureFormat_RGBA16Float));
}

TEST(Blit, KnownLinearValuesReachTheTargetSrgbEncoded) {
  CAELUMIX_REQUIRE_GPU();
  // One value a pixel, each a half float exactly, in every channel but alpha.
  struct Value {
    float linear;
    uint8_t byte;  // the sRGB encoding, worked by hand from its definition
  };
  const Value values[] = {{0.0f, 0},       {0x1p-9f, 6},  {0.0625f, 71}, {0.125f, 99},  {0.25f, 137},
                          {0.5f, 188},     {0.75f, 225},  {1.0f, 255},   {4.0f, 255},   {65504.0f, 255},
                          {-1.0f, 0},      {0.03125f, 49}};
  const uint32_t w = std::size(values), h = 2;
  for (const Value& v : values) EXPECT_EQ(srgb_byte(v.linear), v.byte) << v.linear;

  Picture picture;
  picture.width = w;
  picture.height = h;
  for (uint32_t y = 0; y < h; ++y) {
    for (const Value& v : values) {
      const uint16_t half = exact_half(v.linear);
      picture.texels.insert(picture.texels.end(), {half, half, half, exact_half(0.25f)});
    }
  }
  const PreviewScreen screen = screen_of(picture);

  for (const WGPUTextureFormat format : {WGPUTextureFormat_RGBA8Unorm, WGPUTextureFormat_RGBA8UnormSrgb}) {
    const bool hardware = format == WGPUTextureFormat_RGBA8UnormSrgb;
    SCOPED_TRACE(hardware ? "sRGB target" : "plain target");
    // The shader's encoding is the standard's to the byte; the hardware's rounds its own way
    // (llvmpipe stores 0.5 as 187).
    const int slack = hardware ? 1 : 0;
    const std::vector<uint8_t> bytes = blit_screen(screen, format);
    ASSERT_EQ(bytes.size(), size_t{w} * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* px = &bytes[(size_t{y} * w + x) * 4];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], values[x].byte, slack) << values[x].linear;
        EXPECT_EQ(px[3], 255) << "alpha is always 1";
      }
    }
    // Encoded twice, 0.5 would show as 222: the sRGB target gets no encoding from the shader.
    EXPECT_NEAR(bytes[5 * 4], 188, slack);
  }
}

TEST(Blit, ShowsThePreviewUprightAndEncoded) {
  CAELUMIX_REQUIRE_GPU();
  const PictureRequest request = picture_request("Calibration", {}, PreviewMode::strip_view, 48, 8);
  Picture picture;
  picture.width = request.width;
  picture.height = request.height;
  picture.texels = reference_picture(request, PACING);
  const std::vector<uint8_t> bytes = blit_screen(screen_of(picture), WGPUTextureFormat_RGBA8Unorm);
  ASSERT_EQ(bytes.size(), size_t{picture.width} * picture.height * 4);
  size_t off = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 4 == 3) continue;  // alpha
    off += std::abs(bytes[i] - srgb_byte(f32_from_half(picture.texels[i]))) > 1;
  }
  EXPECT_EQ(off, 0u);
}

}  // namespace
}  // namespace caelumix
