// The built-in presets: the table of thirty, their canonical texts, and the stop
// on a text that does not read.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/preset/cmxp.h"
#include "core/preset/presets.h"
#include "tests/support/cmxp_samples.h"

namespace caelumix {
namespace {

// What is expected of one built-in preset. A row is matched by position with the entries of
// builtin_files and builtin_presets(), so the order of the rows is part of the check.
struct Row {
  std::string_view file;
  std::string_view name;
  BoxType type;
  std::uint32_t seed;
  std::string_view kinds;  // kind words of its layers, in order
};

constexpr BoxType A = BoxType::abstract;
constexpr BoxType L = BoxType::landscape;
constexpr BoxType S = BoxType::space;

// Other tests here pick files by their position in this order: 2, 10, 11 and 12. Inserting or
// moving a row above them means changing those numbers too.
const Row ROWS[] = {
    {"calibration.cmxp", "Calibration", A, 1, "calibration"},
    {"softbox-studio.cmxp", "Softbox Studio", A, 1, "gradient noise band light light light"},
    {"window-light.cmxp", "Window Light", A, 1, "gradient band light light"},
    {"three-point.cmxp", "Three Point", A, 1, "gradient light light light"},
    {"ring-light.cmxp", "Ring Light", A, 1, "gradient light"},
    {"neon-ring.cmxp", "Neon Ring", A, 1, "gradient band light light"},
    {"overcast-card.cmxp", "Overcast Card", A, 1, "gradient"},
    {"sunset-card.cmxp", "Sunset Card", A, 1, "gradient"},
    {"night-card.cmxp", "Night Card", A, 1, "gradient"},
    {"pop-gradient.cmxp", "Pop Gradient", A, 77, "gradient noise light"},
    {"red-canyon.cmxp", "Red Canyon", L, 1207, "gradient sun terrain clouds haze"},
    {"retro-canyon.cmxp", "Retro Canyon", L, 1207, "gradient sun terrain clouds haze"},
    {"archipelago.cmxp", "Archipelago", L, 31, "gradient sun clouds terrain water haze"},
    {"verdant-valley.cmxp", "Verdant Valley", L, 1999, "gradient sun terrain water clouds haze"},
    {"snow-peaks.cmxp", "Snow Peaks", L, 8848, "gradient sun terrain clouds haze"},
    {"storm-coast.cmxp", "Storm Coast", L, 404, "gradient sun terrain water clouds haze"},
    {"ember-dusk.cmxp", "Ember Dusk", L, 666, "gradient sun clouds terrain lava haze"},
    {"dust-basin.cmxp", "Dust Basin", L, 2024, "gradient sun terrain haze"},
    {"alien-dunes.cmxp", "Alien Dunes", L, 51, "gradient sun planet planet terrain haze"},
    {"midnight-lake.cmxp", "Midnight Lake", L, 2300,
     "gradient stars galaxy sun planet terrain water haze"},
    {"grey-moon.cmxp", "Grey Moon", L, 42, "gradient stars sun terrain"},
    {"orbit-rise.cmxp", "Orbit Rise", S, 3, "gradient stars sun planet"},
    {"lava-world.cmxp", "Lava World", S, 666, "gradient stars sun planet"},
    {"gas-giant-rise.cmxp", "Gas Giant Rise", S, 12, "gradient stars sun planet planet"},
    {"ring-shadow.cmxp", "Ring Shadow", S, 21, "gradient galaxy stars sun planet"},
    {"ice-rings.cmxp", "Ice Rings", S, 88, "gradient stars sun planet planet"},
    {"emerald-nebula.cmxp", "Emerald Nebula", S, 7, "gradient stars nebula stars"},
    {"blue-giant.cmxp", "Blue Giant", S, 31, "gradient stars nebula sun planet"},
    {"dead-star.cmxp", "Dead Star", S, 404, "gradient stars nebula sun planet"},
    {"pixel-nebula.cmxp", "Pixel Nebula", S, 1994, "gradient stars nebula sun planet"},
};
// A table of another length fails the build. The loop below runs to BUILTIN_COUNT, so a shorter
// table would be read past its end and a longer one would leave rows unchecked.
static_assert(std::size(ROWS) == BUILTIN_COUNT);

// Joins the kind words with single blanks, in layer order and with repeats kept, so three lights
// in a row give `light light light`. No layers give an empty string.
std::string kinds_of(const Preset& preset) {
  std::string words;
  for (const Layer& layer : preset.layers) {
    if (!words.empty()) words += ' ';
    words += kind_word(layer.kind());
  }
  return words;
}

Preset read_ok(std::string_view text) {
  auto read = parse_preset(text);
  // A failed read is recorded and the test goes on with an empty Preset, so the remaining files
  // are still checked.
  if (const ParseError* error = std::get_if<ParseError>(&read)) {
    ADD_FAILURE() << parse_error_text(*error);
    return Preset{};
  }
  return std::get<Preset>(read);
}

TEST(BuiltinPresets, ThirtyInTableOrderWithTheirNamesTypesSeedsAndLayers) {
  const std::vector<Preset> presets = builtin_presets();
  // Fatal, since the loop indexes presets up to BUILTIN_COUNT.
  ASSERT_EQ(presets.size(), BUILTIN_COUNT);
  for (std::size_t i = 0; i < BUILTIN_COUNT; ++i) {
    SCOPED_TRACE(ROWS[i].file);
    EXPECT_EQ(builtin_files[i].name, ROWS[i].file);
    EXPECT_EQ(presets[i].name, ROWS[i].name);
    EXPECT_EQ(presets[i].type, ROWS[i].type);
    EXPECT_EQ(presets[i].seed, ROWS[i].seed);
    EXPECT_EQ(kinds_of(presets[i]), ROWS[i].kinds);
    EXPECT_EQ(presets[i].turn, (std::array<float, 3>{0, 0, 0}));
    EXPECT_GE(presets[i].comments.size(), 1u);
    EXPECT_LE(presets[i].comments.size(), 2u);
  }
  EXPECT_EQ(presets[12].name, "Archipelago");
}

TEST(BuiltinPresets, OnlyRetroCanyonAndPixelNebulaAreCrunched) {
  const std::vector<Preset> presets = builtin_presets();
  std::vector<std::string> crunched;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    // The line breaks on both sides make this match a whole line and not part of a comment. The
    // check works both ways: a crunch line with other numbers isn't found here, yet sets the
    // preset's crunch, so the two sides disagree and the test fails.
    const bool has_line = builtin_files[i].text.find("\ncrunch 64 256 0.35\n") != std::string_view::npos;
    EXPECT_EQ(has_line, presets[i].crunch.has_value()) << builtin_files[i].name;
    // Skipped only after the comparison above, so that presets without a crunch are checked as
    // well.
    if (!presets[i].crunch) continue;
    crunched.push_back(presets[i].name);
    EXPECT_EQ(*presets[i].crunch, (CrunchSettings{64, 256, 0.35f}));
  }
  EXPECT_EQ(crunched, (std::vector<std::string>{"Retro Canyon", "Pixel Nebula"}));
}

TEST(BuiltinPresets, EveryTextIsCanonicalAndReadsBackToTheSamePreset) {
  for (const BuiltinFile& file : builtin_files) {
    SCOPED_TRACE(file.name);
    EXPECT_TRUE(file.text.ends_with("}\n"));
    EXPECT_EQ(file.text.find_first_of("\t\r"), std::string_view::npos);
    const Preset first = read_ok(file.text);
    // The written text is used twice. Comparing it with the file shows that the file is already in
    // canonical form, and reading it again shows that no value is lost on the way out.
    const std::string written = write_preset(first);
    EXPECT_EQ(written, file.text);
    EXPECT_EQ(read_ok(written), first);
  }
}

TEST(BuiltinPresets, TheThreeTextsGivenWholeAreKeptByteForByte) {
  struct Whole {
    std::size_t row;
    std::string_view file;
    std::string_view text;  // the test's own copy
    std::size_t bytes;
  };
  // The byte counts hold the texts in place when both copies are changed alike: the texts would
  // still be equal, but their length would no longer fit unless the edit kept it.
  const Whole wholes[] = {{0, "calibration.cmxp", samples::CALIBRATION, 231},
                          {11, "retro-canyon.cmxp", samples::RETRO_CANYON, 771},
                          {12, "archipelago.cmxp", samples::ARCHIPELAGO, 832}};
  for (const Whole& w : wholes) {
    SCOPED_TRACE(w.file);
    ASSERT_EQ(builtin_files[w.row].name, w.file);
    EXPECT_EQ(w.text.size(), w.bytes);
    EXPECT_EQ(builtin_files[w.row].text.size(), w.bytes);
    EXPECT_EQ(builtin_files[w.row].text, w.text);
  }
}

TEST(BuiltinPresets, RedCanyonIsRetroCanyonWithoutTheCrunch) {
  const Preset red = read_ok(builtin_files[10].text);
  // Retro Canyon is altered in the four places where the two may differ: name, comments, crunch
  // and the terrain's detail. Everything else must be equal, so a change to the sky, sun or clouds
  // of one has to be made in the other as well.
  Preset retro = read_ok(builtin_files[11].text);
  EXPECT_EQ(red.comments.size(), 1u);
  retro.name = "Red Canyon";
  retro.comments = red.comments;
  retro.crunch.reset();
  // Layer 2 is the terrain, after gradient and sun. With another kind at that place std::get would
  // throw and the test would fail.
  std::get<TerrainParams>(retro.layers[2].params).detail = 7;
  EXPECT_EQ(red, retro);
}

// Copies the built-in table and spoils one text, leaving the file names as they are. The entries
// before it still read, so the error reported must be the one from position 2.
std::vector<BuiltinFile> with_broken_third() {
  std::vector<BuiltinFile> files(builtin_files.begin(), builtin_files.end());
  // Line 12 of this text is a light's `size`; 400 is past its range.
  files[2].text =
      "cmxp 1\n# A room.\nname Window Light\ntype abstract\nseed 1\nturn 0 0 0\n\n"
      "layer light {\n  shape rect\n  toward 0 0\n  softness 2\n  size 400\n}\n";
  return files;
}

TEST(BuiltinPresets, ATextThatDoesNotReadNamesItsFileAndTheReadersError) {
  const auto read = read_builtin_files(with_broken_third());
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  // The message is made of the folder, the file name and the reader's own error text with its
  // line, so a change to the reader's wording shows up here too.
  EXPECT_EQ(std::get<std::string>(read),
            "presets/window-light.cmxp: line 12: a size runs from 0 to 360 degrees");
}

TEST(BuiltinPresetsDeathTest, ATextThatDoesNotReadStopsTheProgram) {
  // Built before the death check, so that the statement expected to end the program is the call to
  // presets_or_stop alone. It runs in a child process, and its error output is matched against a
  // regular expression, which is why the dots in the file name are escaped.
  const std::vector<BuiltinFile> files = with_broken_third();
  EXPECT_DEATH(presets_or_stop(files),
               "presets/window-light\\.cmxp: line 12: a size runs from 0 to 360 degrees");
}

}  // namespace
}  // namespace caelumix
