// The sky shader's scene kinds through the renderer, on small faces: planets, rings and stars
// in space; clouds and haze; terrain, water and lava; and seams with all of them present.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/cube_seams.h"
#include "core/sky/renderer.h"
#include "core/sky/oklab.h"
#include "core/preset/preset.h"
#include "core/preset/presets.h"
#include "tests/support/renderer_fixture.h"

namespace caelumix {
namespace {

using Rgb = std::array<float, 3>;
using test::cube_direction;

constexpr float RAD = 0.017453292f;
enum Face : uint32_t { POS_X = 0, NEG_X = 1, POS_Y = 2, NEG_Y = 3, POS_Z = 4, NEG_Z = 5 };

Preset preset_of(std::vector<LayerParams> params, BoxType type = BoxType::abstract) {
  Preset p = default_preset();
  p.type = type;
  p.layers.clear();
  for (auto& lp : params) p.layers.push_back(new_layer(std::move(lp)));
  return p;
}

GradientParams flat_sky(uint32_t hex) {
  GradientParams g;
  g.stops = {{0, rgb_color(hex)}};
  return g;
}

// A sun that lights the scene without drawing a glow across the other faces.
SunParams sun_toward(float yaw, float pitch, float light = 1) {
  SunParams s;
  s.toward = {yaw, pitch};
  s.glow = {0, 12};
  s.color = rgb_color(0xffffff, 4);
  s.light = light;
  return s;
}

Rgb lin(uint32_t hex) {
  return {linear_from_srgb(uint8_t(hex >> 16)), linear_from_srgb(uint8_t(hex >> 8)), linear_from_srgb(uint8_t(hex))};
}

float luma(const Rgb& c) { return (c[0] + c[1] + c[2]) / 3; }

FacePixels render(const Preset& preset, uint32_t face, uint32_t side, uint32_t samples = 1) {
  FacePoll poll = test::render_face_and_wait(preset, face, side, samples);
  EXPECT_EQ(poll.status, FacePoll::Status::ready) << poll.message;
  if (poll.pixels.size() != size_t(side) * side) poll.pixels.assign(size_t(side) * side, {NAN, NAN, NAN});
  return poll.pixels;
}

std::array<FacePixels, 6> render_all(const Preset& preset, uint32_t side) {
  std::array<FacePixels, 6> faces;
  for (uint32_t f = 0; f < 6; ++f) faces[f] = render(preset, f, side);
  return faces;
}

// The unit direction through the middle of pixel (x, y) of a face.
Rgb pixel_dir(uint32_t face, uint32_t x, uint32_t y, uint32_t side) {
  auto d = cube_direction(face, (x + 0.5f) / side * 2 - 1, (y + 0.5f) / side * 2 - 1);
  float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return {d[0] / len, d[1] / len, d[2] / len};
}

// The solid angle of pixel (x, y) of a face of `side` pixels.
float pixel_solid_angle(uint32_t x, uint32_t y, uint32_t side) {
  float s = (x + 0.5f) / side * 2 - 1, t = (y + 0.5f) / side * 2 - 1;
  float r2 = 1 + s * s + t * t;
  return (4.0f / (side * side)) / (r2 * std::sqrt(r2));
}

float angle_deg(const Rgb& a, const Rgb& b) {
  float c = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0f, 1.0f);
  return std::acos(c) / RAD;
}

// Counts the pixels that break a rule and keeps the first, so that a wrong face fails once
// rather than once a pixel.
struct Misses {
  int count = 0;
  std::string first;
  template <typename Describe>
  void check(bool ok, Describe describe) {
    if (!ok && count++ == 0) first = describe();
  }
};
#define EXPECT_NO_MISSES(m) EXPECT_EQ((m).count, 0) << (m).first

std::string at(uint32_t x, uint32_t y) { return " at pixel " + std::to_string(x) + " " + std::to_string(y); }

bool all_finite(const FacePixels& px) {
  return std::all_of(px.begin(), px.end(), [](const Rgb& c) {
    return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
  });
}

// ---- Space ----

// A white planet straight ahead with its pole up, `size` degrees in radius, no air, clouds or lights.
PlanetParams white_planet(float size) {
  PlanetParams pl;
  pl.toward = {0, 0};
  pl.axis = {0, 90};
  pl.size = size;
  pl.detail = 1;
  pl.low = rgb_color(0xffffff);
  pl.high = rgb_color(0xffffff);
  return pl;
}

TEST(SkyScene, PlanetDiscCoversItsAngleAndIsDarkAwayFromTheSun) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 48;
  const float size = 30;
  const Rgb middle = {0, 0, 1};
  // Sun behind the eye: the whole disc is lit, and nothing outside it is drawn.
  {
    Preset p = preset_of({flat_sky(0x000000), sun_toward(180, 0), white_planet(size)}, BoxType::space);
    FacePixels px = render(p, POS_Z, side);
    int inside = 0;
    Misses misses;
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side; ++x) {
        float a = angle_deg(pixel_dir(POS_Z, x, y, side), middle);
        float v = luma(px[y * side + x]);
        if (a < size - 1) {
          ++inside;
          misses.check(v > 0.004f, [&] { return "a hole in the disc" + at(x, y); });
        } else if (a > size + 1) {
          misses.check(v < 1e-5f, [&] { return "the disc reaches " + std::to_string(a) + " degrees" + at(x, y); });
        }
      }
    EXPECT_NO_MISSES(misses);
    EXPECT_GT(inside, 400);
  }
  // Sun to the right (+X): the right of the disc is lit and the left is dark.
  {
    Preset p = preset_of({flat_sky(0x000000), sun_toward(90, 0), white_planet(size)}, BoxType::space);
    FacePixels px = render(p, POS_Z, side);
    const float r = std::sin(size * RAD);
    int lit = 0, dark = 0;
    Misses misses;
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side; ++x) {
        Rgb d = pixel_dir(POS_Z, x, y, side);
        if (angle_deg(d, middle) > size - 1) continue;
        float v = luma(px[y * side + x]);
        if (d[0] > 0.3f * r) {
          misses.check(v > 0.05f, [&] { return "the sun's side is dark" + at(x, y); });
          ++lit;
        } else if (d[0] < -0.3f * r) {
          misses.check(v < 1e-4f, [&] { return "the night side is lit" + at(x, y); });
          ++dark;
        }
      }
    EXPECT_NO_MISSES(misses);
    EXPECT_GT(lit, 100);
    EXPECT_GT(dark, 100);
  }
}

TEST(SkyScene, RingsLieInTheirPlaneAroundTheDisc) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 48;
  const float size = 12, inner = 1.5f, outer = 2.5f;
  // Pole toward the eye: the ring plane faces us, so the rings are an annulus round the disc.
  PlanetParams pl = white_planet(size);
  pl.axis = {0, 0};
  pl.rings = {inner, outer, 1};
  pl.ring = rgb_color(0xffffff);
  Preset p = preset_of({flat_sky(0x000000), sun_toward(180, 0), pl}, BoxType::space);
  FacePixels px = render(p, POS_Z, side);
  const float r = std::sin(size * RAD);
  int ring_pixels = 0;
  Misses misses;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      Rgb d = pixel_dir(POS_Z, x, y, side);
      // Where the ray meets the plane z = 1, in planet radii from the middle.
      float rr = std::hypot(d[0] / d[2], d[1] / d[2]) / r;
      float across = (rr - inner) / (outer - inner);
      float v = luma(px[y * side + x]);
      if (rr > outer + 0.1f) {
        misses.check(v < 1e-5f, [&] { return "ring light past the outer edge" + at(x, y); });
      } else if (across > 0.1f && across < 0.5f) {
        misses.check(v > 0.05f, [&] { return "no ring " + std::to_string(rr) + " radii out" + at(x, y); });
        ++ring_pixels;
      }
    }
  EXPECT_NO_MISSES(misses);
  EXPECT_GT(ring_pixels, 50);
}

StarsParams plain_stars(float density) {
  StarsParams s;
  s.density = density;
  s.spikes = 0;
  s.warm = rgb_color(0xffffff);
  s.cool = rgb_color(0xffffff);
  return s;
}

// Pixels brighter than all eight neighbours and than `floor`.
int count_peaks(const FacePixels& px, uint32_t side, float floor) {
  int n = 0;
  for (uint32_t y = 1; y + 1 < side; ++y)
    for (uint32_t x = 1; x + 1 < side; ++x) {
      float v = luma(px[y * side + x]);
      if (v <= floor) continue;
      bool peak = true;
      for (int dy = -1; dy <= 1 && peak; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && luma(px[(y + dy) * side + x + dx]) >= v) peak = false;
      n += peak;
    }
  return n;
}

// The light of a face: each pixel's value times its solid angle.
double face_light(const FacePixels& px, uint32_t side) {
  double sum = 0;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) sum += luma(px[y * side + x]) * pixel_solid_angle(x, y, side);
  return sum;
}

TEST(SkyScene, StarsGrowInNumberWithDensityAndKeepTheirLightAtEveryFaceSize) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 64;
  FacePixels sparse = render(preset_of({flat_sky(0x000000), plain_stars(0.5f)}, BoxType::space), NEG_Z, side);
  FacePixels dense = render(preset_of({flat_sky(0x000000), plain_stars(2)}, BoxType::space), NEG_Z, side);
  const int few = count_peaks(sparse, side, 1e-3f), many = count_peaks(dense, side, 1e-3f);
  EXPECT_GT(few, 10);
  EXPECT_GT(many, few * 2.5) << few << " stars at density 0.5, " << many << " at 2";

  // Far smaller than a pixel at both sizes: spread to half a pixel, never lost between pixels,
  // so a face holds the same starlight whatever its size.
  Preset p = preset_of({flat_sky(0x000000), plain_stars(4)}, BoxType::space);
  const double small = face_light(render(p, NEG_Z, 24), 24), big = face_light(render(p, NEG_Z, 64), 64);
  EXPECT_GT(small, 0);
  EXPECT_NEAR(small / big, 1.0, 0.12) << small << " against " << big;
}

TEST(SkyScene, NebulaAndGalaxyPaintTheSkyAndAPlanetHidesWhatFollowsIt) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  // A galaxy round the horizon: brighter along it than at the pole.
  GalaxyParams g;
  g.toward = {0, 90};
  g.dust = 0;
  FacePixels side_face = render(preset_of({flat_sky(0x000000), g}, BoxType::space), POS_Z, side);
  FacePixels pole = render(preset_of({flat_sky(0x000000), g}, BoxType::space), POS_Y, side);
  double band = 0, top = 0;
  for (uint32_t x = 0; x < side; ++x) band += luma(side_face[(side / 2) * side + x]);
  for (uint32_t x = 0; x < side; ++x) top += luma(pole[(side / 2) * side + x]);
  EXPECT_GT(band, 20 * top + 1e-3);
  // A nebula lights the black sky somewhere, and every value is finite.
  NebulaParams n;
  n.cover = 0.7f;
  FacePixels neb = render(preset_of({flat_sky(0x000000), n}, BoxType::space), POS_X, side);
  EXPECT_TRUE(all_finite(neb));
  EXPECT_TRUE(std::any_of(neb.begin(), neb.end(), [](const Rgb& c) { return luma(c) > 0.01f; }));
  // Stars after the planet stop at its disc (a bright star field would show on it).
  StarsParams s = plain_stars(6);
  s.brightness = 50;
  s.size = 2;
  Preset p = preset_of({flat_sky(0x000000), sun_toward(0, 0), white_planet(30), s}, BoxType::space);
  FacePixels px = render(p, POS_Z, side);
  double on_disc = 0, off_disc = 0;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      float a = angle_deg(pixel_dir(POS_Z, x, y, side), {0, 0, 1});
      (a < 28 ? on_disc : off_disc) += luma(px[y * side + x]);
    }
  EXPECT_EQ(on_disc, 0.0) << "the sun is behind the planet and the stars come after it";
  EXPECT_GT(off_disc, 0.0);
}

// ---- Clouds and haze ----

CloudsParams white_clouds(float cover) {
  CloudsParams c;
  c.cover = cover;
  c.softness = 0.1f;
  c.color = rgb_color(0xffffff);
  c.shade = rgb_color(0xffffff);
  c.scale = 100;  // small clouds: a face sees enough of them to count
  return c;
}

TEST(SkyScene, CloudsCoverAsMuchSkyAsAskedAndNothingBelowTheHorizon) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  struct Case {
    float cover, least, most;
  };
  const Case cases[] = {{0.2f, 0.0f, 0.35f}, {0.5f, 0.25f, 0.75f}, {0.85f, 0.6f, 1.0f}};
  float last = -1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cover);
    // A sun well away from the zenith, so its glow in the clouds stays out of the count.
    Preset p = preset_of({flat_sky(0x000000), sun_toward(0, -30), white_clouds(k.cover)});
    FacePixels up = render(p, POS_Y, side);
    float covered = 0;
    for (const Rgb& c : up) covered += std::min(luma(c), 1.0f);
    covered /= up.size();
    EXPECT_GE(covered, k.least);
    EXPECT_LE(covered, k.most);
    EXPECT_GT(covered, last);
    last = covered;
    FacePixels down = render(p, NEG_Y, side);
    EXPECT_TRUE(std::all_of(down.begin(), down.end(), [](const Rgb& c) { return luma(c) == 0; }));
  }
}

TEST(SkyScene, HazeGathersAtTheHorizonAndHidesAllBelowItWithNoGround) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  HazeParams h;
  h.color = rgb_color(0x8090a0);
  h.sun = 0;
  FacePixels front = render(preset_of({flat_sky(0x000000), h}), POS_Z, side);
  // Down from the top of a side face toward the horizon, the haze only thickens.
  const uint32_t x = side / 2;
  for (uint32_t y = 1; y < side / 2; ++y)
    ASSERT_GE(luma(front[y * side + x]), luma(front[(y - 1) * side + x])) << "row " << y;
  EXPECT_GT(luma(front[(side / 2 - 1) * side + x]), 2 * luma(front[x]));
  // Looking down with no surface the ray runs on for ever: the haze hides everything.
  const Rgb want = lin(0x8090a0);
  for (const Rgb& c : render(preset_of({flat_sky(0xff0000), h}), NEG_Y, side))
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(c[k], want[k], 1e-3f);
  // No density, no haze.
  h.density = 0;
  FacePixels clear = render(preset_of({flat_sky(0x000000), h}), POS_Z, side);
  EXPECT_TRUE(std::all_of(clear.begin(), clear.end(), [](const Rgb& c) { return luma(c) == 0; }));
}

// ---- The land ----

TEST(SkyScene, TerrainLiesBelowTheSkyAndTheSunLightsIt) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  const Rgb sky = lin(0x4080c0);
  TerrainParams t;
  t.basin = {1500, 0.5f};
  FacePixels up = render(preset_of({flat_sky(0x4080c0), sun_toward(0, 40), t}, BoxType::landscape), POS_Y, side);
  // Steeply up (no peak of the basin rises that steeply from the eye) is sky.
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      if (pixel_dir(POS_Y, x, y, side)[1] < 0.8f) continue;
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(up[y * side + x][k], sky[k], 1e-3f) << x << " " << y;  // half floats
    }
  FacePixels down = render(preset_of({flat_sky(0x4080c0), sun_toward(0, 40), t}, BoxType::landscape), NEG_Y, side);
  EXPECT_TRUE(all_finite(down));
  for (const Rgb& c : down) {
    ASSERT_GT(luma(c), 0.0f);
    ASSERT_GT(std::fabs(c[2] - sky[2]) + std::fabs(c[0] - sky[0]), 0.05f) << "sky where the ground should be";
  }
  // The same ground under a sun sunk below it gets only the sky's light: darker everywhere.
  FacePixels night = render(preset_of({flat_sky(0x4080c0), sun_toward(0, -40), t}, BoxType::landscape), NEG_Y, side);
  double day = 0, dark = 0;
  for (size_t i = 0; i < down.size(); ++i) {
    day += luma(down[i]);
    dark += luma(night[i]);
    ASSERT_LE(luma(night[i]), luma(down[i]) + 1e-5f) << "pixel " << i;
  }
  EXPECT_LT(dark, 0.8 * day);
}

TEST(SkyScene, LiquidAboveEveryHeightCoversTheGround) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 16;
  TerrainParams t;
  WaterParams w;
  w.level = 5000;  // far above the highest peak (450 m)
  w.color = rgb_color(0x1d4a5c);
  w.mirror = 0;
  w.ripples = 0;
  FacePixels water = render(preset_of({flat_sky(0xffffff), t, w}, BoxType::landscape), NEG_Y, side);
  // Straight down a still, unmirrored surface shows its own colour; off to the side a little
  // of the sky's reflection joins in.
  const Rgb want = lin(0x1d4a5c);
  const Rgb& middle = water[(side / 2) * side + side / 2];
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(middle[k], want[k], 2e-3f);
  for (const Rgb& c : water)
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(c[k], want[k], 0.03f);

  LavaParams lv;
  lv.level = 5000;
  FacePixels lava = render(preset_of({flat_sky(0xffffff), t, lv}, BoxType::landscape), NEG_Y, side);
  // Glowing orange cracks over a dark crust, nowhere the sky's white.
  for (const Rgb& c : lava) {
    ASSERT_GT(c[0], c[1]);
    ASSERT_GT(c[1], c[2]);
  }
}

TEST(SkyScene, StillWaterMirrorsTheSkyAndItsPlanet) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  GradientParams g;
  g.stops = {{0, rgb_color(0x102030)}, {0.5f, rgb_color(0xc0a080)}, {1, rgb_color(0x2050c0)}};
  PlanetParams pl = white_planet(8);
  pl.toward = {0, 25};
  WaterParams w;
  w.mirror = 1;
  w.ripples = 0;
  Preset p = preset_of({g, sun_toward(180, 10), pl, w}, BoxType::landscape);
  FacePixels px = render(p, POS_Z, side);
  // Row y below the horizon looks at the mirror image of row side - 1 - y.
  for (uint32_t y = side / 2; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      const Rgb& below = px[y * side + x];
      const Rgb& above = px[(side - 1 - y) * side + x];
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(below[k], above[k], 1e-3f + 1e-3f * above[k]) << x << " " << y;
    }
}

// ---- Seams ----

TEST(SkyScene, FacesAgreeAlongEverySeamOverLandAndSpace) {
  CAELUMIX_REQUIRE_GPU();
  const uint32_t side = 32;
  Preset space = preset_of({flat_sky(0x000000)}, BoxType::space);
  NebulaParams n;
  n.cover = 0.7f;
  GalaxyParams g;
  g.toward = {30, 40};
  PlanetParams pl = white_planet(35);
  pl.toward = {45, 35};  // across the corner of +X, +Y and +Z
  pl.surface = PlanetSurface::gas;
  pl.atmosphere = 0.1f;
  pl.rings = {1.3f, 2.2f, 0.8f};
  pl.axis = {10, 60};
  space.layers.push_back(new_layer(n));
  space.layers.push_back(new_layer(g));
  space.layers.push_back(new_layer(pl));
  Preset land;
  for (const Preset& b : builtin_presets())
    if (b.name == "Archipelago") land = b;
  ASSERT_FALSE(land.layers.empty());
  for (const Preset* preset : {&space, &land}) {
    SCOPED_TRACE(preset == &space ? "space" : "Archipelago");
    auto faces = render_all(*preset, side);
    for (const auto& f : faces) ASSERT_TRUE(all_finite(f));
    auto mismatches = test::seam_mismatches(faces, side);
    for (size_t i = 0; i < mismatches.size() && i < 8; ++i) ADD_FAILURE() << mismatches[i];
  }
}

}  // namespace
}  // namespace caelumix
