// The renderer's GPU side: export faces in bands and their readback, the heightmap and its
// cache, and GPU errors reaching the caller as failures.
#include "core/sky/renderer.h"
#include "core/sky/pack.h"
#include "core/sky/oklab.h"
#include "core/preset/preset.h"
#include "tests/support/cube_seams.h"
#include "tests/support/renderer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::render_face_and_wait;
using test::shared_gpu;
using test::shared_renderer;
using test::wait_for_face;
using Status = FacePoll::Status;

// A sky module that draws nothing, for renderers whose sky does not matter to the test. Like
// sky.wgsl it takes the kinds to draw as `kinds_mask`.
constexpr std::string_view EMPTY_SKY = R"(
override kinds_mask: u32 = 0xfffeu;
@compute @workgroup_size(8, 8)
fn render_main(@builtin(global_invocation_id) id: vec3u) {}
)";

// A sky module with render_main's five bindings that leaves the face at zero: faces drawn
// with it succeed unless something else fails.
constexpr std::string_view BLANK_SKY = R"(
override kinds_mask: u32 = 0xfffeu;
@group(0) @binding(0) var<uniform> params: array<vec4f, 16>;
@group(0) @binding(1) var<storage, read> layers: array<vec4f>;
@group(0) @binding(2) var face: texture_storage_2d<rgba16float, write>;
@group(0) @binding(5) var<storage, read> heights: array<f32>;
@group(0) @binding(9) var<storage, read> palette: array<vec4f>;
@compute @workgroup_size(8, 8)
fn render_main(@builtin(global_invocation_id) id: vec3u) {
  if (id.x + id.y == 0u) { textureStore(face, vec2u(0), vec4f(params[0].x * layers[0].x * heights[0] * palette[0].x)); }
}
)";

// Heightmap passes with the real bindings that touch one texel, for tests of the cache.
constexpr std::string_view NOOP_HEIGHTMAP = R"(
struct Gen { shape: vec4f, more: vec4f, info: vec4u }
@group(0) @binding(6) var<storage, read_write> heights_out: array<f32>;
@group(0) @binding(7) var<uniform> gen: Gen;
@group(0) @binding(8) var<storage, read_write> range: array<f32>;
@compute @workgroup_size(8, 8)
fn height_main(@builtin(global_invocation_id) id: vec3u) {
  if (id.x + id.y == 0u) { heights_out[0] = gen.shape.x; }
}
@compute @workgroup_size(1)
fn range_main() { range[0] = heights_out[0] + gen.shape.x; }
@compute @workgroup_size(8, 8)
fn shape_main(@builtin(global_invocation_id) id: vec3u) {
  if (id.x + id.y == 0u) { heights_out[0] = range[0] + gen.shape.x; }
}
)";

Preset preset_of(std::vector<LayerParams> params) {
  Preset p = default_preset();
  p.layers.clear();
  for (auto& lp : params) p.layers.push_back(new_layer(std::move(lp)));
  return p;
}

GradientParams flat(Color c) {
  GradientParams g;
  g.stops = {{0, c}};
  return g;
}

// Black at the bottom pole to white at the top, with noise over it: every pixel differs.
Preset busy_preset() {
  GradientParams g;
  g.stops = {{0, rgb_color(0x000000)}, {1, rgb_color(0xffffff)}};
  NoiseParams n;
  n.scale = 6;
  Layer noise = new_layer(n);
  noise.opacity = 0.5f;
  Preset p = preset_of({g});
  p.layers.push_back(noise);
  return p;
}

FacePixels ready_pixels(const FacePoll& poll, uint32_t side) {
  EXPECT_EQ(poll.status, Status::ready) << poll.message;
  EXPECT_EQ(poll.pixels.size(), size_t{side} * side);
  return poll.pixels;
}

TEST(FaceBands, RowsFollowTheWorkPerSubmission) {
  struct Case {
    uint32_t side, samples, march, rows;
  };
  const Case cases[] = {{1024, 2, 4, 16}, {256, 1, 1, 256}, {1024, 1, 1, 256}, {4096, 1, 1, 64},
                        {2048, 2, 4, 8},  {4096, 4, 64, 8}, {100, 1, 1, 104},  {1, 1, 1, 8}};
  for (const Case& c : cases) EXPECT_EQ(band_rows(c.side, c.samples, c.march), c.rows) << c.side;
  EXPECT_EQ(face_row_bytes(1), 256u);
  EXPECT_EQ(face_row_bytes(32), 256u);
  EXPECT_EQ(face_row_bytes(33), 512u);
  EXPECT_EQ(face_row_bytes(100), 1024u);
}

TEST(Face, OneColourFillsEveryPixelUnclipped) {
  CAELUMIX_REQUIRE_GPU();
  // Brighter than white, so clipping would show.
  const Color c = rgb_color(0xff8040, 5);
  const float want[3] = {5 * linear_from_srgb(0xff), 5 * linear_from_srgb(0x80), 5 * linear_from_srgb(0x40)};
  for (uint32_t side : {1u, 100u}) {
    const FacePixels px = ready_pixels(render_face_and_wait(preset_of({flat(c)}), 4, side), side);
    for (size_t i = 0; i < px.size(); ++i) {
      for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(px[i][ch], want[ch], want[ch] * 2e-3f) << "pixel " << i;
    }
  }
}

TEST(Face, PaddedRowsAndBandsKeepPixelsInPlace) {
  CAELUMIX_REQUIRE_GPU();
  const Preset p = busy_preset();
  // One band of 104 rows against thirteen bands of 8 (march does not change these layers).
  ASSERT_EQ(band_rows(100, 2, 1), 104u);
  ASSERT_EQ(band_rows(100, 2, 64), 8u);
  const FacePixels one = ready_pixels(render_face_and_wait(p, 0, 100, 2, 1), 100);
  const FacePixels many = ready_pixels(render_face_and_wait(p, 0, 100, 2, 64), 100);
  ASSERT_EQ(one.size(), many.size());
  EXPECT_TRUE(one == many) << "banded rendering moved or lost pixels";

  // Up is +Y on a side face: the gradient darkens row by row, so a row read from the wrong
  // place in the padded buffer would break the order.
  const FacePixels plain = ready_pixels(render_face_and_wait(preset_of({busy_preset().layers[0].params}), 4, 100), 100);
  for (uint32_t y = 1; y < 100; ++y) {
    EXPECT_LT(plain[y * 100 + 50][0], plain[(y - 1) * 100 + 50][0]) << "row " << y;
    EXPECT_EQ(plain[y * 100 + 20][0], plain[y * 100 + 79][0]) << "row " << y << " is not symmetric";
  }
}

// Gradient, noise, band and two soft lights, turned: the whole road from preset to faces.
Preset far_preset() {
  Preset p = busy_preset();
  BandParams band;
  band.toward = {10, 70};
  band.color = rgb_color(0xe8a070, 2);
  LightParams disc;
  disc.toward = {40, 35};
  disc.size = {25, 25};
  disc.softness = 8;
  disc.glow = {0.3f, 20};
  LightParams ring;
  ring.shape = LightShape::ring;
  ring.toward = {-45, -44};
  ring.size = {40, 40};
  ring.thickness = 10;
  ring.softness = 8;
  for (const LayerParams& l : std::vector<LayerParams>{band, disc, ring}) p.layers.push_back(new_layer(l));
  p.turn = {30, 20, 10};
  return p;
}

TEST(Face, BandsGivenAFewAFrameGiveTheSamePixels) {
  CAELUMIX_REQUIRE_GPU();
  const Preset p = busy_preset();
  const FacePixels whole = ready_pixels(render_face_and_wait(p, 2, 100, 2, 1), 100);
  // The smallest budget still submits one band a call (march 64 makes them small; it changes
  // nothing of these layers), and the face is not ready while bands remain.
  FaceReadback readback = start_face(test::shared_renderer(), p, 2, 100, 2, 64);
  int calls = 0;
  while (!continue_face(test::shared_renderer(), readback, std::chrono::nanoseconds(1))) {
    ++calls;
    EXPECT_EQ(poll_face(readback, test::shared_gpu()).status, FacePoll::Status::waiting);
  }
  // 8 rows of 100 columns at samples 2 and march 64 hold 204800 units of work, so each band is
  // cut into tiles of 32 columns: four tiles a band, 13 bands.
  EXPECT_EQ(calls + 1, 13 * 4);
  const FacePixels spread = ready_pixels(test::wait_for_face(readback, test::shared_gpu()), 100);
  EXPECT_TRUE(whole == spread) << "bands given a few a frame moved or lost pixels";
  // Once everything is in, there is nothing more to submit.
  EXPECT_TRUE(continue_face(test::shared_renderer(), readback, std::chrono::nanoseconds(1)));
}

TEST(Face, SixFacesMeetWithoutSeams) {
  CAELUMIX_REQUIRE_GPU();
  const Preset p = far_preset();
  std::array<FacePixels, 6> faces;
  for (uint32_t f = 0; f < 6; ++f) faces[f] = ready_pixels(render_face_and_wait(p, f, 32, 2, 1), 32);
  const auto bad = test::seam_mismatches(faces, 32);
  EXPECT_TRUE(bad.empty()) << bad.size() << " seam pixels disagree, first: " << bad.front();
}

TEST(Face, TurnMovesWhatTheBoxShows) {
  CAELUMIX_REQUIRE_GPU();
  // A turn of 30 0 0 shows a light toward 0 0 where an unturned box shows one toward 30 0.
  LightParams light;
  light.toward = {0, 0};
  light.size = {30, 30};
  light.softness = 10;
  Preset turned = preset_of({light});
  turned.turn = {30, 0, 0};
  light.toward = {30, 0};
  const Preset plain = preset_of({light});
  for (uint32_t f : {0u, 4u}) {
    const FacePixels a = ready_pixels(render_face_and_wait(turned, f, 24), 24);
    const FacePixels b = ready_pixels(render_face_and_wait(plain, f, 24), 24);
    float worst = 0, lit = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      worst = std::max(worst, std::abs(a[i][0] - b[i][0]));
      lit = std::max(lit, a[i][0]);
    }
    EXPECT_GT(lit, 1.0f) << "the light is not on face " << f;
    EXPECT_LT(worst, 1e-2f) << "face " << f;
  }
}

TEST(Face, SamplesAndMarchZeroAreTakenAsOne) {
  CAELUMIX_REQUIRE_GPU();
  const Preset p = busy_preset();
  const FacePixels base = ready_pixels(render_face_and_wait(p, 2, 24, 1, 1), 24);
  EXPECT_TRUE(ready_pixels(render_face_and_wait(p, 2, 24, 0, 1), 24) == base);
  EXPECT_TRUE(ready_pixels(render_face_and_wait(p, 2, 24, 1, 0), 24) == base);
  EXPECT_FALSE(ready_pixels(render_face_and_wait(p, 2, 24, 2, 1), 24) == base) << "samples 2 changed nothing";
}

TEST(Face, PollingNeverWaitsForTheGpu) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const FaceReadback readback = render_face(shared_renderer(), busy_preset(), 1, 48, 1, 1);
  // render_face asks for the map and returns; only a poll processes its completion.
  EXPECT_EQ(readback.map.state(), wgpu::PendingMap::State::pending);
  EXPECT_EQ(readback.row_bytes, 512u);
  int polls = 0;
  FacePoll poll;
  do {
    poll = poll_face(readback, gpu);
    ++polls;
  } while (poll.status == Status::waiting && polls < 100000);
  ASSERT_EQ(poll.status, Status::ready) << poll.message;
  EXPECT_EQ(poll.pixels.size(), 48u * 48u);
  // Handed back once, the buffer is unmapped: a second poll fails instead of reading freed memory.
  EXPECT_EQ(poll_face(readback, gpu).status, Status::failed);
}

// ---- GPU errors become failures, never a face of zeros ----

TEST(FaceErrors, BrokenSkyPipelineFails) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  gpu.set_event_handler([](const GpuEvent&) {});  // the broken module's own errors are expected here
  const auto broken = create_renderer(gpu.device, gpu.queue, "this is not WGSL");
  const FacePoll poll = render_face_and_wait(*broken, preset_of({CalibrationParams{}}), 0, 16);
  gpu.set_event_handler(nullptr);
  EXPECT_EQ(poll.status, Status::failed);
  EXPECT_EQ(poll.message.rfind("the GPU could not render the face: ", 0), 0u) << poll.message;
  EXPECT_EQ(poll.message.find('\n'), std::string::npos) << poll.message;
}

TEST(FaceErrors, OversizedFaceFails) {
  CAELUMIX_REQUIRE_GPU();
  const auto empty = create_renderer(shared_gpu().device, shared_gpu().queue, EMPTY_SKY);
  // Wider than the device's largest texture: the texture and its readback are refused.
  const uint32_t side = shared_gpu().limits.maxTextureDimension2D + 1;
  const FacePoll poll = render_face_and_wait(*empty, preset_of({}), 0, side, 1, 64);
  EXPECT_EQ(poll.status, Status::failed);
  // A readback too big for the device fails its map, and a failed map says so; otherwise the
  // map succeeds and the refused texture fails the face.
  if (uint64_t{face_row_bytes(side)} * side > shared_gpu().limits.maxBufferSize) {
    EXPECT_EQ(poll.message, "the GPU could not hand the face back");
  } else {
    EXPECT_EQ(poll.message.rfind("the GPU could not render the face: ", 0), 0u) << poll.message;
  }

  for (uint32_t bad : {0u, 23169u}) {
    const FacePoll refused = render_face_and_wait(*empty, preset_of({}), 0, bad);
    EXPECT_EQ(refused.status, Status::failed) << bad;
    EXPECT_EQ(refused.message, "a face of " + std::to_string(bad) + " pixels a side cannot be rendered");
  }
}

TEST(FaceErrors, FailedMapSaysSo) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const FaceReadback readback = render_face(shared_renderer(), preset_of({}), 0, 8, 1, 1);
  wgpuBufferDestroy(readback.buffer.get());  // the map is aborted before it completes
  const FacePoll poll = wait_for_face(readback, gpu);
  EXPECT_EQ(poll.status, Status::failed);
  EXPECT_EQ(poll.message, "the GPU could not hand the face back");
}

TEST(FaceErrors, LostDeviceFails) {
  CAELUMIX_REQUIRE_GPU();
  GpuResult<GpuContext> own = create_headless_gpu();
  ASSERT_TRUE(own.ok()) << own.error();
  const GpuContext& gpu = own.value();
  gpu.set_event_handler([](const GpuEvent&) {});
  const auto renderer = create_renderer(gpu.device, gpu.queue, EMPTY_SKY);
  wgpuDeviceDestroy(gpu.device.get());
  const FaceReadback readback = render_face(*renderer, preset_of({}), 0, 16, 1, 1);
  const FacePoll poll = wait_for_face(readback, gpu);
  EXPECT_EQ(poll.status, Status::failed);
  // The lost device aborts the map: the failed map's own words.
  EXPECT_EQ(poll.message, "the GPU could not hand the face back");
}

// ---- Heightmap ----

// Whether the renderer keeps a map of `gen` that the GPU has confirmed made.
bool made_map(const Renderer& renderer, const GpuGen& gen) {
  return std::any_of(renderer.terrain_maps.begin(), renderer.terrain_maps.end(), [&](const auto& map) {
    return map->gen == gen && map->verdict.ready() && !map->verdict.error();
  });
}

TEST(Heightmap, RemadeOnlyWhenTheRecipeChanges) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  // A renderer of its own with passes that cost nothing, so that the shared map is left alone.
  const auto renderer = create_renderer(gpu.device, gpu.queue, EMPTY_SKY, NOOP_HEIGHTMAP);
  auto remade = [&](const Preset& p) { return make_heightmap(*renderer, p).remade; };
  EXPECT_FALSE(remade(preset_of({NoiseParams{}})));
  EXPECT_TRUE(renderer->terrain_maps.empty());

  TerrainParams t;
  Preset p = preset_of({t});
  EXPECT_TRUE(remade(p));
  EXPECT_FALSE(remade(p));

  struct Edit {
    const char* what;
    void (*apply)(TerrainParams&);
    bool remakes;
  };
  const Edit edits[] = {
      {"colours", [](TerrainParams& x) { x.low = rgb_color(0x123456); }, false},
      {"height", [](TerrainParams& x) { x.height = 900; }, false},
      {"eye", [](TerrainParams& x) { x.eye = 5; }, false},
      {"basin", [](TerrainParams& x) { x.basin = {500, 0.5f}; }, false},
      {"scale without dunes", [](TerrainParams& x) { x.scale = 900; }, false},
      {"ridges", [](TerrainParams& x) { x.ridges = 0.9f; }, true},
      {"power", [](TerrainParams& x) { x.power = 2; }, true},
      {"terrace", [](TerrainParams& x) { x.terrace = {4, 0.3f}; }, true},
      {"craters", [](TerrainParams& x) { x.craters = 0.5f; }, true},
      {"dunes", [](TerrainParams& x) { x.dunes = {100, 0.5f}; }, true},
      {"scale with dunes", [](TerrainParams& x) { x.scale = 3000; }, true},
      {"detail", [](TerrainParams& x) { x.detail = 3; }, true},
      {"seed", [](TerrainParams& x) { x.seed = 9; }, true},
  };
  for (const Edit& e : edits) {
    e.apply(std::get<TerrainParams>(p.layers[0].params));
    EXPECT_EQ(remade(p), e.remakes) << e.what;
  }
  p.seed = 77;
  EXPECT_TRUE(remade(p)) << "preset seed";

  // Only the first visible terrain shapes the map; hiding everything changes nothing.
  TerrainParams other;
  other.ridges = 0.1f;
  p.layers.push_back(new_layer(other));
  EXPECT_FALSE(remade(p)) << "a second terrain";
  p.layers[0].hidden = true;
  EXPECT_TRUE(remade(p)) << "the first hidden";
  const std::optional<GpuGen> kept = renderer->terrain_maps.front()->gen;
  p.layers[1].hidden = true;
  EXPECT_FALSE(remade(p)) << "all hidden";
  EXPECT_EQ(renderer->terrain_maps.front()->gen, kept);
}

TEST(Heightmap, KeptOnlyOnceTheGpuReportsItsPassesDone) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const Preset p = preset_of({TerrainParams{}});
  const std::optional<GpuGen> gen = pack_scene(p).gen;

  // Submitted once while the verdict is on its way, then made.
  const auto good = create_renderer(gpu.device, gpu.queue, BLANK_SKY, NOOP_HEIGHTMAP);
  const HeightmapUse first = make_heightmap(*good, p);
  EXPECT_TRUE(first.remade);
  EXPECT_FALSE(make_heightmap(*good, p).remade) << "submitted again before its verdict";
  EXPECT_FALSE(made_map(*good, *gen));
  ASSERT_TRUE(gpu.poll_until([&] { return first.check.ready(); }));
  EXPECT_EQ(first.check.error(), std::nullopt);
  const HeightmapUse made = make_heightmap(*good, p);
  EXPECT_FALSE(made.remade);
  EXPECT_TRUE(made.check.ready());
  EXPECT_TRUE(made_map(*good, *gen));

  EXPECT_EQ(render_face_and_wait(*good, p, 0, 16).status, Status::ready);

  // Passes the GPU refuses: never marked as made, submitted again on the next call, and a face
  // drawn on that map fails.
  gpu.set_event_handler([](const GpuEvent&) {});  // the broken module's own errors are expected here
  const auto broken = create_renderer(gpu.device, gpu.queue, BLANK_SKY, "this is not WGSL");
  const HeightmapUse refused = make_heightmap(*broken, p);
  EXPECT_TRUE(refused.remade);
  EXPECT_FALSE(make_heightmap(*broken, p).remade) << "submitted again before its verdict";
  ASSERT_TRUE(gpu.poll_until([&] { return refused.check.ready(); }));
  EXPECT_NE(refused.check.error(), std::nullopt);
  EXPECT_TRUE(make_heightmap(*broken, p).remade) << "a failed map is not made again";
  EXPECT_FALSE(made_map(*broken, *gen));
  const FacePoll poll = render_face_and_wait(*broken, p, 0, 16);
  gpu.set_event_handler(nullptr);
  EXPECT_EQ(poll.status, Status::failed);
  EXPECT_EQ(poll.message.rfind("the GPU could not make the terrain's heightmap: ", 0), 0u) << poll.message;
}

// A landscape whose ground fills the lower half of a side face; the seed picks its map.
Preset terrain_preset(uint32_t seed) {
  LightParams sun;
  sun.toward = {30, 40};
  Preset p = preset_of({flat(rgb_color(0x6090c0)), sun, TerrainParams{}});
  p.type = BoxType::landscape;
  p.seed = seed;
  return p;
}

TEST(Heightmap, ARefusedFaceLeavesNoMapMarkedMadeThatWasNot) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const Preset shown = terrain_preset(5151), other = terrain_preset(5152);  // recipes no other test makes
  auto face_of = [&](const Preset& p) { return ready_pixels(render_face_and_wait(p, 0, 32), 32); };

  const FacePixels of_other = face_of(other);  // the map now holds the other terrain
  // A face wider than the device's largest texture is refused after its map was asked for.
  const uint32_t too_wide = gpu.limits.maxTextureDimension2D + 1;
  EXPECT_EQ(render_face_and_wait(shown, 0, too_wide).status, Status::failed);
  const FacePixels after_refusal = face_of(shown);

  // The same terrain drawn on a map made in the normal way: another terrain first, then it.
  face_of(other);
  const FacePixels made = face_of(shown);
  EXPECT_FALSE(made == of_other) << "the two terrains look the same: the test shows nothing";
  size_t differ = 0;
  for (size_t i = 0; i < made.size(); ++i) differ += made[i] != after_refusal[i];
  EXPECT_EQ(differ, 0u) << "pixels drawn on a map that was never made";
}

TEST(Heightmap, EachTerrainHasAMapOfItsOwnKeptWhileHeldAndTheLastFewKeptForTheirNext) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const auto renderer = create_renderer(gpu.device, gpu.queue, EMPTY_SKY, NOOP_HEIGHTMAP);
  const Preset a = terrain_preset(1), b = terrain_preset(2), c = terrain_preset(3), d = terrain_preset(4);
  const auto remade = [&](const Preset& p) { return make_heightmap(*renderer, p).remade; };

  HeightmapUse held = make_heightmap(*renderer, a);
  EXPECT_TRUE(held.remade);
  EXPECT_TRUE(remade(b));
  EXPECT_NE(make_heightmap(*renderer, b).map->heights.get(), held.map->heights.get())
      << "two terrains share one buffer";
  // Turns of two terrains in alternation make neither again.
  for (int turn = 0; turn < 3; ++turn) {
    EXPECT_FALSE(remade(a)) << "turn " << turn;
    EXPECT_FALSE(remade(b)) << "turn " << turn;
  }
  EXPECT_EQ(make_heightmap(*renderer, a).map, held.map);

  // Newer terrains: the held map stays, and beside it only the newest.
  EXPECT_TRUE(remade(c));
  EXPECT_TRUE(remade(d));
  EXPECT_EQ(make_heightmap(*renderer, a).map, held.map) << "a map in use was made again";
  EXPECT_EQ(renderer->terrain_maps.size(), KEPT_TERRAIN_MAPS);
  EXPECT_TRUE(remade(b)) << "a map nothing held was kept past the newest";
  EXPECT_TRUE(remade(c)) << "a map nothing held was kept past the newest";

  // Let go of, it goes once newer ones come.
  held = {};
  EXPECT_TRUE(remade(d));
  EXPECT_LE(renderer->terrain_maps.size(), KEPT_TERRAIN_MAPS);
  EXPECT_TRUE(remade(a));
}

TEST(Face, AFaceWhoseBandsGoInWhileAnotherTerrainIsDrawnReadsItsOwn) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const Renderer& renderer = shared_renderer();
  const Preset own = terrain_preset(6161), other = terrain_preset(6162);  // recipes no other test makes
  // 32 pixels at 16 samples and march 16: four bands of 8 rows.
  const auto alone = [&](const Preset& p) { return ready_pixels(render_face_and_wait(p, 0, 32, 4, 16), 32); };
  const FacePixels want_own = alone(own);
  const FacePixels want_other = alone(other);
  ASSERT_FALSE(want_own == want_other) << "the two terrains look the same: the test shows nothing";

  const auto differing = [](const FacePixels& got, const FacePixels& want) {
    size_t count = 0;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) count += got[i] != want[i];
    return count + (got.size() > want.size() ? got.size() - want.size() : want.size() - got.size());
  };

  FaceReadback face = start_face(renderer, own, 0, 32, 4, 16);
  ASSERT_FALSE(continue_face(renderer, face, std::chrono::nanoseconds(0))) << "the face went in one band";
  EXPECT_EQ(differing(alone(other), want_other), 0u) << "the other terrain's face";
  while (!continue_face(renderer, face, std::chrono::nanoseconds(0))) {
  }
  EXPECT_EQ(differing(ready_pixels(wait_for_face(face, gpu), 32), want_own), 0u) << "the face of its own terrain";
}

// The heights buffer is storage only, so a small pass copies it where it can be read back.
constexpr std::string_view COPY_HEIGHTS = R"(
@group(0) @binding(0) var<storage, read> src: array<f32>;
@group(0) @binding(1) var<storage, read_write> dst: array<f32>;
@compute @workgroup_size(256)
fn copy_main(@builtin(global_invocation_id) id: vec3u) { dst[id.x] = src[id.x]; }
)";

// Records the copy of `heights` into `encoder`; the result is copy-source.
wgpu::Buffer record_heights_copy(const Renderer& renderer, const wgpu::Buffer& heights,
                                 const wgpu::CommandEncoder& encoder) {
  const wgpu::Device& device = renderer.device;
  const uint64_t bytes = uint64_t{HEIGHTMAP_TEXELS} * HEIGHTMAP_TEXELS * 4;
  const wgpu::Buffer out = wgpu::create_buffer(device, "heights out", bytes,
                                               WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
  const auto module = wgpu::create_shader_module(device, "copy heights", COPY_HEIGHTS);
  const auto pipeline = wgpu::create_compute_pipeline(device, "copy_main", module, "copy_main");
  const auto group = wgpu::create_bind_group(device, "copy heights", wgpu::bind_group_layout(pipeline, 0),
                                             {wgpu::bind(0, heights), wgpu::bind(1, out)});
  const wgpu::ComputePassEncoder pass = wgpu::begin_compute_pass(encoder, "");
  wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
  wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
  wgpuComputePassEncoderDispatchWorkgroups(pass.get(), HEIGHTMAP_TEXELS * HEIGHTMAP_TEXELS / 256, 1, 1);
  wgpuComputePassEncoderEnd(pass.get());
  return out;
}

TEST(Heightmap, SpansZeroToOneAndTiles) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const Renderer& renderer = shared_renderer();
  TerrainParams rough;
  rough.craters = 0.4f;
  rough.dunes = {2000, 0.3f};
  TerrainParams stepped;
  stepped.power = 3;
  stepped.terrace = {4, 0};
  uint32_t seed = 4242;  // a recipe no other test made, so the passes run
  for (const TerrainParams& t : {rough, stepped}) {
    Preset p = preset_of({t});
    p.seed = seed++;
    const HeightmapUse made = make_heightmap(renderer, p);
    ASSERT_TRUE(made.remade);
    const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(gpu.device, "");
    const uint64_t bytes = uint64_t{HEIGHTMAP_TEXELS} * HEIGHTMAP_TEXELS * 4;
    const wgpu::Buffer copy = wgpu::create_buffer(gpu.device, "heights copy", bytes,
                                                  WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    const wgpu::Buffer out = record_heights_copy(renderer, made.map->heights, encoder);
    wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), out.get(), 0, copy.get(), 0, bytes);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, ""));
    const void* data = test::map_and_wait(copy, bytes);
    ASSERT_NE(data, nullptr);
    std::vector<float> h(HEIGHTMAP_TEXELS * HEIGHTMAP_TEXELS);
    std::memcpy(h.data(), data, bytes);

    // Normalised, then shaped: power and terraces keep 0 at 0 and 1 at 1.
    const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
    EXPECT_EQ(*lo, 0.0f);
    EXPECT_EQ(*hi, 1.0f);

    // Across the tile's edges the map steps no more than it does between neighbours inside.
    const uint32_t n = HEIGHTMAP_TEXELS;
    auto at = [&](uint32_t x, uint32_t y) { return h[y * n + x]; };
    float inner = 0, across = 0;
    for (uint32_t i = 0; i < n; ++i) {
      inner = std::max({inner, std::abs(at(1, i) - at(0, i)), std::abs(at(i, 1) - at(i, 0))});
      across = std::max({across, std::abs(at(n - 1, i) - at(0, i)), std::abs(at(i, n - 1) - at(i, 0))});
    }
    EXPECT_GT(inner, 0.0f);
    EXPECT_LE(across, inner * 1.5f) << "the map does not tile";
  }
}

}  // namespace
}  // namespace caelumix
