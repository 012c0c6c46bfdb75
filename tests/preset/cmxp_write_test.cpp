// The writer's canonical text, its number forms, and write-then-read round trips.

#include "core/preset/cmxp.h"
#include "tests/support/cmxp_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace caelumix;

namespace {

// Reads a text that the test expects to be good. The failure is recorded with ADD_FAILURE because
// the fatal ASSERT macros can't be used in a function that returns a value. The caller then
// carries on with an empty Preset, so later expectations may fail too and the first message is the
// one to look at. The message carries the whole text, so that the line named in the error can be
// found in it.
Preset read_ok(std::string_view text) {
  ParseResult r = parse_preset(text);
  if (auto* e = std::get_if<ParseError>(&r)) ADD_FAILURE() << parse_error_text(*e) << "\nin:\n" << text;
  return std::holds_alternative<Preset>(r) ? std::get<Preset>(r) : Preset{};
}

// Starts from the default preset, so name, type, seed and turn keep their defaults and the layers
// alone vary. The given list replaces the default gradient instead of adding to it, so an empty
// list leaves no layers.
Preset with_layers(std::vector<Layer> layers) {
  Preset p = default_preset();
  p.layers = std::move(layers);
  return p;
}

// The lines of one layer's block, without the `layer` and `}` lines.
std::string block_of(const Layer& layer) {
  // The header lines of the default preset hold no ` {`, so the first match ends the `layer` line,
  // and with a single layer the last `}` is the one that closes it. For a layer with no lines of
  // its own, such as a default calibration, both positions fall on that `}` and the result is
  // empty.
  std::string text = write_preset(with_layers({layer}));
  std::size_t open = text.find(" {\n") + 3;
  return text.substr(open, text.rfind("}\n") - open);
}

}  // namespace

TEST(CmxpWrite, FormatNumber) {
  struct Case {
    float x;
    const char* text;
  } cases[] = {
      {3, "3"},
      {-20, "-20"},
      {1.5f, "1.5"},
      {0.1f, "0.1"},
      {0.45f, "0.45"},
      {12.34567f, "12.3457"},
      {0.03125f, "0.0312"},  // ties go to the even digit
      {0.09375f, "0.0938"},
      {0.00004f, "0"},
      {-0.00004f, "-0"},
      {-0.0f, "0"},
      {0.0f, "0"},
      {1e10f, "10000000000"},
      {999999999.0f, "1000000000"},  // the float is 1e9: written through the decimals
      {123456.5f, "123456.5"},
      {-0.99999f, "-1"},
      {0.00005f, "0"},          // the float lies just below one half of a ten-thousandth
      {0.00015f, "0.0002"},     // just above 1.5 ten-thousandths
      {0.00025f, "0.0003"},     // just above 2.5 (a tie would go to 0.0002)
      {0.00035f, "0.0003"},     // just below 3.5
      {1e-45f, "0"},
      {0.01f, "0.01"},
      {0.001f, "0.001"},
      {-100000, "-100000"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
      {-16777217.0f, "-16777216"},
  };
  // The printed value tells which row failed. In the last row the float already holds -16777216,
  // since 2^24 + 1 has no float of its own, so the text shows the stored value and not the
  // literal.
  for (const Case& c : cases) EXPECT_EQ(format_number(c.x), c.text) << c.x;
}

// An intensity of 1 is neutral and is left out, while 0 is written, since leaving it out would
// read back as 1. Each channel takes two lower-case hex digits, so 10 becomes `0a`.
TEST(CmxpWrite, FormatColorAndToward) {
  EXPECT_EQ(format_color({255, 255, 255}, 2), "#ffffff 2");
  EXPECT_EQ(format_color({29, 32, 38}, 1), "#1d2026");
  EXPECT_EQ(format_color({255, 192, 112}, 0), "#ffc070 0");
  EXPECT_EQ(format_color({0, 10, 15}, 0.5f), "#000a0f 0.5");
  GradientParams g = default_gradient();
  g.toward = {-20, 15.25f};
  const std::string block = block_of(new_layer(g));
  // Compares just the first line of the block, newline included, because the gradient's stops
  // follow it.
  EXPECT_EQ(block.substr(0, block.find('\n') + 1), "  toward -20 15.25\n");
}

TEST(CmxpWrite, DefaultPresetIsElevenLines) {
  EXPECT_EQ(write_preset(default_preset()),
            "cmxp 1\nname Untitled\ntype abstract\nseed 1\nturn 0 0 0\n\nlayer gradient {\n  toward 0 90\n"
            "  stop 0 #1d2026\n  stop 1 #9fb4d0\n}\n");
  // With no layers the text ends after the header: the blank line belongs to the layer that
  // follows it, so none is left at the end.
  Preset none = default_preset();
  none.layers.clear();
  none.crunch = CrunchSettings{64, 256, 0.35f};
  // The writer puts one blank between `#` and a comment. An empty comment gives a bare `#`, and
  // one that starts with a blank shows two.
  none.comments = {"", " indented", "plain"};
  // The name is trimmed at both ends, where the tab and the three-byte wide space U+3000 count as
  // blanks too. The two blanks inside the name stay.
  none.name = " \tMy  Sky \xe3\x80\x80";
  EXPECT_EQ(write_preset(none),
            "cmxp 1\n#\n#  indented\n# plain\nname My  Sky\ntype abstract\nseed 1\nturn 0 0 0\n"
            "crunch 64 256 0.35\n");
}

TEST(CmxpWrite, OptionalLinesAreLeftOutAtTheirNeutralValues) {
  Layer light = new_layer(LightParams{});
  EXPECT_EQ(block_of(light), "  shape disc\n  toward 0 30\n  size 10\n  softness 1\n  color #ffffff 2\n");
  // A light's default blend is add, so for this kind `normal` is the value that has to be written.
  // Leaving it out would read back as add.
  light.blend = BlendMode::normal;
  // The opacity line is left out when the value equals 1, not when its text would be 1. This value
  // is slightly smaller, so the line appears although it rounds to `opacity 1`.
  light.opacity = 0.99999f;
  light.hidden = true;
  auto& l = std::get<LightParams>(light.params);
  // A disc has one size, so the second size and the spin are held in the params but missing from
  // the text below.
  l.size = {10, 20};
  l.spin = 5;
  l.glow = {0.5f, 20};
  EXPECT_EQ(block_of(light),
            "  hidden\n  blend normal\n  opacity 1\n  shape disc\n  toward 0 30\n  size 10\n  softness 1\n"
            "  glow 0.5 20\n  color #ffffff 2\n");
  // `l` refers into `light`, so size, spin and glow carry over from the steps above. new_layer
  // starts afresh with the default blend, opacity and hidden flag, which is why those three lines
  // are gone from the next texts.
  l.shape = LightShape::rect;
  // As with opacity, the value decides and not its text: 0.00001 isn't zero, so the line is
  // written, as `spin 0`. A rectangle also writes both of its sizes.
  l.spin = 0.00001f;
  EXPECT_EQ(block_of(new_layer(l)),
            "  shape rect\n  toward 0 30\n  size 10 20\n  spin 0\n  softness 1\n  glow 0.5 20\n  color #ffffff 2\n");
  // A ring goes back to one size and no spin, and adds a thickness line that the other two shapes
  // don't have.
  l.shape = LightShape::ring;
  EXPECT_EQ(block_of(new_layer(l)),
            "  shape ring\n  toward 0 30\n  size 10\n  thickness 2\n  softness 1\n  glow 0.5 20\n"
            "  color #ffffff 2\n");

  Layer gradient = new_layer(default_gradient());
  // The neutral blend depends on the kind: a gradient's default is normal, so here `add` is
  // written, while on a light it would be left out.
  gradient.blend = BlendMode::add;
  EXPECT_EQ(block_of(gradient), "  blend add\n  toward 0 90\n  stop 0 #1d2026\n  stop 1 #9fb4d0\n");

  TerrainParams t;
  EXPECT_EQ(block_of(new_layer(t)),
            "  scale 1500\n  height 450\n  detail 7\n  ridges 0.5\n  power 1.6\n  eye 30\n  low #7a6a4c\n"
            "  high #9c8a70\n  cliff #5c524a\n  cliffs 38\n  grain 0.4\n  ambient 1\n");
  t.seed = 9;
  t.terrace = {7, 0.25f};
  t.craters = 1;
  t.dunes = {40, 0.5f};
  t.basin = {1200, 0.85f};
  // Switching on the snowline brings in two lines, `snow` with its colour and `snowline`. The
  // colour is left out with the value, as in the default block above.
  t.snowline = 0.8f;
  EXPECT_EQ(block_of(new_layer(t)),
            "  scale 1500\n  height 450\n  detail 7\n  seed 9\n  ridges 0.5\n  power 1.6\n  terrace 7 0.25\n"
            "  craters 1\n  dunes 40 0.5\n  basin 1200 0.85\n  eye 30\n  low #7a6a4c\n  high #9c8a70\n"
            "  cliff #5c524a\n  cliffs 38\n  snow #eef0f4\n  snowline 0.8\n  grain 0.4\n  ambient 1\n");

  PlanetParams planet;
  // Rings whose inner and outer radius are equal have no width, so neither `rings` nor the `ring`
  // colour is written, even though the numbers differ from the default of three zeros.
  planet.rings = {1.5f, 1.5f, 1};
  EXPECT_EQ(block_of(new_layer(planet)),
            "  toward -20 15\n  size 12\n  axis 0 80\n  surface rock\n  detail 6\n  low #4a5a7a\n  high #b8a88a\n");
  // With the outer radius above the inner one, both ring lines appear. Atmosphere and night
  // likewise bring their colours with them, on the same line as the value.
  planet.rings = {1.5f, 2.5f, 0.8f};
  planet.atmosphere = 0.2f;
  planet.clouds = 0.5f;
  planet.night.intensity = 0.5f;
  planet.surface = PlanetSurface::gas;
  EXPECT_EQ(block_of(new_layer(planet)),
            "  toward -20 15\n  size 12\n  axis 0 80\n  surface gas\n  detail 6\n  low #4a5a7a\n  high #b8a88a\n"
            "  atmosphere 0.2 #6aa0ff\n  clouds 0.5\n  night #ffc070 0.5\n  rings 1.5 2.5 0.8\n  ring #c8b898\n");

  EXPECT_EQ(block_of(new_layer(CalibrationParams{})), "");
}

// Each kind's defaults write the lines that are always written and leave out every optional
// line, whose default is its neutral value.
TEST(CmxpWrite, EachKindsDefaultsWriteOnlyItsAlwaysWrittenLines) {
  // The expected layers follow the order of default_kinds(), which is the add-menu order and not
  // the order of the LayerKind values. A new kind, or a changed default, has to be entered in this
  // text at its menu position.
  Preset p = with_layers({});
  for (LayerParams& params : default_kinds()) p.layers.push_back(new_layer(std::move(params)));
  EXPECT_EQ(write_preset(p),
            "cmxp 1\nname Untitled\ntype abstract\nseed 1\nturn 0 0 0\n"
            "\nlayer gradient {\n  toward 0 90\n  stop 0 #1d2026\n  stop 1 #9fb4d0\n}\n"
            "\nlayer sun {\n  toward 30 20\n  size 1.5\n  softness 0.4\n  glow 0.35 12\n  color #fff2dc 8\n"
            "  light 1.5\n}\n"
            "\nlayer clouds {\n  height 1500\n  scale 1800\n  cover 0.45\n  softness 0.3\n  detail 5\n"
            "  color #ffffff\n  shade #8a93a6\n}\n"
            "\nlayer haze {\n  color #c4ccd6\n  density 0.3\n  height 800\n  sun 0.5\n}\n"
            "\nlayer terrain {\n  scale 1500\n  height 450\n  detail 7\n  ridges 0.5\n  power 1.6\n  eye 30\n"
            "  low #7a6a4c\n  high #9c8a70\n  cliff #5c524a\n  cliffs 38\n  grain 0.4\n  ambient 1\n}\n"
            "\nlayer water {\n  level 60\n  color #1a3340\n  mirror 0.2\n  ripples 0.4\n}\n"
            "\nlayer lava {\n  level 40\n  color #ff6a1a 3\n  crust #241410\n  scale 40\n  glow 1 120\n}\n"
            "\nlayer stars {\n  density 6\n  size 0.12\n  brightness 6\n  spikes 0.15\n  warm #ffc890\n"
            "  cool #b0c8ff\n}\n"
            "\nlayer nebula {\n  scale 2\n  detail 6\n  warp 0.8\n  cover 0.5\n  dust 0.4\n  inner #ff9a6a 1.5\n"
            "  outer #6a2a9a\n}\n"
            "\nlayer galaxy {\n  toward 20 60\n  width 10\n  scale 4\n  dust 0.5\n  color #e8dcf0 0.8\n}\n"
            "\nlayer planet {\n  toward -20 15\n  size 12\n  axis 0 80\n  surface rock\n  detail 6\n  low #4a5a7a\n"
            "  high #b8a88a\n}\n"
            "\nlayer light {\n  shape disc\n  toward 0 30\n  size 10\n  softness 1\n  color #ffffff 2\n}\n"
            "\nlayer band {\n  toward 0 90\n  at 0\n  width 4\n  softness 3\n  color #e8dcc8\n}\n"
            "\nlayer noise {\n  scale 3\n  detail 4\n  low #000000\n  high #ffffff\n}\n"
            "\nlayer calibration {\n}\n");
}

// Every operation the reader takes, of every kind, away from its neutral value: the text
// reads and is written back byte for byte, so no line the reader takes is dropped or moved.
TEST(CmxpWrite, EveryOperationOfEveryKindIsWrittenBack) {
  // The light appears twice because its shapes exclude each other's lines: the rectangle takes a
  // second size, `spin` and `round`, the ring takes `thickness`. Each blend given here differs
  // from its kind's default, as in `blend normal` on a light; a default one would be dropped on
  // writing and the texts would differ. A new operation belongs here at the place where the writer
  // puts it.
  constexpr std::string_view text =
      "cmxp 1\nname Every operation\ntype space\nseed 2\nturn 0 0 0\n"
      "\nlayer gradient {\n  hidden\n  blend add\n  opacity 0.5\n  toward 10 80\n  stop 0 #102030\n"
      "  stop 0.25 #405060 2\n  stop 1 #708090\n}\n"
      "\nlayer light {\n  blend normal\n  shape rect\n  toward 5 25\n  size 12 6\n  spin 15\n  round 2\n"
      "  softness 0.5\n  glow 0.4 30\n  color #ffeedd 3\n}\n"
      "\nlayer light {\n  shape ring\n  toward -5 35\n  size 8\n  thickness 1.5\n  softness 2\n  glow 1 180\n"
      "  color #ddeeff\n}\n"
      "\nlayer band {\n  toward 15 70\n  at -10\n  width 6\n  softness 2\n  floor\n  color #c8b8a8\n}\n"
      "\nlayer noise {\n  scale 5\n  detail 3\n  seed 7\n  contrast 2\n  low #010203\n  high #fefdfc 0.5\n}\n"
      "\nlayer sun {\n  toward 40 10\n  size 2\n  softness 0.2\n  glow 0.5 20\n  color #fff0e0 6\n  light 2\n}\n"
      "\nlayer clouds {\n  height 1200\n  scale 1600\n  cover 0.6\n  softness 0.2\n  detail 4\n  seed 3\n"
      "  color #f8f8f8\n  shade #707a8a\n}\n"
      "\nlayer terrain {\n  scale 1200\n  height 600\n  detail 6\n  seed 11\n  ridges 0.3\n  power 2\n"
      "  terrace 4 0.5\n  craters 0.25\n  dunes 50 0.2\n  basin 800 0.4\n  eye 20\n  low #605040\n"
      "  high #908070\n  cliff #504840\n  cliffs 40\n  snow #f0f0f8\n  snowline 0.7\n  grain 0.3\n"
      "  ambient 1.2\n}\n"
      "\nlayer water {\n  level 80\n  color #203848\n  mirror 0.3\n  ripples 0.5\n}\n"
      "\nlayer lava {\n  level 50\n  color #ff7020 4\n  crust #302018\n  scale 60\n  glow 2 200\n}\n"
      "\nlayer haze {\n  color #b0c0d0\n  density 0.4\n  height 900\n  sun 0.6\n}\n"
      "\nlayer stars {\n  density 8\n  size 0.2\n  brightness 5\n  spikes 0.3\n  seed 5\n  warm #ffd0a0\n"
      "  cool #a0c0ff\n}\n"
      "\nlayer nebula {\n  scale 3\n  detail 5\n  seed 6\n  warp 1\n  cover 0.4\n  dust 0.5\n"
      "  inner #ffa070 2\n  outer #602090\n}\n"
      "\nlayer galaxy {\n  toward 30 50\n  width 12\n  scale 5\n  dust 0.6\n  seed 8\n  color #e0d0f0 0.7\n}\n"
      "\nlayer planet {\n  toward -30 20\n  size 10\n  axis 10 70\n  surface ice\n  detail 5\n  seed 9\n"
      "  low #405070\n  high #b0a080\n  atmosphere 0.3 #70a0ff 1.5\n  clouds 0.4\n  night #ffc070 0.5\n"
      "  rings 1.5 3 0.7\n  ring #c0b090\n}\n"
      "\nlayer calibration {\n  blend screen\n}\n";
  EXPECT_EQ(write_preset(read_ok(text)), text);
}

// Every kind's defaults, and every optional line switched on, read back equal.
TEST(CmxpWrite, WrittenPresetsReadBackEqual) {
  // These comparisons are exact, although the writer keeps four decimals. They hold because the
  // values used here need no more than that; 0.12345f, for instance, would come back as a
  // different number.
  Preset p = default_preset();
  p.layers.clear();
  for (LayerParams& params : default_kinds()) p.layers.push_back(new_layer(std::move(params)));
  EXPECT_EQ(read_ok(write_preset(p)), p);

  LightParams rect;
  rect.shape = LightShape::rect;
  rect.size = {360, 0.5f};
  rect.spin = -45;
  rect.round = 3;
  rect.glow = {1, 180};
  BandParams band;
  band.floor = true;
  NoiseParams noise;
  // The largest 32-bit unsigned value, which must pass through the text without a detour over a
  // float, since a float can't hold it exactly.
  noise.seed = 4294967295u;
  noise.contrast = 0;
  TerrainParams terrain;
  terrain.terrace = {64, 1};
  terrain.craters = 0.5f;
  terrain.dunes = {1, 1};
  terrain.basin = {100000, 0.5f};
  terrain.snowline = 0;
  PlanetParams planet;
  // Rings count as present because the outer radius is larger, even with 0 as the third value.
  // Were the line dropped, the three numbers would come back as zeros and the presets would
  // differ.
  planet.rings = {1, 20, 0};
  planet.atmosphere = 1;
  planet.clouds = 1;
  planet.night.intensity = 3;
  planet.surface = PlanetSurface::lava;
  // Calibration has no lines of its own, so this layer's block is made up of the common ones:
  // hidden, blend and opacity.
  Layer hidden = new_layer(CalibrationParams{});
  hidden.hidden = true;
  hidden.opacity = 0;
  hidden.blend = BlendMode::multiply;
  Preset q = default_preset();
  q.layers = {new_layer(rect), new_layer(band), new_layer(noise), new_layer(terrain), new_layer(planet), hidden};
  // The reader takes off the one blank that the writer adds after `#`, so the two leading blanks
  // survive and a comment may itself begin with `#`.
  q.comments = {"", "  two blanks", "#hash"};
  q.name = "Ünïcode name";
  q.type = BoxType::landscape;
  q.seed = 0;
  q.turn = {-180.5f, 12.25f, 1e6f};
  q.crunch = CrunchSettings{2, 0, 1};
  EXPECT_EQ(read_ok(write_preset(q)), q);
}

TEST(CmxpWrite, CanonicalTextsComeBackByteForByte) {
  for (std::string_view text : samples::ALL) {
    // An empty sample would say nothing about the format, so it ends the test at once.
    ASSERT_FALSE(text.empty());
    Preset p = read_ok(text);
    EXPECT_EQ(write_preset(p), text);
    std::string crlf;
    // Turns each `\n` into `\r\n`. The reader must give the same preset for both line ends, and
    // the writer puts out plain `\n` whichever was read.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Preset q = read_ok(crlf);
    EXPECT_EQ(q, p);
    EXPECT_EQ(write_preset(q), text);
  }
  // A round trip alone would also pass if reader and writer mixed up two fields in the same way,
  // so a few values are checked against fixed numbers.
  Preset retro = read_ok(samples::RETRO_CANYON);
  EXPECT_EQ(retro.crunch, (CrunchSettings{64, 256, 0.35f}));
  EXPECT_EQ(read_ok(samples::ARCHIPELAGO).layers.size(), 6u);
}

// What the model can hold but the reader refuses is written in a form that reads back.
TEST(CmxpWrite, EveryPresetIsWrittenAsAReadableText) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  Preset blank = default_preset();
  // A name that is empty or made of blanks alone, the no-break space included, would leave nothing
  // after `name`, so it is written as the default name.
  for (const char* name : {"", "   ", "\t\xc2\xa0"}) {
    blank.name = name;
    EXPECT_EQ(read_ok(write_preset(blank)).name, "Untitled") << name;
  }
  // A line break inside a name becomes a blank, and the one at the end is trimmed away. Comments
  // are split instead: each line becomes a comment of its own, with `\r\n` counting as one break,
  // so two entries come back as four.
  blank.name = "two\nlines\r\n";
  blank.comments = {"first\nsecond", "crlf\r\nend"};
  Preset b = read_ok(write_preset(blank));
  EXPECT_EQ(b.name, "two lines");
  EXPECT_EQ(b.comments, (std::vector<std::string>{"first", "second", "crlf", "end"}));

  // No stops draws black; one black stop looks the same.
  Layer empty = new_layer(GradientParams{});
  GradientParams many = default_gradient();
  // resize keeps the two default stops and appends eight more. Of these ten, eight are written.
  many.stops.resize(10, GradientStop{0.5f, rgb_color(0x808080)});
  Preset odd = with_layers({empty, new_layer(many)});
  Preset o = read_ok(write_preset(odd));
  // Must be fatal, because the next lines index into the layers.
  ASSERT_EQ(o.layers.size(), 2u);
  EXPECT_EQ(std::get<GradientParams>(o.layers[0].params).stops,
            (std::vector<GradientStop>{{0, rgb_color(0x000000)}}));
  EXPECT_EQ(std::get<GradientParams>(o.layers[1].params).stops.size(), 8u);

  // Only the first 32 layers are drawn, and only they are written.
  EXPECT_EQ(read_ok(write_preset(with_layers(std::vector<Layer>(40, new_layer(CalibrationParams{}))))).layers.size(),
            32u);

  // Values out of range or not finite are pulled into what the reader takes.
  Layer sun = new_layer(SunParams{});
  sun.opacity = 2;
  auto& s = std::get<SunParams>(sun.params);
  // NaN has no nearest value in range and becomes 0. Infinity becomes the largest float, which is
  // written with all its 39 digits and must read back as the same number.
  s.toward = {nan, inf};
  s.size = -5;
  s.glow = {-1, 1000};
  s.color.intensity = -2;
  TerrainParams t;
  t.terrace = {2.5f, nan};
  t.detail = 0;
  t.dunes = {0, 0.5f};
  PlanetParams pl;
  // Each number is fitted to its own range: 0.5 rises to 1, 30 drops to 20 and 2 drops to 1.
  pl.rings = {0.5f, 30, 2};
  pl.size = 100;
  pl.night.intensity = inf;
  LightParams li;
  // A number that names no shape falls back to disc. The unknown blend and box type below are
  // treated alike and come back as normal and abstract.
  li.shape = static_cast<LightShape>(7);
  li.size = {-1, 1000};
  Layer bad_blend = new_layer(NoiseParams{});
  bad_blend.blend = static_cast<BlendMode>(9);
  Preset wild = with_layers({sun, new_layer(t), new_layer(pl), new_layer(li), bad_blend});
  wild.turn = {nan, -inf, inf};
  // 1000 is cut to 256, 3 is raised to 8 and -1 to 0. For the second number 0 is a value of its
  // own, which WrittenPresetsReadBackEqual gets back unchanged.
  wild.crunch = CrunchSettings{1000, 3, -1};
  wild.type = static_cast<BoxType>(5);
  // This read is itself a check: values whose fitted result isn't compared below, such as the
  // planet's size or the light's two sizes, must still be written in a form the reader accepts.
  Preset w = read_ok(write_preset(wild));
  ASSERT_EQ(w.layers.size(), 5u);
  EXPECT_EQ(w.layers[0].opacity, 1.0f);
  EXPECT_EQ(std::get<SunParams>(w.layers[0].params).toward,
            (Direction{0, std::numeric_limits<float>::max()}));
  EXPECT_EQ(std::get<TerrainParams>(w.layers[1].params).terrace, (std::array<float, 2>{3, 0}));
  EXPECT_EQ(std::get<PlanetParams>(w.layers[2].params).rings, (std::array<float, 3>{1, 20, 1}));
  EXPECT_EQ(std::get<LightParams>(w.layers[3].params).shape, LightShape::disc);
  EXPECT_EQ(w.layers[4].blend, BlendMode::normal);
  EXPECT_EQ(w.crunch, (CrunchSettings{256, 8, 0}));
  EXPECT_EQ(w.type, BoxType::abstract);
  // A preset read from text is not changed by that fitting.
  EXPECT_EQ(write_preset(w), write_preset(read_ok(write_preset(w))));
}
