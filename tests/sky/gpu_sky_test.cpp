// The sky shader's frame and far layers on the real device, driven by hand-made records: face
// mapping and orientation, the calibration pattern, gradients in OKLab, lights, bands, noise,
// blending, the sample grid and the crunch. Faces stay small: llvmpipe is slow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tests/support/cube_seams.h"
#include "core/sky/renderer.h"
#include "tests/support/gpu_fixture.h"
#include "core/sky/oklab.h"
#include "core/preset/preset.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/sky_driver.h"

namespace caelumix {
namespace {

using test::cube_direction;
using test::probe_sky;
using test::render_sky_face;
using test::render_sky_faces;
using test::sky_input;
using Rgb = std::array<float, 3>;

constexpr float RAD = 0.017453292f;
constexpr uint32_t ADD = 1u << 8, MULTIPLY = 2u << 8, SCREEN = 3u << 8;

Vec4f v4(float x, float y, float z, float w = 0) { return {x, y, z, w}; }
Vec4f v4(Rgb c, float w = 0) { return {c[0], c[1], c[2], w}; }

Rgb unit(Rgb d) {
  float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return {d[0] / len, d[1] / len, d[2] / len};
}

// dir(yaw, pitch) in degrees: 0 0 is +Z, 0 90 is +Y, 90 0 is +X.
Rgb dir(float yaw, float pitch) {
  yaw *= RAD;
  pitch *= RAD;
  return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

GpuLayer layer(uint32_t kind, uint32_t flags = 0, float opacity = 1) {
  GpuLayer l;
  l.kind = kind;
  l.opacity = opacity;
  l.flags = flags;
  return l;
}

GpuLayer gradient(Rgb toward, std::vector<std::pair<float, Rgb>> stops, uint32_t flags = 0,
                  float opacity = 1) {
  GpuLayer l = layer(1, flags, opacity);
  l.count = static_cast<uint32_t>(stops.size());
  l.axis = v4(toward);
  for (size_t i = 0; i < stops.size(); ++i) l.stops[i] = v4(stops[i].second, stops[i].first);
  return l;
}

GpuLayer flat(Rgb colour, uint32_t flags = 0, float opacity = 1) {
  return gradient({0, 1, 0}, {{0, colour}}, flags, opacity);
}

enum Shape { disc = 0, ring = 1, rect = 2 };

struct LightShape {
  Shape shape = disc;
  float width = 10, height = 10, thickness = 0, round = 0, softness = 0, glow = 0, reach = 0;
};

// A white light added over black toward +Z, so a probed colour is its coverage.
GpuLayer light_toward_z(const LightShape& s) {
  GpuLayer l = layer(3, ADD);
  l.axis = v4(0, 0, 1);
  l.stops[0] = v4(1, 0, 0);  // right'
  l.stops[1] = v4(0, 1, 0);  // up'
  l.stops[2] = v4(float(s.shape), s.width * RAD, s.height * RAD, s.thickness * RAD);
  l.stops[3] = v4(s.round * RAD, s.softness * RAD, s.glow, s.reach * RAD);
  l.stops[4] = v4(1, 1, 1);
  return l;
}

GpuLayer band(Rgb pole, float at, float width, float softness, bool floor, Rgb colour) {
  GpuLayer l = layer(4);
  l.axis = v4(pole);
  l.stops[0] = v4(at * RAD, width * RAD, softness * RAD, floor ? 1.0f : 0.0f);
  l.stops[1] = v4(colour);
  return l;
}

GpuLayer noise(float scale, float detail, float contrast, Rgb low, Rgb high, Rgb offset) {
  GpuLayer l = layer(5);
  l.stops[0] = v4(scale, detail, contrast);
  l.stops[1] = v4(low);
  l.stops[2] = v4(high);
  l.stops[3] = v4(offset);
  return l;
}

Rgb oklab_mix(Rgb a, Rgb b, float t) {
  OkLab p = oklab_from_linear({a[0], a[1], a[2]});
  OkLab q = oklab_from_linear({b[0], b[1], b[2]});
  LinearRgb c =
      linear_from_oklab({p.L + (q.L - p.L) * t, p.a + (q.a - p.a) * t, p.b + (q.b - p.b) * t});
  return {std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f)};
}

// Close enough for half-float read-back.
::testing::AssertionResult near(Rgb got, Rgb want, float tolerance = 2e-3f) {
  for (int c = 0; c < 3; ++c) {
    if (!(std::fabs(got[c] - want[c]) <= tolerance + std::fabs(want[c]) * 2e-3f)) {
      return ::testing::AssertionFailure()
             << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") instead of (" << want[0]
             << ", " << want[1] << ", " << want[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

Preset preset_of(std::vector<LayerParams> params) {
  Preset p = default_preset();
  p.layers.clear();
  for (auto& lp : params) p.layers.push_back(new_layer(std::move(lp)));
  return p;
}

// The six export faces of a preset through the renderer (packing and all).
std::array<FacePixels, 6> render_preset_faces(const Preset& preset, uint32_t side) {
  std::array<FacePixels, 6> faces;
  for (uint32_t f = 0; f < 6; ++f) {
    FacePoll poll = test::render_face_and_wait(preset, f, side);
    EXPECT_EQ(poll.status, FacePoll::Status::ready) << poll.message;
    faces[f] = std::move(poll.pixels);
  }
  return faces;
}

Rgb at(const FacePixels& face, uint32_t side, uint32_t x, uint32_t y) {
  return face[size_t(y) * side + x];
}

float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The pixel whose middle is nearest to image position (u, v), 0 to 1 from the top left.
Rgb at_uv(const FacePixels& face, uint32_t side, float u, float v) {
  return at(face, side, std::min(uint32_t(u * side), side - 1),
            std::min(uint32_t(v * side), side - 1));
}

TEST(SkyShader, BuildsAndDrawsAFace) {
  CAELUMIX_REQUIRE_GPU();
  // The shared renderer's sky pipeline builds and draws a face without a GPU error. How long
  // the build and the first dispatch take is bench_render's to report, not a test's.
  const FacePixels face = render_sky_face(sky_input({}), 0, 8);
  EXPECT_EQ(face.size(), 64u);
}

TEST(SkyShader, CalibrationFacesCarryTheirColourNameAndArrow) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 64;
  const Rgb colours[6] = {{0.62f, 0.08f, 0.06f}, {0.16f, 0.02f, 0.02f}, {0.10f, 0.48f, 0.10f},
                          {0.02f, 0.12f, 0.02f}, {0.08f, 0.16f, 0.66f}, {0.02f, 0.03f, 0.18f}};
  const Rgb white = {1, 1, 1};
  auto faces = render_preset_faces(preset_of({CalibrationParams{}}), side);
  for (uint32_t f = 0; f < 6; ++f) {
    SCOPED_TRACE(test::face_name(f));
    ASSERT_EQ(faces[f].size(), size_t(side) * side);
    // Inside grid cells, away from lines, the name and the arrow: the face's own colour.
    EXPECT_TRUE(near(at_uv(faces[f], side, 0.19f, 0.81f), colours[f]));
    EXPECT_TRUE(near(at_uv(faces[f], side, 0.81f, 0.19f), colours[f]));
    // The outermost pixels lie in the dark frame's fade, 0.5 / 64 in from the edge.
    const float fade = 1 - smooth(0.006f, 0.012f, 0.5f / side);
    Rgb framed;
    for (int c = 0; c < 3; ++c) framed[c] = colours[f][c] + (0.01f - colours[f][c]) * fade;
    EXPECT_TRUE(near(at(faces[f], side, 0, side / 2), framed));
    EXPECT_TRUE(near(at(faces[f], side, side / 2 + 4, side - 1), framed));
    // The sign's bar, and the arrow's shaft above the name (not below it: the image's top is up).
    EXPECT_TRUE(near(at_uv(faces[f], side, 0.395f, 0.56f), white));
    EXPECT_TRUE(near(at_uv(faces[f], side, 0.5f, 0.25f), white));
    EXPECT_FALSE(near(at_uv(faces[f], side, 0.5f, 0.81f), white));
    // A plus sign's upright on the positive faces only.
    EXPECT_EQ(bool(near(at_uv(faces[f], side, 0.395f, 0.50f), white)), f % 2 == 0);
  }
  // The letters: X has a cross at its middle, Y's stem stands below its middle, Z has bars.
  const float lm = 0.5f + 0.03f + 0.075f;
  EXPECT_TRUE(near(at_uv(faces[0], side, lm, 0.56f), white));
  EXPECT_FALSE(near(at_uv(faces[0], side, lm, 0.66f), white));
  EXPECT_TRUE(near(at_uv(faces[3], side, lm, 0.64f), white));
  EXPECT_FALSE(near(at_uv(faces[0], side, lm, 0.445f), white));
  EXPECT_TRUE(near(at_uv(faces[4], side, lm, 0.445f), white));
  EXPECT_TRUE(near(at_uv(faces[5], side, lm - 0.06f, 0.665f), white));
}

TEST(SkyShader, BlackToWhiteGradientRunsEvenlyInOklabOnEveryFace) {
  CAELUMIX_REQUIRE_GPU();
  // Lightness runs linearly with t, so linear grey is t cubed: 0.125 on the horizon.
  const uint32_t side = 32;
  GradientParams black_to_white;
  black_to_white.toward = {0, 90};
  black_to_white.stops = {{0, rgb_color(0x000000)}, {1, rgb_color(0xffffff)}};
  auto faces = render_preset_faces(preset_of({black_to_white}), side);
  int wrong = 0;
  for (uint32_t f = 0; f < 6; ++f) {
    ASSERT_EQ(faces[f].size(), size_t(side) * side);
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side; ++x) {
        Rgb d = unit(cube_direction(f, (x + 0.5f) / side * 2 - 1, (y + 0.5f) / side * 2 - 1));
        float t = d[1] * 0.5f + 0.5f;
        auto ok = near(at(faces[f], side, x, y), {t * t * t, t * t * t, t * t * t});
        if (!ok && wrong++ < 5)
          ADD_FAILURE() << test::face_name(f) << " " << x << "," << y << ": " << ok.message();
      }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(SkyShader, GradientStopsHoldOutsideAndStepAtSharedPositions) {
  CAELUMIX_REQUIRE_GPU();
  const Rgb a = {0.9f, 0.1f, 0.05f}, b = {0.05f, 0.2f, 0.9f}, c = {3, 2.5f, 0.5f};
  // t = d.y / 2 + 0.5 for a gradient toward +Y.
  auto toward_t = [](float t) {
    return Rgb{std::sqrt(1 - (2 * t - 1) * (2 * t - 1)), 2 * t - 1, 0};
  };
  struct Case {
    const char* name;
    std::vector<std::pair<float, Rgb>> stops;
    float t;
    Rgb want;
  };
  const std::vector<Case> cases = {
      {"no stops", {}, 0.5f, {0, 0, 0}},
      {"one stop", {{0.7f, c}}, 0.1f, c},
      {"below the first", {{0.3f, a}, {0.7f, b}}, 0.2f, a},
      {"above the last", {{0.3f, a}, {0.7f, b}}, 0.8f, b},
      {"halfway in OKLab", {{0.3f, a}, {0.7f, b}}, 0.5f, oklab_mix(a, b, 0.5f)},
      {"brightness above 1", {{0.0f, a}, {1.0f, c}}, 0.25f, oklab_mix(a, c, 0.25f)},
      {"just before a shared position",
       {{0.2f, a}, {0.5f, b}, {0.5f, c}},
       0.49f,
       oklab_mix(a, b, 0.29f / 0.3f)},
      {"at a shared position", {{0.2f, a}, {0.5f, b}, {0.5f, c}}, 0.5f, c},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto got = probe_sky(sky_input({gradient({0, 1, 0}, k.stops)}), {toward_t(k.t)});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(near(got[0], k.want));
  }
}

TEST(SkyShader, TurnRowsCarryWorldDirectionsIntoTheBox) {
  CAELUMIX_REQUIRE_GPU();
  // Rows of Ry(90): a layer toward box +Z shows at world +X.
  auto input = sky_input({gradient({0, 0, 1}, {{0, {0, 0, 0}}, {1, {1, 1, 1}}})});
  input.params.turn0 = v4(0, 0, 1);
  input.params.turn1 = v4(0, 1, 0);
  input.params.turn2 = v4(-1, 0, 0);
  auto got = probe_sky(input, {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(near(got[0], {1, 1, 1}));
  EXPECT_TRUE(near(got[1], {0, 0, 0}));
  EXPECT_TRUE(near(got[2], {0.125f, 0.125f, 0.125f}));
}

TEST(SkyShader, LightShapesCoverTheirAngles) {
  CAELUMIX_REQUIRE_GPU();
  struct Probe {
    Rgb direction;
    float coverage;
  };
  struct Case {
    const char* name;
    LightShape shape;
    std::vector<Probe> probes;
  };
  const float e1 = std::exp(-1.0f);
  const std::vector<Case> cases = {
      {"hard disc",
       {disc, 10, 10},
       {{dir(0, 9.9f), 1}, {dir(9.9f, 0), 1}, {dir(0, 10.1f), 0}, {dir(-10.1f, 0), 0}}},
      {"soft disc",
       {disc, 10, 10, 0, 0, 2},
       {{dir(0, 10), 0.5f}, {dir(0, 8.9f), 1}, {dir(0, 11.1f), 0}}},
      // A soft edge: on llvmpipe acos is good to about 1e-5 radians, too coarse to probe a hard
      // edge's middle. The coverage there is 0.5 either way.
      {"glow",
       {disc, 10, 10, 0, 0, 1, 0.5f, 10},
       {{dir(0, 10), 0.75f}, {dir(0, 20), 0.5f * e1}, {dir(0, 5), 1}}},
      {"ring",
       {ring, 20, 20, 2},
       {{dir(0, 19.2f), 1},
        {dir(20.8f, 0), 1},
        {dir(0, 18.8f), 0},
        {dir(0, 21.2f), 0},
        {dir(0, 0), 0}}},
      {"rect round the horizon",
       {rect, 360, 10},
       {{dir(170, 4.9f), 1}, {dir(-100, -4.9f), 1}, {dir(90, 5.1f), 0}, {dir(0, -5.1f), 0}}},
      {"rect up the pole", {rect, 20, 10}, {{{0, 1, 0}, 0}, {{0, -1, 0}, 0}, {dir(0, 0), 1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Rgb> dirs;
    for (const Probe& p : k.probes) dirs.push_back(p.direction);
    auto got = probe_sky(sky_input({light_toward_z(k.shape)}), dirs);
    ASSERT_EQ(got.size(), dirs.size());
    for (size_t i = 0; i < dirs.size(); ++i) {
      float c = k.probes[i].coverage;
      EXPECT_TRUE(near(got[i], {c, c, c}, 1e-3f)) << "probe " << i;
    }
  }
}

TEST(SkyShader, BandsCoverTheirRingAndFloor) {
  CAELUMIX_REQUIRE_GPU();
  const Rgb c = {0.3f, 0.6f, 0.9f};
  // A band 4 degrees wide centred 10 degrees above the horizon, hard-edged.
  auto ring_only = sky_input({band({0, 1, 0}, 10, 4, 0, false, c)});
  auto with_floor = sky_input({band({0, 1, 0}, 10, 4, 0, true, c)});
  const std::vector<Rgb> dirs = {dir(0, 11), dir(120, 8.5f), dir(0, 12.5f), dir(0, 7), dir(0, -80)};
  auto a = probe_sky(ring_only, dirs);
  auto b = probe_sky(with_floor, dirs);
  ASSERT_EQ(a.size(), dirs.size());
  ASSERT_EQ(b.size(), dirs.size());
  const Rgb none = {0, 0, 0};
  const Rgb want_ring[] = {c, c, none, none, none};
  const Rgb want_floor[] = {c, c, none, c, c};
  for (size_t i = 0; i < dirs.size(); ++i) {
    EXPECT_TRUE(near(a[i], want_ring[i])) << "ring, probe " << i;
    EXPECT_TRUE(near(b[i], want_floor[i])) << "floor, probe " << i;
  }
}

TEST(SkyShader, NoiseWithoutContrastOrOctavesIsTheOklabMiddle) {
  CAELUMIX_REQUIRE_GPU();
  const Rgb low = {0.02f, 0.05f, 0.3f}, high = {1.0f, 0.6f, 0.1f};
  const Rgb middle = oklab_mix(low, high, 0.5f);
  const std::vector<Rgb> dirs = {{0, 0, 1}, {1, 2, 3}, {-3, 0.5f, 0.1f}, {0, -1, 0}};
  for (auto [detail, contrast] : {std::pair{4.0f, 0.0f}, std::pair{0.0f, 1.0f}}) {
    auto got = probe_sky(
        sky_input({noise(3, detail, contrast, low, high, {308.9f, 870.4f, 729.1f})}), dirs);
    ASSERT_EQ(got.size(), dirs.size());
    for (const Rgb& g : got) EXPECT_TRUE(near(g, middle)) << "detail " << detail;
  }
  // With contrast the pattern moves between the two colours and reaches both at high contrast.
  std::vector<Rgb> many;
  for (int i = 0; i < 64; ++i) many.push_back(dir(i * 37.0f, (i % 17) * 10.0f - 80));
  auto varied = probe_sky(sky_input({noise(3, 4, 20, low, high, {1, 2, 3})}), many);
  ASSERT_EQ(varied.size(), many.size());
  bool saw_low = false, saw_high = false;
  for (const Rgb& g : varied) {
    saw_low = saw_low || near(g, low);
    saw_high = saw_high || near(g, high);
  }
  EXPECT_TRUE(saw_low && saw_high);
}

TEST(SkyShader, BlendModesAndHiddenOrEmptyLayers) {
  CAELUMIX_REQUIRE_GPU();
  const Rgb base = {0.2f, 0.4f, 0.6f}, top = {0.5f, 0.25f, 1.0f};
  auto mix = [](Rgb x, Rgb y, float a) {
    return Rgb{x[0] + (y[0] - x[0]) * a, x[1] + (y[1] - x[1]) * a, x[2] + (y[2] - x[2]) * a};
  };
  Rgb product, screen, sum;
  for (int c = 0; c < 3; ++c) {
    product[c] = base[c] * top[c];
    screen[c] = base[c] + top[c] - base[c] * top[c];
    sum[c] = base[c] + top[c] * 0.5f;
  }
  GpuLayer nothing = layer(0);
  GpuLayer hidden_top = flat(top, 1u);
  struct Case {
    const char* name;
    std::vector<GpuLayer> layers;
    Rgb want;
  };
  const std::vector<Case> cases = {
      {"normal", {flat(base), flat(top, 0, 0.5f)}, mix(base, top, 0.5f)},
      {"add", {flat(base), flat(top, ADD, 0.5f)}, sum},
      {"multiply", {flat(base), flat(top, MULTIPLY, 0.5f)}, mix(base, product, 0.5f)},
      {"screen", {flat(base), flat(top, SCREEN, 0.5f)}, mix(base, screen, 0.5f)},
      // Past white, base + top - base * top would be 2 + 3 - 6 = -1: screening never darkens.
      {"screen past white",
       {flat({2, 0.4f, 0.6f}), flat({3, 0.25f, 1}, SCREEN)},
       {2, 0.4f + 0.25f * 0.6f, 1}},
      {"unknown mode draws as normal",
       {flat(base), flat(top, 9u << 8, 0.5f)},
       mix(base, top, 0.5f)},
      {"opacity above 1 clamps", {flat(base), flat(top, 0, 3.0f)}, top},
      {"hidden layer", {flat(base), hidden_top}, base},
      {"only a hidden layer", {hidden_top}, {0, 0, 0}},
      {"kind 0", {flat(base), nothing}, base},
      {"unknown kind", {flat(base), layer(99)}, base},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto got = probe_sky(sky_input(k.layers), {{0, 0, 1}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(near(got[0], k.want));
  }
  // Records past the layer count are not drawn.
  auto input = sky_input({flat(base), flat(top)});
  input.params.info.x = 1;
  EXPECT_TRUE(near(probe_sky(input, {{0, 0, 1}})[0], base));
}

TEST(SkyShader, SunsHideBehindSurfacesButLightsDoNot) {
  CAELUMIX_REQUIRE_GPU();
  // With nothing but far layers depth stays at FAR, so a sun draws like a disc light.
  GpuLayer sun = light_toward_z({disc, 10, 10});
  sun.kind = 6;
  auto got = probe_sky(sky_input({sun}), {{0, 0, 1}, {0, 1, 0}});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(near(got[0], {1, 1, 1}));
  EXPECT_TRUE(near(got[1], {0, 0, 0}));
}

std::vector<GpuLayer> far_layers() {
  GpuLayer light = light_toward_z({disc, 25, 25, 0, 0, 15, 0.4f, 20});
  Rgb f = unit({1, 0.7f, 0.9f});
  light.axis = v4(f);
  Rgb r = unit({f[2], 0, -f[0]});  // (0, 1, 0) x f
  Rgb u = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  light.stops[0] = v4(r);
  light.stops[1] = v4(u);
  light.stops[4] = v4(1.5f, 1.2f, 0.8f);
  return {
      gradient({0, 1, 0},
               {{0, {0.05f, 0.04f, 0.03f}}, {0.5f, {0.3f, 0.4f, 0.6f}}, {1, {0.05f, 0.1f, 0.4f}}}),
      noise(2, 3, 1.5f, {0.1f, 0.1f, 0.2f}, {0.7f, 0.5f, 0.4f}, {12.5f, 40.25f, 7}),
      band(unit({0.3f, 1, -0.2f}), 5, 20, 15, false, {0.9f, 0.5f, 0.2f}), light};
}

// A preset of far layers only: a three-stop gradient, a soft glowing light near the corner of
// +X, +Y and +Z, a tilted band and noise, half see-through.
Preset far_preset() {
  GradientParams g;
  g.toward = {0, 90};
  g.stops = {{0, rgb_color(0x1a1410)}, {0.5f, rgb_color(0x8aa0c8)}, {1, rgb_color(0x1a3c90)}};
  LightParams light;
  light.toward = {45, 30};
  light.size = {25, 25};
  light.softness = 15;
  light.glow = {0.4f, 20};
  light.color = rgb_color(0xffd0a0, 1.5f);
  BandParams band;
  band.toward = {20, 70};
  band.at = 5;
  band.width = 20;
  band.softness = 15;
  band.color = rgb_color(0xe08040);
  NoiseParams noise;
  noise.scale = 2;
  noise.detail = 3;
  noise.contrast = 1.5f;
  noise.low = rgb_color(0x202040);
  noise.high = rgb_color(0xc0a080);
  Preset p = preset_of({g, noise, band, light});
  p.layers[1].opacity = 0.6f;
  return p;
}

TEST(SkyShader, NeighbouringFacesAgreeAlongEverySeam) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  auto faces = render_preset_faces(far_preset(), side);
  for (const auto& f : faces) ASSERT_EQ(f.size(), size_t(side) * side);
  auto mismatches = test::seam_mismatches(faces, side);
  for (size_t i = 0; i < mismatches.size() && i < 8; ++i) ADD_FAILURE() << mismatches[i];
  // The picture has enough structure that faces in the wrong place would show.
  std::swap(faces[2], faces[3]);
  EXPECT_GT(test::seam_mismatches(faces, side).size(), 20u);
}

TEST(SkyShader, SampleGridAveragesTheFinerPixelsAndZeroSamplesIsOne) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 16;
  auto input = sky_input(far_layers());
  auto one = render_sky_face(input, 0, side, 1);
  auto zero = render_sky_face(input, 0, side, 0);
  EXPECT_EQ(zero, one);
  // Two a side sample at 0.25 and 0.75 across a pixel: the middles of a face twice as fine.
  auto two = render_sky_face(input, 0, side, 2);
  auto fine = render_sky_face(input, 0, side * 2, 1);
  ASSERT_EQ(two.size(), size_t(side) * side);
  ASSERT_EQ(fine.size(), size_t(side) * side * 4);
  int wrong = 0;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      Rgb mean{};
      for (uint32_t k = 0; k < 4; ++k) {
        Rgb p = at(fine, side * 2, 2 * x + k % 2, 2 * y + k / 2);
        for (int c = 0; c < 3; ++c) mean[c] += p[c] / 4;
      }
      auto ok = near(at(two, side, x, y), mean, 3e-3f);
      if (!ok && wrong++ < 5) ADD_FAILURE() << x << "," << y << ": " << ok.message();
    }
  EXPECT_EQ(wrong, 0);
}

TEST(SkyShader, BandsOfRowsDrawOnlyTheirRowsAndStopAtTheBottom) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 16;
  auto input = sky_input({flat({0.5f, 0.25f, 0.125f})});
  auto whole = render_sky_face(input, 4, side);
  auto lower = render_sky_face(input, 4, side, 1, 11);  // 5 rows; workgroups reach row 18
  ASSERT_EQ(lower.size(), whole.size());
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      Rgb want = y >= 11 ? at(whole, side, x, y) : Rgb{0, 0, 0};
      ASSERT_EQ(at(lower, side, x, y), want) << x << "," << y;
    }
}

TEST(SkyShader, StripAndCameraModesFindTheirDirections) {
  CAELUMIX_REQUIRE_GPU();
  auto input = sky_input({layer(2)});
  // The strip: six faces side by side, each 8 pixels wide; its middles carry the face colours.
  input.params.extra = {1, 1, 0, 0};
  auto strip = test::render_sky_picture(input, 48, 8);
  ASSERT_EQ(strip.size(), 48u * 8);
  auto face = render_sky_face(sky_input({layer(2)}), 3, 8);
  for (uint32_t x = 0; x < 8; ++x)
    for (uint32_t y = 0; y < 8; ++y)
      ASSERT_TRUE(near(strip[y * 48 + 24 + x], face[y * 8 + x], 1e-3f));
  // The camera looking down +X with a 90 degree field: the +X face again.
  input.params.extra = {1, 0, 0, 0};
  input.params.forward = v4(1, 0, 0);
  input.params.right = v4(0, 0, -1);
  input.params.up = v4(0, 1, 0);
  input.params.view = v4(1, 1, 0);
  auto view = test::render_sky_picture(input, 8, 8);
  auto px = render_sky_face(sky_input({layer(2)}), 0, 8);
  for (size_t i = 0; i < px.size(); ++i) ASSERT_TRUE(near(view[i], px[i], 1e-3f)) << i;
}

// An OKLab palette of grey levels and one colour.
std::vector<Vec4f> palette_of(std::vector<Rgb> colours) {
  std::vector<Vec4f> entries;
  for (const Rgb& c : colours) {
    OkLab q = oklab_from_linear({c[0], c[1], c[2]});
    entries.push_back({q.L, q.a, q.b, 0});
  }
  return entries;
}

TEST(SkyShader, CrunchSnapsToThePaletteInBigPixelsAndKeepsBrightness) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  const std::vector<Rgb> colours = {{0, 0, 0}, {0.2f, 0.2f, 0.2f}, {1, 1, 1}, {1, 0.5f, 0.25f}};
  auto layers = far_layers();
  layers.pop_back();  // the light adds past white, which the palette match scales back
  auto input = sky_input(layers);
  input.palette = palette_of(colours);
  input.params.crunch = {4, 8, 0, 1};  // 8 x 8 big pixels a face, no dither
  auto face = render_sky_face(input, 0, side, 2);
  ASSERT_EQ(face.size(), size_t(side) * side);
  std::set<std::array<float, 3>> seen;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      Rgb p = at(face, side, x, y);
      ASSERT_EQ(p, at(face, side, x / 4 * 4, y / 4 * 4)) << x << "," << y;
      bool in_palette = false;
      for (const Rgb& c : colours) in_palette = in_palette || near(p, c, 2e-3f);
      ASSERT_TRUE(in_palette) << x << "," << y;
      seen.insert(p);
    }
  EXPECT_GT(seen.size(), 1u);
  // A colour past white is matched below white and scaled back: (4, 2, 1) stays (4, 2, 1).
  auto bright = sky_input({flat({4, 2, 1})});
  bright.palette = palette_of(colours);
  bright.params.crunch = {4, 0, 0, 0.5f};
  auto b = render_sky_face(bright, 0, 8);
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(near(b[0], {4, 2, 1}, 1e-2f));
}

TEST(SkyShader, FaceTiesGoToXThenYAndAFarEdgeBelongsToTheLastBigPixel) {
  CAELUMIX_REQUIRE_GPU();
  // A one-pixel camera picture looks exactly along its forward direction. With big pixels on,
  // the direction moves to the middle of its big pixel on the face that face_of picks, where
  // the calibration pattern shows that face's plain colour; a palette of those six colours
  // keeps them as they are.
  const std::vector<Rgb> colours = {{0.62f, 0.08f, 0.06f}, {0.16f, 0.02f, 0.02f},
                                    {0.10f, 0.48f, 0.10f}, {0.02f, 0.12f, 0.02f},
                                    {0.08f, 0.16f, 0.66f}, {0.02f, 0.03f, 0.18f}};
  struct Case {
    Rgb direction;
    uint32_t face;
  };
  // (0, 1, 1) and (0, -1, -1) lie on the far edge of their face's image (t = 1).
  const Case cases[] = {{{1, 1, 1}, 0},  {{0, 1, 1}, 2},  {{0, -1, -1}, 3}, {{-1, 1, 0}, 1},
                        {{1, 0, -1}, 0}, {{0, 0, -1}, 5}, {{0, -1, 1}, 3}};
  for (const Case& k : cases) {
    auto input = sky_input({layer(2)});
    input.palette = palette_of(colours);
    input.params.crunch = {6, 8, 0, 1};
    input.params.extra = {1, 0, 0, 0};
    input.params.forward = v4(k.direction);
    input.params.right = v4(1, 0, 0);
    input.params.up = v4(0, 1, 0);
    input.params.view = v4(1, 1, 0);
    auto pixel = test::render_sky_picture(input, 1, 1);
    ASSERT_EQ(pixel.size(), 1u);
    EXPECT_TRUE(near(pixel[0], colours[k.face], 2e-3f))
        << "(" << k.direction[0] << ", " << k.direction[1] << ", " << k.direction[2]
        << ") should land on " << test::face_name(k.face);
  }
}

TEST(SkyShader, CrunchDitherSpreadsAGreyBetweenItsNeighbours) {
  CAELUMIX_REQUIRE_GPU();
  // A grey halfway between palette greys (OKLab L 0.25 between 0 and 0.5) under full dither:
  // the 4 x 4 pattern sends half the pixels to each.
  const float l = 0.25f * 0.25f * 0.25f;
  auto input = sky_input({flat({l, l, l})});
  input.palette = {{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}};
  input.params.crunch = {3, 0, 1, 0.5f};
  const uint32_t side = 8;
  auto face = render_sky_face(input, 4, side);
  ASSERT_EQ(face.size(), size_t(side) * side);
  int dark = 0, light = 0;
  for (const Rgb& p : face) {
    if (near(p, {0, 0, 0})) ++dark;
    if (near(p, {0.125f, 0.125f, 0.125f}, 1e-3f)) ++light;
  }
  EXPECT_EQ(dark, 32);
  EXPECT_EQ(light, 32);
}

TEST(SkyShader, CrunchDitherPicksEachPixelsEntryByItsBayerCell) {
  CAELUMIX_REQUIRE_GPU();
  // Two greys, OKLab L 0.25 and 0.75, and a flat grey between them: a pixel goes light exactly
  // when its lightness plus its cell's dither value passes the middle, 0.5. The input sits so
  // that the middle falls halfway between two neighbouring dither values, which splits the
  // sixteen cells into the `rank` lowest and the rest. Several ranks pin the matrix's order,
  // not only how many cells go light. With 7 big pixels a side, the cells of faces 1 and 3
  // start 7 and 21 columns on, 3 and 1 past a whole pattern, so their numbering shows too.
  const int index[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  auto bayer = [&](uint32_t cx, uint32_t cy) { return (index[cy % 4][cx % 4] + 0.5f) / 16 - 0.5f; };
  const float dither = 0.5f, step = 0.5f;
  const float shade[2] = {0.25f * 0.25f * 0.25f, 0.75f * 0.75f * 0.75f};
  struct Case {
    uint32_t face, side, big;  // big: crunched pixels a face side, 0 for the picture's own
  };
  const Case cases[] = {{4, 16, 0}, {1, 32, 7}, {3, 32, 7}, {2, 16, 3}};
  for (const Case& k : cases) {
    for (int rank : {3, 8, 13}) {
      SCOPED_TRACE(testing::Message() << test::face_name(k.face) << ", side " << k.side
                                      << ", big pixels " << k.big << ", rank " << rank);
      const float threshold = rank / 16.0f - 0.5f;  // between the rank-th and next values
      const float lightness = 0.5f - threshold * dither * step;
      const float g = lightness * lightness * lightness;
      auto input = sky_input({flat({g, g, g})});
      input.palette = {{0.25f, 0, 0, 0}, {0.75f, 0, 0, 0}};
      input.params.crunch = {2, float(k.big), dither, step};
      auto face = render_sky_face(input, k.face, k.side);
      ASSERT_EQ(face.size(), size_t(k.side) * k.side);
      int wrong = 0;
      for (uint32_t y = 0; y < k.side; ++y)
        for (uint32_t x = 0; x < k.side; ++x) {
          uint32_t cx = x, cy = y;
          if (k.big > 0) {  // odd counts keep pixel middles off the cells' edges
            cx = uint32_t((x + 0.5f) / k.side * k.big) + k.face * k.big;
            cy = uint32_t((y + 0.5f) / k.side * k.big);
          }
          const float want = shade[bayer(cx, cy) > threshold];
          auto ok = near(at(face, k.side, x, y), {want, want, want});
          if (!ok && wrong++ < 3) ADD_FAILURE() << x << "," << y << ": " << ok.message();
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
}  // namespace caelumix
