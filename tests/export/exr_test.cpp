/*
 * Checks the bytes write_exr returns for interleaved R, G, B halves, first with a small parser of
 * its own, then with independent readers. parse_exr walks the header and offset table and leaves
 * the place where the blocks begin, from which the block test steps through the file to its last
 * byte. Smooth pixels from sky_halves must shrink, while noise from random_halves must be stored
 * raw. The OpenEXR round trip is built only with that library, and the exrinfo test skips itself
 * without the tool.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/support/decoders.h"
#include "core/export/half.h"
#include "core/export/hdr.h"

#ifdef CAELUMIX_HAVE_OPENEXR
#include <ImfChannelList.h>
#include <ImfCheckFile.h>
#include <ImfCompression.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#endif

namespace caelumix {
namespace {

// Copies instead of casting, since values in the file can sit at any alignment. The caller keeps
// at + sizeof(T) within the bytes.
template <typename T>
T read_le(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof(T));  // the test machine is little-endian
  return value;
}

// A fixed seed repeats the same noise on every run; the cast keeps the low 16 bits of each draw.
std::vector<std::uint16_t> random_halves(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint16_t> halves(count);
  for (auto& h : halves) h = static_cast<std::uint16_t>(random());  // NaNs and negatives too
  return halves;
}

// A gradient that compresses well: t grows smoothly from 0 to below 1.25, and only red gets noise,
// in steps of 0.001 up to 0.007.
std::vector<std::uint16_t> sky_halves(std::uint32_t width, std::uint32_t height) {
  std::mt19937 random(width * 3 + height);
  std::vector<std::uint16_t> halves;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const float t = float(y) / height + float(x) / (4.0f * width);
      halves.push_back(half_from_f32(0.1f + t + (random() % 8) * 1e-3f));
      halves.push_back(half_from_f32(0.3f + 0.5f * t));
      halves.push_back(half_from_f32(0.8f - 0.2f * t));
    }
  }
  return halves;
}

struct Attribute {
  std::string name, type;
  std::vector<std::uint8_t> value;
};

// The offsets are as the file states them; blocks_at is where the parser itself ended, so a test
// can compare the two.
struct ParsedExr {
  std::vector<Attribute> attributes;
  std::vector<std::uint64_t> offsets;
  std::size_t blocks_at = 0;
};

// Moves at past the terminating zero, so consecutive calls read consecutive strings.
std::string c_string(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  std::string text(reinterpret_cast<const char*>(bytes.data() + at));
  at += text.size() + 1;
  return text;
}

// The height comes from the caller and alone decides how many table entries are read; the file's
// dataWindow is not consulted.
ParsedExr parse_exr(const std::vector<std::uint8_t>& file, std::uint32_t height) {
  ParsedExr parsed;
  std::size_t at = 8;
  // An empty name, a lone zero byte, ends the header. The checked at() throws if the header runs
  // off the end of the file.
  while (file.at(at) != 0) {
    Attribute attribute;
    attribute.name = c_string(file, at);
    attribute.type = c_string(file, at);
    const auto size = read_le<std::int32_t>(file, at);
    at += 4;
    attribute.value.assign(file.begin() + at, file.begin() + at + size);
    at += size;
    parsed.attributes.push_back(std::move(attribute));
  }
  ++at;
  // Rounds up to whole blocks: height 20 gives 35 / 16 = 2 entries, height 3 gives 1.
  for (std::uint32_t i = 0; i < (height + 15) / 16; ++i, at += 8) {
    parsed.offsets.push_back(read_le<std::uint64_t>(file, at));
  }
  parsed.blocks_at = at;
  return parsed;
}

TEST(WriteExr, WritesTheHeaderAttributesInOrder) {
  const auto file = write_exr(5, 3, sky_halves(5, 3));
  const std::vector<std::uint8_t> magic = {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0};
  ASSERT_TRUE(std::equal(magic.begin(), magic.end(), file.begin()));
  const auto parsed = parse_exr(file, 3);
  struct Expected {
    const char* name;
    const char* type;
    std::size_t size;
  };
  // The channel list is 3 entries of 18 bytes (2 for the name with its zero, 16 for type, flags
  // and sampling) plus a closing zero: 55.
  const Expected expected[] = {
      {"channels", "chlist", 55},        {"compression", "compression", 1},
      {"dataWindow", "box2i", 16},       {"displayWindow", "box2i", 16},
      {"lineOrder", "lineOrder", 1},     {"pixelAspectRatio", "float", 4},
      {"screenWindowCenter", "v2f", 8},  {"screenWindowWidth", "float", 4},
  };
  ASSERT_EQ(parsed.attributes.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(parsed.attributes[i].name, expected[i].name);
    EXPECT_EQ(parsed.attributes[i].type, expected[i].type);
    EXPECT_EQ(parsed.attributes[i].value.size(), expected[i].size);
  }
  const auto& channels = parsed.attributes[0].value;
  // Channels are listed alphabetically, unlike the R, G, B order of the input.
  EXPECT_EQ(channels[0], 'B');
  EXPECT_EQ(channels[18], 'G');
  EXPECT_EQ(channels[36], 'R');
  EXPECT_EQ(parsed.attributes[1].value[0], 3);  // ZIP
  // The window's corners are inclusive, so 5 x 3 pixels end at x 4 and y 2, stored after the two
  // minimum values.
  EXPECT_EQ(read_le<std::int32_t>(parsed.attributes[2].value, 8), 4);
  EXPECT_EQ(read_le<std::int32_t>(parsed.attributes[2].value, 12), 2);
  EXPECT_EQ(parsed.attributes[2].value, parsed.attributes[3].value);
  EXPECT_EQ(read_le<float>(parsed.attributes[5].value, 0), 1.0f);
}

TEST(WriteExr, SplitsIntoBlocksOf16LinesWithAnOffsetTable) {
  struct Case {
    std::uint32_t width, height;
    bool random;  // random halves do not shrink and are stored as they are
  };
  // Height 20 leaves a short last block of 4 lines, 16 fills one block exactly, and 1 is less than
  // a block.
  for (const Case c : {Case{40, 20, false}, Case{40, 20, true}, Case{7, 16, false}, Case{3, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.random ? " random" : ""));
    const auto halves = c.random ? random_halves(std::size_t{c.width} * c.height * 3, c.height)
                                 : sky_halves(c.width, c.height);
    const auto file = write_exr(c.width, c.height, halves);
    const auto parsed = parse_exr(file, c.height);
    ASSERT_EQ(parsed.offsets.size(), (c.height + 15) / 16);
    std::size_t at = parsed.blocks_at;
    for (std::size_t i = 0; i < parsed.offsets.size(); ++i) {
      const std::uint32_t lines = std::min<std::uint32_t>(16, c.height - 16 * i);
      // Three halves take 6 bytes a pixel: at width 40 a full block is 3840 bytes and the 4-line
      // one 960.
      const std::size_t raw = std::size_t{lines} * c.width * 6;
      EXPECT_EQ(parsed.offsets[i], at);
      // Each block opens with its first line's number and its data size, 4 bytes each.
      EXPECT_EQ(read_le<std::int32_t>(file, at), std::int32_t(16 * i));
      const auto size = std::size_t(read_le<std::int32_t>(file, at + 4));
      if (c.random) {
        EXPECT_EQ(size, raw);
        // Stored as B, G, R planes of each line.
        const auto first = read_le<std::uint16_t>(file, at + 8);
        // Blue comes first in the block but third in the input pixel, hence + 2: for the second
        // block at width 40, index 1922.
        EXPECT_EQ(first, halves[16 * i * c.width * 3 + 2]);
      } else {
        EXPECT_LT(size, raw);
      }
      at += 8 + size;
    }
    // Nothing may follow the last block.
    EXPECT_EQ(at, file.size());
  }
}

TEST(WriteExrDeathTest, BrokenPreconditionsStopTheProgram) {
  // 4 x 2 pixels need 24 halves; this is one too many.
  EXPECT_DEATH(write_exr(4, 2, std::vector<std::uint16_t>(25)), "the pixels' size");
  // A zero width once reached the compressor with a buffer of -1 bytes and crashed.
  EXPECT_DEATH(write_exr(0, 16, {}), "a width and height of at least 1");
  // No pixels is the matching size for a zero height, so the size check alone would let this
  // through.
  EXPECT_DEATH(write_exr(4, 0, {}), "a width and height of at least 1");
}

#ifdef CAELUMIX_HAVE_OPENEXR
// The file's R, G, B halves as the OpenEXR library reads them, interleaved.
std::vector<std::uint16_t> read_with_openexr(const std::filesystem::path& path, std::uint32_t& width,
                                             std::uint32_t& height) {
  Imf::InputFile file(path.c_str());
  const auto window = file.header().dataWindow();
  EXPECT_EQ(file.header().compression(), Imf::ZIP_COMPRESSION);
  width = static_cast<std::uint32_t>(window.max.x - window.min.x + 1);
  height = static_cast<std::uint32_t>(window.max.y - window.min.y + 1);
  std::vector<std::uint16_t> halves(std::size_t{width} * height * 3);
  Imf::FrameBuffer frame;
  const char* names[3] = {"R", "G", "B"};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NE(file.header().channels().findChannel(names[c]), nullptr);
    // Each slice starts at its channel's place in the first pixel and steps 6 bytes a pixel, which
    // interleaves the planes again. The base stands for pixel (0, 0), so the window must start
    // there.
    frame.insert(names[c], Imf::Slice(Imf::HALF, reinterpret_cast<char*>(halves.data() + c),
                                      3 * sizeof(std::uint16_t), std::size_t{width} * 3 * sizeof(std::uint16_t)));
  }
  file.setFrameBuffer(frame);
  file.readPixels(window.min.y, window.max.y);
  return halves;
}

TEST(WriteExr, TheOpenExrLibraryReadsTheExactHalves) {
  struct Case {
    std::uint32_t width, height;
    bool random;
  };
  const Case cases[] = {{1, 1, false}, {96, 16, false}, {40, 20, false},
                        {40, 20, true}, {1536, 37, false}, {33, 50, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.random ? " random" : ""));
    const auto halves = c.random ? random_halves(std::size_t{c.width} * c.height * 3, c.width)
                                 : sky_halves(c.width, c.height);
    const auto bytes = write_exr(c.width, c.height, halves);
    const auto path = test::write_temp_file("strip.exr", bytes);
    std::uint32_t width = 0, height = 0;
    // Compared as 16-bit integers, so NaN patterns must match bit for bit too. This call also
    // fills the width and height checked next.
    EXPECT_EQ(read_with_openexr(path, width, height), halves);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // The library's own checker (what exrcheck runs) finds no fault.
    EXPECT_FALSE(Imf::checkOpenEXRFile(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                       false, false, true));
  }
}
#endif

TEST(WriteExr, PassesExrinfo) {
  if (!test::tool_installed("exrinfo")) GTEST_SKIP() << "exrinfo is not installed";
  const auto path = test::write_temp_file("check.exr", write_exr(96, 20, sky_halves(96, 20)));
  EXPECT_EQ(test::run_command("exrinfo -s '" + path.string() + "' >/dev/null"), 0);
  EXPECT_NE(test::run_command("head -c 300 '" + path.string() + "' > '" + path.string() +
                              ".cut' && exrinfo -s '" + path.string() + ".cut' >/dev/null 2>&1"),
            0);  // the tool does catch a cut file, so passing it means something
}

}  // namespace
}  // namespace caelumix
