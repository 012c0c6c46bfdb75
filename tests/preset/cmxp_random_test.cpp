// Seeded random inputs: the reader never crashes or hangs on any bytes and names a real
// line, and whatever the model holds is written as a text that reads back.

#include "core/preset/cmxp.h"
#include "tests/support/cmxp_samples.h"
#include "core/preset/presets.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>

using namespace caelumix;

namespace {

using Rng = std::mt19937;

// Counts line feeds, plus one for a last line that has no line feed: "a\nb" gives 2, "a\n" gives 1
// and "" gives 0.
std::size_t count_lines(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

// A written text reads back. Numbers written to four decimals and lines left out at
// neutral values settle after one read: the second text is written again unchanged.
void expect_readable(const std::string& written) {
  // The ASSERTs here leave only this function, so a caller that loops has to look at
  // HasFatalFailure() itself.
  ParseResult first = parse_preset(written);
  ASSERT_TRUE(std::holds_alternative<Preset>(first))
      << parse_error_text(std::get<ParseError>(first)) << "\nin:\n" << written;
  const std::string again = write_preset(std::get<Preset>(first));
  ParseResult second = parse_preset(again);
  ASSERT_TRUE(std::holds_alternative<Preset>(second))
      << parse_error_text(std::get<ParseError>(second)) << "\nin:\n" << again;
  EXPECT_EQ(write_preset(std::get<Preset>(second)), again) << written;
}

// Whether a message is one short line that a terminal or a text field shows as it is:
// at most 400 bytes of well-formed UTF-8 without control characters (C0, DEL or C1).
bool printable_line(std::string_view s) {
  if (s.size() > 400) return false;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xC2 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 matches no pattern and gives 0.
    const int n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // `i` is below the size here, so the subtraction cannot wrap, and the loop below never reads
    // past the end.
    if (n == 0 || s.size() - i < std::size_t(n)) return false;
    // The shift leaves just the payload bits of the lead byte: 5 bits for two bytes, 4 for three,
    // 3 for four. For C2 A0 that is 2, and the loop then makes (2 << 6) | 0x20 = 0xA0.
    char32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next >> 6) != 2) return false;
      c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are overlong
    // SMALLEST is indexed by the length, hence the unused entry 0. C0 AF decodes to 0x2F, which is
    // below 0x80 and so fails as overlong.
    if (c < SMALLEST[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    i += n;
  }
  return true;
}

// The reader's answer to any bytes: a preset, or a fault on one of the text's lines.
void check_any_text(std::string_view text) {
  ParseResult r = parse_preset(text);
  if (auto* e = std::get_if<ParseError>(&r)) {
    ASSERT_GE(e->line, 1u);
    ASSERT_LE(e->line, std::max<std::size_t>(count_lines(text), 1));
    ASSERT_FALSE(e->message.empty());
    ASSERT_TRUE(printable_line(e->message)) << e->message.substr(0, 400);
  } else {
    // Bytes that happen to parse are held to the same round trip as presets built in memory.
    expect_readable(write_preset(std::get<Preset>(r)));
  }
}

// Floats that stress the writer: non-finite, huge, tiny, negative zero, ties, any bits.
float wild_float(Rng& rng) {
  static constexpr float SPECIAL[] = {std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::denorm_min(),
                                      -0.0f, 0.0f, 1.0f, 0.03125f, 0.01f, 0.00999f, 64.5f, -100000.5f, 1e9f, 360.0001f};
  // Each branch is drawn about equally often. The third gives multiples of 1/8 from -125 to
  // 374.875, which a float holds exactly, and the second reinterprets 32 random bits, so NaNs and
  // subnormals turn up there too.
  switch (rng() % 4) {
    case 0: return SPECIAL[rng() % std::size(SPECIAL)];
    case 1: return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    case 2: return static_cast<float>(static_cast<int>(rng() % 4000) - 1000) / 8.0f;
    default: return std::uniform_real_distribution<float>(-2, 2)(rng);
  }
}

// `max_len` counts pieces, not bytes: about two in three are a lower-case letter, the others come
// from PIECES, where one piece can be three bytes long.
std::string wild_text(Rng& rng, std::size_t max_len) {
  // The NUL needs its length spelled out, since a string_view made from the bare literal would
  // stop at once and be empty.
  static constexpr std::string_view PIECES[] = {"\n", "\r", "\r\n", " ", "\t", "#", "\xc2\xa0", "\xe2\x80\xa8",
                                                "\xff", std::string_view("\0", 1), "}", "{", "name", "x"};
  std::string s;
  const std::size_t n = rng() % (max_len + 1);
  for (std::size_t i = 0; i < n; ++i) s += rng() % 3 ? std::string(1, char('a' + rng() % 26)) : std::string(PIECES[rng() % std::size(PIECES)]);
  return s;
}

// Overwrites fields in place, with the overload picked by the field's type. The parameters are
// non-const references, so a field of a type without an overload fails to compile instead of being
// skipped. It holds a reference to the caller's generator, so its draws advance the same sequence.
struct Scrambler {
  Rng& rng;
  void operator()(float& x) { if (rng() % 2) x = wild_float(rng); }
  template <std::size_t N>
  void operator()(std::array<float, N>& xs) { for (float& x : xs) (*this)(x); }
  void operator()(Color& c) {
    c.rgb = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
    (*this)(c.intensity);
  }
  // Half the time the value stays as it was. Otherwise two draws in three are small, 0 to 11, and
  // the rest are any 32 bits.
  void operator()(std::uint32_t& v) { if (rng() % 2) v = rng() % 3 ? rng() % 12 : static_cast<std::uint32_t>(rng()); }
  void operator()(bool& b) { b = rng() % 2; }
  template <class E>
    requires std::is_enum_v<E>
  void operator()(E& e) { e = static_cast<E>(rng() % 6); }  // past the last value too
  // The comma fold runs left to right, so the order of the arguments decides which draw each field
  // gets. Reordering them changes every later value for the same seed.
  template <class... T>
  void all(T&... fields) { ((*this)(fields), ...); }
};

// Starts from a default layer of a random kind, so the variant already holds the parameter type of
// that kind, and then scrambles the shared fields and those parameters.
Layer wild_layer(Rng& rng) {
  Scrambler s{rng};
  Layer layer = new_layer(default_kinds()[rng() % KIND_COUNT]);
  s.all(layer.opacity, layer.hidden, layer.blend);
  // A parameter type with no branch below compiles and keeps its defaults, so a new kind or field
  // is exercised only once it is listed here.
  std::visit(
      [&](auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, GradientParams>) {
          s.all(p.toward);
          // From 0 to 10 stops, while the reader takes 1 to 8: the writer has to turn both an
          // empty and an overfull gradient into readable text.
          p.stops.resize(rng() % 11);
          for (GradientStop& stop : p.stops) s.all(stop.position, stop.color);
        } else if constexpr (std::is_same_v<T, LightParams>) {
          s.all(p.shape, p.toward, p.size, p.spin, p.round, p.thickness, p.softness, p.glow, p.color);
        } else if constexpr (std::is_same_v<T, BandParams>) {
          s.all(p.toward, p.at, p.width, p.softness, p.floor, p.color);
        } else if constexpr (std::is_same_v<T, NoiseParams>) {
          s.all(p.scale, p.detail, p.seed, p.contrast, p.low, p.high);
        } else if constexpr (std::is_same_v<T, SunParams>) {
          s.all(p.toward, p.size, p.softness, p.glow, p.color, p.light);
        } else if constexpr (std::is_same_v<T, CloudsParams>) {
          s.all(p.height, p.scale, p.cover, p.softness, p.detail, p.seed, p.color, p.shade);
        } else if constexpr (std::is_same_v<T, TerrainParams>) {
          s.all(p.scale, p.height, p.detail, p.seed, p.ridges, p.power, p.terrace, p.craters, p.dunes, p.basin,
                p.eye, p.low, p.high, p.cliff, p.cliffs, p.snow, p.snowline, p.grain, p.ambient);
        } else if constexpr (std::is_same_v<T, WaterParams>) {
          s.all(p.level, p.color, p.mirror, p.ripples);
        } else if constexpr (std::is_same_v<T, LavaParams>) {
          s.all(p.level, p.color, p.crust, p.scale, p.glow);
        } else if constexpr (std::is_same_v<T, HazeParams>) {
          s.all(p.color, p.density, p.height, p.sun);
        } else if constexpr (std::is_same_v<T, StarsParams>) {
          s.all(p.density, p.size, p.brightness, p.spikes, p.seed, p.warm, p.cool);
        } else if constexpr (std::is_same_v<T, NebulaParams>) {
          s.all(p.scale, p.detail, p.seed, p.warp, p.cover, p.dust, p.inner, p.outer);
        } else if constexpr (std::is_same_v<T, GalaxyParams>) {
          s.all(p.toward, p.width, p.scale, p.dust, p.seed, p.color);
        } else if constexpr (std::is_same_v<T, PlanetParams>) {
          s.all(p.toward, p.size, p.axis, p.surface, p.detail, p.seed, p.low, p.high, p.atmosphere,
                p.atmosphere_color, p.clouds, p.night, p.rings, p.ring);
        }
      },
      layer.params);
  return layer;
}

Preset wild_preset(Rng& rng) {
  Scrambler s{rng};
  Preset p;
  p.name = wild_text(rng, 12);
  p.comments.resize(rng() % 4);
  for (std::string& c : p.comments) c = wild_text(rng, 20);
  // One preset in eight gets 30 to 39 layers, on both sides of the reader's limit of 32. The
  // others get 0 to 5.
  p.layers.resize(rng() % 8 == 0 ? 30 + rng() % 10 : rng() % 6);
  for (Layer& layer : p.layers) layer = wild_layer(rng);
  if (rng() % 2) {
    CrunchSettings c;
    s.all(c.dither);
    // 0 to 299 goes past both ends of the 2 to 256 that the reader accepts. The pixels below
    // likewise fall in the refused gap from 1 to 7 and above 4096.
    c.colours = rng() % 300;
    c.pixels = rng() % 3 ? rng() % 20 : rng() % 5000;
    p.crunch = c;
  }
  s.all(p.seed, p.turn, p.type);
  return p;
}

// Small edits of a valid text: bytes changed, put in, taken out, lines repeated.
std::string mutate(std::string text, Rng& rng) {
  static constexpr std::string_view INSERTS[] = {
      std::string_view("\0", 1), "\xff", "\xef\xbb\xbf", "\r", "\n", "\r\n", "{", "}", "#", " ", "\xc2\xa0",
      "\xe2\x80\xa8", "\xe2\x80", "layer ", "stop 0.5 #ffffff\n", "1e39", "nan", "-0", "4294967296", "\n}\n",
      "layer gradient {\n", "\n  ", "9", ".", "e", "-"};
  const int edits = 1 + rng() % 4;
  for (int i = 0; i < edits; ++i) {
    // Drawn again for each edit because the text changes size. It is below the size, or 0 for an
    // empty text, so insert, erase and substr never throw for a bad position.
    const std::size_t at = text.empty() ? 0 : rng() % text.size();
    switch (rng() % 5) {
      case 0:
        if (!text.empty()) text[at] = static_cast<char>(rng());
        break;
      case 1: text.insert(at, INSERTS[rng() % std::size(INSERTS)]); break;
      case 2: text.erase(at, rng() % 16); break;
      case 3: {  // repeat a stretch of lines
        const std::size_t len = rng() % 200;
        text.insert(at, text.substr(at, len));
        break;
      }
      default: text.insert(at, 1, text.empty() ? 'x' : text[rng() % text.size()]);
    }
  }
  return text;
}

}  // namespace

// The generator's seed is fixed, so a failing preset comes up again at the same step of the next
// run.
TEST(CmxpRandom, EveryPresetTheModelHoldsIsWrittenReadably) {
  Rng rng(20261221);
  for (int i = 0; i < 3000; ++i) {
    Preset p = wild_preset(rng);
    std::string written = write_preset(p);
    expect_readable(written);
    if (HasFatalFailure()) return;
  }
}

TEST(CmxpRandom, MutatedTextsAndRandomBytesNeverBreakTheReader) {
  Rng rng(7);
  std::vector<std::string> seeds(std::begin(samples::ALL), std::end(samples::ALL));
  for (const BuiltinFile& file : builtin_files) seeds.emplace_back(file.text);
  // Presets written from wild values add texts with unusual numbers and names to the hand-made
  // samples and the built-in files.
  for (int i = 0; i < 20; ++i) seeds.push_back(write_preset(wild_preset(rng)));

  for (int i = 0; i < 20000; ++i) {
    check_any_text(mutate(seeds[rng() % seeds.size()], rng));
    if (HasFatalFailure()) return;
  }
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(rng() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    // Every second text gets a valid header. Without it nearly all random bytes would fail at the
    // header and never reach the code that reads operations.
    if (i % 2) bytes.insert(0, "cmxp 1\n");
    check_any_text(bytes);
    if (HasFatalFailure()) return;
  }
}

TEST(CmxpRandom, HugeInputsFailOnTheirLine) {
  const std::string head = "cmxp 1\n";
  std::string words;
  for (int i = 0; i < 1'000'000; ++i) words += "a ";
  struct Case {
    std::string text;
    std::uint32_t line;
    std::string start;  // of the message
  } cases[] = {
      {head + "name x\n" + words + "\n", 3, "`a` is not an operation here"},
      {head + "layer sun {\n  size " + words + "\n", 3, "`size` takes 1 number"},
      {head + "turn " + std::string(4'000'000, '9') + " 0 0\n", 2, "`999"},
      {head + "seed " + std::string(4'000'000, '9') + "\n", 2, "`999"},
      {head + std::string(2'000'000, '\n') + "}\n", 2'000'002, "a `}` with no layer open"},
      {std::string(3'000'000, ' ') + "\n\xef\xbb\xbf" + head, 2, "a .cmxp starts with `cmxp 1`"},
  };
  for (const Case& c : cases) {
    ParseResult r = parse_preset(c.text);
    ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << c.start;
    const ParseError& e = std::get<ParseError>(r);
    EXPECT_EQ(e.line, c.line);
    // Only the start is compared, because a long word is cut inside the message.
    EXPECT_EQ(e.message.substr(0, c.start.size()), c.start);
    EXPECT_TRUE(printable_line(e.message)) << e.message.size() << " bytes";
  }

  std::string many = head;
  for (int i = 0; i < 5000; ++i) many += "layer calibration {\n}\n";
  EXPECT_EQ(std::get<ParseError>(parse_preset(many)), (ParseError{"more than 32 layers", 66}));
  std::string stops = head + "layer gradient {\n";
  for (int i = 0; i < 100000; ++i) stops += "  stop 0.5 #ffffff\n";
  EXPECT_EQ(std::get<ParseError>(parse_preset(stops)), (ParseError{"a gradient holds at most 8 stops", 11}));
}
