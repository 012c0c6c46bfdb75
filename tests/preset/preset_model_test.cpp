/*
 * Checks the preset model without going through the text format: the default preset, the tables of
 * kinds, lookup by word, equality and the file name stem. The kind tests tie three orders
 * together, with the numeric value of LayerKind as the index into the expected arrays. A new kind
 * therefore needs its place in the menu list and in both arrays. The tests share no state, so they
 * can run in any order.
 */
#include "core/preset/cmxp.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace caelumix;

namespace {

// The kind's place in ADD_MENU_KINDS.
std::size_t add_menu_position(LayerKind kind) {
  // A kind that is absent from the list gives the list's length, which is no valid position, so
  // the comparison in the test fails.
  return static_cast<std::size_t>(std::find(ADD_MENU_KINDS.begin(), ADD_MENU_KINDS.end(), kind) -
                                  ADD_MENU_KINDS.begin());
}

}  // namespace

TEST(PresetModel, DefaultPresetIsOneGradient) {
  Preset p = default_preset();
  EXPECT_EQ(p.name, "Untitled");
  EXPECT_TRUE(p.comments.empty());
  EXPECT_FALSE(p.crunch.has_value());
  EXPECT_EQ(p.seed, 1u);
  EXPECT_EQ(p.turn, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(p.type, BoxType::abstract);
  ASSERT_EQ(p.layers.size(), 1u);
  EXPECT_EQ(p.layers[0].opacity, 1.0f);
  EXPECT_FALSE(p.layers[0].hidden);
  EXPECT_EQ(p.layers[0].blend, BlendMode::normal);
  ASSERT_EQ(p.layers[0].kind(), LayerKind::gradient);
  EXPECT_EQ(std::get<GradientParams>(p.layers[0].params), default_gradient());
  const auto& stops = default_gradient().stops;
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[1].color, rgb_color(0x9fb4d0));
}

TEST(PresetModel, TheThreeOrdersOfTheKinds) {
  std::vector<std::string> menu{"gradient", "sun",    "clouds", "haze",  "terrain",
                                "water",    "lava",   "stars",  "nebula", "galaxy",
                                "planet",   "light",  "band",   "noise", "calibration"};
  EXPECT_EQ(kind_names(default_kinds()), menu);
  // add-menu position and shader kind, indexed by the text format's order
  const std::size_t positions[KIND_COUNT] = {0, 11, 12, 13, 1, 2, 4, 5, 6, 3, 7, 8, 9, 10, 14};
  const std::uint32_t shader[KIND_COUNT] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2};
  for (std::size_t i = 0; i < KIND_COUNT; ++i) {
    auto kind = static_cast<LayerKind>(i);
    EXPECT_EQ(add_menu_position(kind), positions[i]) << kind_word(kind);
    EXPECT_EQ(shader_kind(kind), shader[i]) << kind_word(kind);
    BlendMode blend = kind == LayerKind::light || kind == LayerKind::sun || kind == LayerKind::stars
                          ? BlendMode::add
                          : BlendMode::normal;
    EXPECT_EQ(default_blend(kind), blend) << kind_word(kind);
  }
  EXPECT_EQ(KIND_LABELS[14], "Calibration");
  EXPECT_EQ(shape_label(LightShape::rect), "Rectangle");
}

TEST(PresetModel, DefaultKindMatchesWholeWordsOnly) {
  auto g = default_kind("gradient");
  ASSERT_TRUE(g.has_value());
  // The lookup gives the gradient with its two default stops, not an empty GradientParams.
  EXPECT_EQ(*g, LayerParams(default_gradient()));
  for (const char* word : {"Gradient", "grad", "gradients", ""}) EXPECT_FALSE(default_kind(word)) << word;
  auto planet = default_kind("planet");
  ASSERT_TRUE(planet.has_value());
  EXPECT_EQ(std::get<PlanetParams>(*planet).rings, (std::array<float, 3>{0, 0, 0}));
}

TEST(PresetModel, EqualityIsFieldByFieldWithFloatsAsNumbers) {
  const Preset base = default_preset();
  Preset p = base;
  std::get<GradientParams>(p.layers[0].params).stops[0].color.intensity = 2;
  EXPECT_NE(p, base);
  p = base;
  p.comments.push_back("x");
  EXPECT_NE(p, base);
  p = base;
  // A crunch that is present with default settings still differs from no crunch at all.
  p.crunch = CrunchSettings{};
  EXPECT_NE(p, base);
  p = base;
  // Negative zero equals zero as a number, though its bits differ. NaN equals nothing, so a preset
  // that holds one is unequal even to itself.
  p.turn[1] = -0.0f;
  EXPECT_EQ(p, base);
  p.turn[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(p, p);
  // Same fields, other kind: a noise and a calibration layer are never equal.
  EXPECT_NE(new_layer(NoiseParams{}), new_layer(CalibrationParams{}));
}

// Letters are put in lower case, and each run of other characters becomes one hyphen, with none at
// either end. The two bytes of the accented letter and the blank after it form one such run,
// giving `caf-nuit`. A name with nothing usable gets a fixed stem.
TEST(PresetModel, FileStem) {
  struct Case {
    const char* name;
    const char* stem;
  } cases[] = {{"Archipelago", "archipelago"},
               {"Gas Giant Rise", "gas-giant-rise"},
               {"  --My  Sky!! 2-", "my-sky-2"},
               {"Caf\xc3\xa9 Nuit", "caf-nuit"},
               {"", "caelumix"},
               {"\xe2\x80\x94 ", "caelumix"}};
  for (const Case& c : cases) EXPECT_EQ(file_stem(c.name), c.stem) << c.name;
}
