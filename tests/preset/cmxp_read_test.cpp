// The reader's messages and lines, and what it reads from valid texts.

#include "core/preset/cmxp.h"
#include "core/preset/cmxp_parsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

using namespace caelumix;

namespace caelumix {
// A failed expectation shows the error as the reader's text form.
void PrintTo(const ParseError& error, std::ostream* out) { *out << parse_error_text(error); }
}  // namespace caelumix

namespace {

std::string body(std::string_view lines) { return "cmxp 1\n" + std::string(lines); }

std::string layers(std::size_t n, std::string_view kind = "calibration") {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "layer " + std::string(kind) + " {\n}\n";
  return text;
}

// A fault is recorded as a non-fatal failure and a default Preset is returned, so the caller's
// remaining checks still run and report.
Preset read_ok(std::string_view text) {
  ParseResult r = parse_preset(text);
  if (auto* e = std::get_if<ParseError>(&r)) ADD_FAILURE() << parse_error_text(*e) << "\nin:\n" << text;
  return std::holds_alternative<Preset>(r) ? std::get<Preset>(r) : Preset{};
}

// Returns a reference into `p`, which has to outlive its use. With no layers it returns the static
// fallback, so a failed count does not lead to an access out of range.
const Layer& only_layer(const Preset& p) {
  static const Layer none;
  EXPECT_EQ(p.layers.size(), 1u);
  return p.layers.empty() ? none : p.layers[0];
}

// `text` is a whole preset including its header, `line` counts from 1, and `message` is the
// complete message without the "line N: " that parse_error_text puts in front.
struct FaultCase {
  std::string text;
  std::uint32_t line;
  std::string message;
};

// Has to stay above the tables: globals in one file that need run-time initialisation are built in
// order of definition, and the tables append this string while they are built.
const std::string KINDS =
    "gradient, sun, clouds, haze, terrain, water, lava, stars, nebula, galaxy, planet, light, band, noise, "
    "calibration";

// One or more cases for every message family, in the order the messages are listed.
const FaultCase FAULTS[] = {
    // header
    {"", 1, "empty: a .cmxp starts with `cmxp 1`"},
    {"\n \t\r\n\xe3\x80\x80\n", 1, "empty: a .cmxp starts with `cmxp 1`"},
    {"\n\nCMXP 1\n", 3, "a .cmxp starts with `cmxp 1`"},
    {"# note\ncmxp 1\n", 1, "a .cmxp starts with `cmxp 1`"},
    {"cmxp 1 extra\n", 1, "a .cmxp starts with `cmxp 1`"},
    {"cmxp 1\rname x\n", 1, "a .cmxp starts with `cmxp 1`"},  // a lone CR breaks no line
    {"\xef\xbb\xbf" "cmxp 1\n", 1, "a .cmxp starts with `cmxp 1`"},
    {"cmxp -1\n", 1, "`-1` is not a version number"},
    {"cmxp 99999999999999999999\n", 1, "`99999999999999999999` is not a version number"},
    {"cmxp 2\n", 1, "version 2: this Caelumix reads version 1"},
    {"\r\ncmxp +0002\r\n", 2, "version 2: this Caelumix reads version 1"},
    // top level
    {body("} x\n"), 2, "a `}` with no layer open"},
    {body("name \t\n"), 2, "`name` takes the preset's name"},
    {body("type\n"), 2, "`type` takes abstract, space or landscape"},
    {body("type Space\n"), 2, "`Space` is not a type: abstract, space or landscape"},
    {body("seed 1 2\n"), 2, "`seed` takes a whole number"},
    {body("seed -1\n"), 2, "`-1` is not a whole number from 0"},
    {body("seed 1.5\n"), 2, "`1.5` is not a whole number from 0"},
    {body("seed 4294967296\n"), 2, "`4294967296` is not a whole number from 0"},
    {body("seed +\n"), 2, "`+` is not a whole number from 0"},
    {body("turn 1 2\n"), 2, "`turn` takes 3 numbers"},
    {body("turn inf 0 0\n"), 2, "`inf` is not a number"},
    {body("crunch 64 0\n"), 2, "`crunch` takes colours, a face's pixels (0 its own) and the dither"},
    {body("crunch 1 0 0\n"), 2, "crunch's colours run from 2 to 256"},
    {body("crunch 64 7 0\n"), 2, "crunch's pixels are 0 (the export's own) or 8 to 4096"},
    {body("crunch 64 0 1.5\n"), 2, "crunch's dither runs from 0 to 1"},
    {body("crunch x 9 y\n"), 2, "`x` is not a whole number from 0"},
    {body("layer sun{\n"), 2, "a layer opens as `layer <kind> {`"},
    {body("layer sun { x\n"), 2, "a layer opens as `layer <kind> {`"},
    {body("layer Sun {\n"), 2, "`Sun` is not a kind of layer: " + KINDS},
    {body(layers(32) + "layer sun {\n}\n"), 66, "more than 32 layers"},
    {body(layers(32) + "layer moon {\n"), 66, "`moon` is not a kind of layer: " + KINDS},
    {body("opacity 1\n"), 2, "`opacity` is not an operation here"},
    {body("layer sun {\n} }\n"), 3, "`}` stands alone on its line"},
    {body("\nlayer gradient {\n  toward 0 90\n}\n"), 3, "a gradient needs at least one stop"},
    {body("layer sun {\n  size 1\n"), 2, "this layer's `{` is never closed"},
    {body("layer sun {\nlayer noise {\n"), 3, "`layer` is not an operation of a sun layer"},
    // layer operations
    {body("layer noise {\n  toward 0 0\n"), 3, "`toward` is not an operation of a noise layer"},
    {body("layer calibration {\n  color #ffffff\n"), 3, "`color` is not an operation of a calibration layer"},
    {body("layer sun {\n  Size 1\n"), 3, "`Size` is not an operation of a sun layer"},
    {body("layer sun {\n  opacity 1.5\n"), 3, "opacity runs from 0 to 1"},
    {body("layer sun {\n  opacity 1 1\n"), 3, "`opacity` takes 1 number"},
    {body("layer sun {\n  hidden true\n"), 3, "`hidden` takes nothing"},
    {body("layer band {\n  floor 1\n"), 3, "`floor` takes nothing"},
    {body("layer sun {\n  blend\n"), 3, "`blend` takes normal, add, multiply or screen"},
    {body("layer sun {\n  blend Add\n"), 3, "`Add` is not a blend: normal, add, multiply or screen"},
    {body("layer light {\n  shape disc ring\n"), 3, "`shape` takes disc, ring or rect"},
    {body("layer light {\n  shape square\n"), 3, "`square` is not a shape: disc, ring or rect"},
    {body("layer planet {\n  surface\n"), 3, "`surface` takes rock, gas, ice or lava"},
    {body("layer planet {\n  surface Rock\n"), 3, "`Rock` is not a surface: rock, gas, ice or lava"},
    {body("layer stars {\n  seed\n"), 3, "`seed` takes a whole number"},
    {body("layer stars {\n  seed 3.5\n"), 3, "`3.5` is not a whole number from 0"},
    {body("layer gradient {\n  stop\n"), 3, "`stop` takes a position, a #rrggbb colour and maybe an intensity"},
    {body("layer gradient {\n  stop 1.2 #ffffff\n"), 3, "a stop's position runs from 0 to 1"},
    {body("layer gradient {\n  stop 0.5\n"), 3, "`stop` takes a #rrggbb colour and maybe an intensity"},
    {body("layer gradient {\n  stop 0.5 #ffffff 1 2\n"), 3, "`stop` takes a #rrggbb colour and maybe an intensity"},
    {body("layer gradient {\n" + [] {
       std::string s;
       for (int i = 0; i < 9; ++i) s += "  stop 0.5 #102030\n";
       return s;
     }()),
     11, "a gradient holds at most 8 stops"},
    {body("layer gradient {\n" + [] {
       // Eight good stops and a ninth with a five-digit colour. The colour is reported, not the
       // count, so a line's words are checked before the limit. The `layer moon` case above fixes
       // the same order for the limit on layers.
       std::string s;
       for (int i = 0; i < 8; ++i) s += "  stop 0.5 #102030\n";
       return s + "  stop 0.5 #10203\n";
     }()),
     11, "`#10203` is not a #rrggbb colour"},
    {body("layer light {\n  size 1 2 3\n"), 3, "`size` takes a radius, or a width and a height"},
    {body("layer light {\n  size 400\n"), 3, "a size runs from 0 to 360 degrees"},
    {body("layer light {\n  size 10 -1\n"), 3, "a size runs from 0 to 360 degrees"},
    {body("layer light {\n  size x\n"), 3, "`x` is not a number"},
    {body("layer sun {\n  size 2 2\n"), 3, "`size` takes 1 number"},
    {body("layer sun {\n  toward 1\n"), 3, "`toward` takes 2 numbers"},
    {body("layer planet {\n  rings 1 2\n"), 3, "`rings` takes 3 numbers"},
    {body("layer band {\n  color ffaa00\n"), 3, "`ffaa00` is not a #rrggbb colour"},
    {body("layer band {\n  color #fa0\n"), 3, "`#fa0` is not a #rrggbb colour"},
    {body("layer band {\n  color #ffaa0g\n"), 3, "`#ffaa0g` is not a #rrggbb colour"},
    {body("layer band {\n  color #ffaa00 -1\n"), 3, "an intensity is 0 or more"},
    {body("layer band {\n  color #ffaa00 nan\n"), 3, "`nan` is not a number"},
    {body("layer band {\n  color\n"), 3, "`color` takes a #rrggbb colour and maybe an intensity"},
    {body("layer terrain {\n  terrace 2.5 0.3\n"), 3, "a terrace's steps are a whole number from 0 to 64"},
    {body("layer terrain {\n  terrace 65 0.3\n"), 3, "a terrace's steps are a whole number from 0 to 64"},
    {body("layer terrain {\n  terrace 3 2\n"), 3, "a terrace's softness runs from 0 to 1"},
    {body("layer planet {\n  rings 2.5 1.5 1\n"), 3, "rings run from 1 to 20 of the planet's radii, the inner first"},
    {body("layer planet {\n  rings 0.5 2 1\n"), 3, "rings run from 1 to 20 of the planet's radii, the inner first"},
    {body("layer planet {\n  rings 1 21 1\n"), 3, "rings run from 1 to 20 of the planet's radii, the inner first"},
    {body("layer planet {\n  rings 2 2 1.5\n"), 3, "the rings' opacity runs from 0 to 1"},
    {body("layer planet {\n  atmosphere\n"), 3,
     "`atmosphere` takes a thickness, a #rrggbb colour and maybe an intensity"},
    {body("layer planet {\n  atmosphere 0.2\n"), 3, "`atmosphere` takes a #rrggbb colour and maybe an intensity"},
    {body("layer planet {\n  atmosphere 2 #ffffff\n"), 3, "an atmosphere's thickness runs from 0 to 1"},
    {body("layer nebula {\n  detail 0\n"), 3, "detail runs from 1 to 8"},
    {body("layer nebula {\n  detail 9\n"), 3, "detail runs from 1 to 8"},
    {body("layer nebula {\n  detail 1 2\n"), 3, "`detail` takes a whole number"},
    {body("layer nebula {\n  detail x\n"), 3, "`x` is not a whole number from 0"},
    {body("layer sun {\n  glow 5 500\n"), 3, "a glow's strength runs from 0 to 1"},
    {body("layer sun {\n  glow 0.5 500\n"), 3, "a glow's reach runs from 0 to 180"},
    {body("layer lava {\n  glow 11 0\n"), 3, "a glow's strength runs from 0 to 10"},
    {body("layer lava {\n  glow 1 100001\n"), 3, "a glow's reach runs from 0 to 100000"},
    {body("layer nebula {\n  scale 0\n"), 3, "scale runs from 0.01 to 1000"},
    {body("layer stars {\n  density 0.0009\n"), 3, "density runs from 0.001 to 1000"},
    {body("layer water {\n  level -100001\n"), 3, "level runs from -100000 to 100000"},
    {body("layer terrain {\n  power 0.09\n"), 3, "power runs from 0.1 to 8"},
    {body("layer terrain {\n  dunes 0 0.5\n"), 3, "dunes' spacing runs from 1 to 100000"},
    {body("layer terrain {\n  basin 10 2\n"), 3, "a basin's depth runs from 0 to 1"},
    {body("layer planet {\n  size 90\n"), 3, "a planet's size runs from 0.01 to 89"},
    {body("layer stars {\n  size 11\n"), 3, "a star's size runs from 0 to 10"},
    {body("layer sun {\n  size 91\n"), 3, "a sun's size runs from 0 to 90"},
    {body("layer band {\n  at -91\n"), 3, "at runs from -90 to 90"},
};

}  // namespace

// Words quoted in a message: cut after 40 characters, control characters and bytes that are
// not UTF-8 escaped, in every family that quotes a word of the text.
const std::string A40(40, 'a');
// 40 characters but 80 bytes, to show that the cut counts characters.
const std::string E40 = [] {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "\u00e9";
  return s;
}();
// The cases come in pairs around the limit: 40 characters are quoted whole, the 41st turns into an
// ellipsis. The text with a NUL passes its length, 12, because the string would otherwise end at
// the NUL.
const FaultCase QUOTED_FAULTS[] = {
    {body(A40 + "\n"), 2, "`" + A40 + "` is not an operation here"},
    {body(A40 + "a\n"), 2, "`" + A40 + "\u2026` is not an operation here"},
    {body(std::string(5'000'000, 'a') + "\n"), 2, "`" + A40 + "\u2026` is not an operation here"},
    {body("layer sun {\n  " + A40 + "b 1\n"), 3, "`" + A40 + "\u2026` is not an operation of a sun layer"},
    {body("turn " + std::string(1'000'000, '9') + " 0 0\n"), 2, "`" + std::string(40, '9') + "\u2026` is not a number"},
    {body("seed " + std::string(41, '7') + "\n"), 2, "`" + std::string(40, '7') + "\u2026` is not a whole number from 0"},
    // A character of several bytes counts once.
    {body("type " + E40 + "\n"), 2, "`" + E40 + "` is not a type: abstract, space or landscape"},
    {body("type " + E40 + "\u00e9\n"), 2, "`" + E40 + "\u2026` is not a type: abstract, space or landscape"},
    {body("layer \u2600\xf0\x9f\x8c\x8c\xf4\x8f\xbf\xbf {\n"), 2,
     "`\u2600\xf0\x9f\x8c\x8c\xf4\x8f\xbf\xbf` is not a kind of layer: " + KINDS},
    // Control characters.
    {body(std::string("layer s\0n {\n", 12)), 2, "`s\\x00n` is not a kind of layer: " + KINDS},
    {body("type \x1b[31mred\x1b[0m\n"), 2, "`\\x1b[31mred\\x1b[0m` is not a type: abstract, space or landscape"},
    {body("seed 1\x7f\x07\n"), 2, "`1\\x7f\\x07` is not a whole number from 0"},
    {body("layer sun {\n  \x1b]0;x\x07 1\n"), 3, "`\\x1b]0;x\\x07` is not an operation of a sun layer"},
    {body("layer sun {\n  blend \xc2\x9b" "2J\n"), 3, "`\\u009b2J` is not a blend: normal, add, multiply or screen"},
    // Bytes that are not UTF-8: stray, overlong, a surrogate, past U+10FFFF, cut off.
    {body("layer band {\n  color #ff\xff\xfe\x80\n"), 3, "`#ff\\xff\\xfe\\x80` is not a #rrggbb colour"},
    {body("\xc0\xaf\xe0\x80\xaf\n"), 2, "`\\xc0\\xaf\\xe0\\x80\\xaf` is not an operation here"},
    {body("turn \xed\xa0\x80 0 0\n"), 2, "`\\xed\\xa0\\x80` is not a number"},
    {body("layer planet {\n  surface \xf4\x90\x80\x80\n"), 3,
     "`\\xf4\\x90\\x80\\x80` is not a surface: rock, gas, ice or lava"},
    {body("seed 5\xe2\x82\n"), 2, "`5\\xe2\\x82` is not a whole number from 0"},
    // An escape counts as one character.
    {body("layer light {\n  shape " + std::string(50, '\x01') + "\n"), 3, [] {
       // 50 control bytes go in and 40 come out as escapes, followed by the ellipsis. Counted by
       // the four characters that each escape prints, the cut would come after ten.
       std::string s = "`";
       for (int i = 0; i < 40; ++i) s += "\\x01";
       return s + "\u2026` is not a shape: disc, ring or rect";
     }()},
};

// Checks each case twice, with LF and with CR LF line ends. The ASSERTs must stay fatal, since
// std::get throws when the result holds a preset.
void expect_faults(std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    ParseResult r = parse_preset(c.text);
    // Some texts run to millions of bytes, so only the first 200 go into a failure report.
    const std::string shown = c.text.substr(0, 200);
    ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << shown;
    // Compares message and line together, and the message in full, so any change of wording in the
    // reader has to be made in the tables too.
    EXPECT_EQ(std::get<ParseError>(r), (ParseError{c.message, c.line})) << shown;
    // The same text with CR LF line ends fails the same way.
    std::string crlf;
    // Every line feed gets a CR before it. The reader counts CR as white space, so at the end of a
    // line it drops away, and the line numbers stay the same because only the line feed breaks
    // lines.
    for (char ch : c.text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    ParseResult r2 = parse_preset(crlf);
    ASSERT_TRUE(std::holds_alternative<ParseError>(r2)) << shown;
    EXPECT_EQ(std::get<ParseError>(r2), std::get<ParseError>(r)) << shown;
  }
}

TEST(CmxpRead, EveryFaultHasItsMessageAndLine) {
  expect_faults(FAULTS);
  // The tables compare ParseError values, so this is the one check here of the text form and its
  // line prefix.
  EXPECT_EQ(parse_error_text(ParseError{"a `}` with no layer open", 12}), "line 12: a `}` with no layer open");
}

TEST(CmxpRead, QuotedWordsAreCutAndEscaped) { expect_faults(QUOTED_FAULTS); }

TEST(CmxpRead, HeaderAloneIsAnEmptyUntitledPreset) {
  Preset expected = default_preset();
  // The reader is expected to start from the default preset's settings but not from its layers.
  expected.layers.clear();
  EXPECT_EQ(read_ok("cmxp 1"), expected);
  // Blank lines before the header, a tab between its words and a plus sign on the version are all
  // accepted, as are the leading zero and the CR in the next check.
  EXPECT_EQ(read_ok("\n  cmxp\t+1  \n\n"), expected);
  EXPECT_EQ(read_ok("cmxp 01\r\n"), expected);
}

TEST(CmxpRead, WhiteSpaceIsTheUnicodeSet) {
  // All but the line feed, which breaks lines.
  const char* spaces[] = {"\t", "\v", "\f", "\r", " ", "\xc2\x85", "\xc2\xa0", "\xe1\x9a\x80",
                          "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84",
                          "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89",
                          "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f",
                          "\xe3\x80\x80"};
  for (const char* space : spaces) {
    const std::string sp = space;
    // The same white space stands before, between and after the words of both lines. Inside the
    // name it is doubled, to show that only the ends are trimmed and the middle is kept byte for
    // byte.
    Preset p = read_ok(sp + "cmxp" + sp + "1" + sp + "\nname" + sp + "a" + sp + sp + "b" + sp + "\n");
    EXPECT_EQ(p.name, "a" + sp + sp + "b") << sp;
  }
  // Look-alikes that are not white space: zero width space, byte-order mark, U+180E.
  for (const char* other : {"\xe2\x80\x8b", "\xef\xbb\xbf", "\xe1\xa0\x8e"}) {
    // As these are not white space, `cmxp`, the character and `1` form a single word, and the
    // header check fails.
    ParseResult r = parse_preset(std::string("cmxp") + other + "1\n");
    ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << other;
    EXPECT_EQ(std::get<ParseError>(r).message, "a .cmxp starts with `cmxp 1`");
  }
}

TEST(CmxpRead, CommentsNameAndTopLevelSettings) {
  Preset p = read_ok(body(
      "#\n#  a\n# a  b\n#x\nname   My   Sky  \n\xc2\xa0 type space\nseed +7\nturn 720 -400 1e3\n"
      "crunch 2 0 0\ncrunch 256 4096 1\nlayer calibration {\n  # dropped\n}\n# dropped too\n"
      "name Second\n"));
  // Only the comments ahead of the layer survive; those inside and after it are dropped. A single
  // space after the `#` is removed, so "#  a" keeps one space and "#x" loses nothing.
  EXPECT_EQ(p.comments, (std::vector<std::string>{"", " a", "a  b", "x"}));
  // A repeated operation replaces the earlier one, even when it comes after a layer. The first
  // name is gone from `p`, so the next check reads it from a text of its own.
  EXPECT_EQ(p.name, "Second");
  EXPECT_EQ(read_ok(body("name   My   Sky  \t\n")).name, "My   Sky");
  EXPECT_EQ(p.type, BoxType::space);
  EXPECT_EQ(p.seed, 7u);
  // Angles are kept as written and not wrapped into one turn: 720 stays 720.
  EXPECT_EQ(p.turn, (std::array<float, 3>{720, -400, 1000}));
  // The text gives both ends of the accepted ranges, 2 0 0 and then 256 4096 1. The first shows
  // only in that it causes no fault, as the second replaces it.
  EXPECT_EQ(p.crunch, (CrunchSettings{256, 4096, 1}));
  EXPECT_EQ(only_layer(p).kind(), LayerKind::calibration);
  // The largest 32-bit value. One more, 4294967296, is a fault in the table above.
  EXPECT_EQ(read_ok(body("seed 4294967295\n")).seed, 4294967295u);
}

TEST(CmxpRead, LayerOperationsSetTheirFields) {
  Preset p = read_ok(body(
      "layer gradient {\n  stop 1 #FFAA00 0\n  stop 0 #000001\n  stop 0.5 #000002\n  stop 0.5 #000003\n}\n"
      "layer light {\n  hidden\n  hidden\n  blend screen\n  opacity 0\n  size 20\n}\n"
      "layer light {\n  size 30 10\n  spin -720\n  toward 1e6 -1e6\n}\n"
      "layer terrain {\n  terrace 3.0 0.3\n  terrace 3e0 0.3\n}\n"
      "layer planet {\n  rings 2 2 1\n  atmosphere 0.2 #6aa0ff 2\n}\n"
      "layer lava {\n  glow 5 500\n}\n"
      "layer noise {\n  scale 0.01\n}\n"));
  ASSERT_EQ(p.layers.size(), 7u);
  const auto& g = std::get<GradientParams>(p.layers[0].params);
  ASSERT_EQ(g.stops.size(), 4u);
  // The stops are written as 1, 0, 0.5, 0.5 and come back ordered by position.
  EXPECT_EQ(g.stops[0], (GradientStop{0, rgb_color(0x000001)}));
  EXPECT_EQ(g.stops[1].color, rgb_color(0x000002));  // equal positions keep their order
  EXPECT_EQ(g.stops[2].color, rgb_color(0x000003));
  // The written intensity of 0 has to survive, and must not be taken for one left out.
  EXPECT_EQ(g.stops[3], (GradientStop{1, rgb_color(0xffaa00, 0)}));
  // The text sets no direction, so this is the default of a gradient layer.
  EXPECT_EQ(g.toward, (Direction{0, 90}));

  // `hidden` stands twice in the text: it sets the flag and does not toggle it.
  EXPECT_TRUE(p.layers[1].hidden);
  EXPECT_EQ(p.layers[1].blend, BlendMode::screen);
  EXPECT_EQ(p.layers[1].opacity, 0.0f);
  // A single number is a radius and fills both entries; two numbers are width and height, as in
  // the next layer.
  EXPECT_EQ(std::get<LightParams>(p.layers[1].params).size, (std::array<float, 2>{20, 20}));
  const auto& light = std::get<LightParams>(p.layers[2].params);
  // This layer names no blend, so add is what a light starts with, whereas the layer before it
  // replaced that with screen.
  EXPECT_EQ(p.layers[2].blend, BlendMode::add);
  EXPECT_EQ(light.size, (std::array<float, 2>{30, 10}));
  EXPECT_EQ(light.spin, -720.0f);
  // Directions have no range check and are not wrapped, unlike sizes, which stop at 360.
  EXPECT_EQ(light.toward, (Direction{1e6f, -1e6f}));
  // The step count may be spelled 3.0 or 3e0. What counts is that the value is whole, so 2.5 is
  // refused in the table above.
  EXPECT_EQ(std::get<TerrainParams>(p.layers[3].params).terrace, (std::array<float, 2>{3, 0.3f}));
  const auto& planet = std::get<PlanetParams>(p.layers[4].params);
  // Equal inner and outer radii are allowed; only an inner radius larger than the outer one is a
  // fault.
  EXPECT_EQ(planet.rings, (std::array<float, 3>{2, 2, 1}));
  EXPECT_EQ(planet.atmosphere, 0.2f);
  EXPECT_EQ(planet.atmosphere_color, rgb_color(0x6aa0ff, 2));
  // The limits of an operation depend on the kind of layer: the same `glow 5 500` is a fault in a
  // sun layer.
  EXPECT_EQ(std::get<LavaParams>(p.layers[5].params).glow, (std::array<float, 2>{5, 500}));
  // The lower end belongs to the range. A comparison of the float with a double 0.01 could refuse
  // it, as 0.01f is slightly smaller.
  EXPECT_EQ(std::get<NoiseParams>(p.layers[6].params).scale, 0.01f);

  // Exactly 32 layers are accepted; the 33rd is the fault.
  EXPECT_EQ(read_ok(body(layers(32))).layers.size(), 32u);
}

TEST(CmxpRead, NumberWords) {
  // Too large is a fault, too small is not: 1e39 is refused while 1e-60 reads as zero and keeps
  // its sign. The limit applies after rounding: 3.4028235e38 rounds to the largest float, but
  // 3.40282357e38 lies just past the halfway point to the next step and overflows.
  struct Case {
    const char* word;
    bool ok;
    float value;
  } cases[] = {
      {"5", true, 5},          {"-2.5", true, -2.5f},     {"+3", true, 3},
      {".5", true, 0.5f},      {"5.", true, 5},           {"1e3", true, 1000},
      {"2.5E-2", true, 0.025f}, {"-0", true, -0.0f},      {"0.1", true, 0.1f},
      {"1e-60", true, 0},      {"-1e-60", true, -0.0f},   {"0e999999999999", true, 0},
      {"3.4028235e38", true, 3.4028235e38f},
      {"1e39", false, 0},      {"-1e39", false, 0},       {"340282357000000000000000000000000000000", false, 0},
      {".", false, 0},         {"1e", false, 0},          {"1e+", false, 0},
      {"0x10", false, 0},      {"1,5", false, 0},         {"1_000", false, 0},
      {"inf", false, 0},       {"-Infinity", false, 0},   {"NaN", false, 0},
      {"+", false, 0},         {"--1", false, 0},         {"1.2.3", false, 0},
      {"", false, 0},          {"e5", false, 0},          {"5e5.5", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 12345, so a parser that reports success without storing a value is caught.
    float v = 12345;
    Fault f = parse_number(c.word, v);
    // A Fault that holds something is an error, so an empty one means the word was read.
    EXPECT_EQ(!f, c.ok) << c.word;
    if (f) {
      EXPECT_EQ(*f, quoted(c.word) + " is not a number");
    }
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.word;
      // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
      EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.word;
    }
  }
  std::uint32_t w = 0;
  // EXPECT_FALSE means success here, as no fault came back. Leading zeros do not count towards the
  // range: thirteen digits still give 4294967295.
  EXPECT_FALSE(parse_whole("0004294967295", w));
  EXPECT_EQ(w, 4294967295u);
  // Refused for its sign although its value would be 0. The next word, 100,000 digits long, has to
  // give a fault rather than a wrapped value.
  EXPECT_TRUE(parse_whole("-0", w));
  EXPECT_TRUE(parse_whole(std::string(100000, '9'), w));
}
