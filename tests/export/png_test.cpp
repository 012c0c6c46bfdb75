/*
 * Tests encode_png by decoding its output back to the input pixels and by taking the file apart.
 * chunks_of splits a file into chunks and checks their CRCs with zlib, and row_filters builds on
 * it to inflate the IDAT and read which filter each row was given. The images come from a seeded
 * generator, apart from small hand-made rows whose best filter can be worked out on paper. The
 * last tests cover the CRC helpers, the pngcheck tool and the preconditions that end the program.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "tests/support/decoders.h"
#include "core/export/encode.h"

namespace caelumix {
namespace {

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
  bool crc_matches = false;
};

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 as a plain
// int would reach the sign bit. The bytes 0, 0, 1, 0 read as 256.
std::uint32_t read_be(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The file's chunks after the signature, each checked against zlib's own CRC-32.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // Twelve bytes is the smallest chunk: length, type and CRC at four bytes each, with no data, as
  // in IEND.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = read_be(&png[at]);
    Chunk chunk;
    chunk.type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
    chunk.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
    // A PNG CRC covers the type and the data but not the length field, hence the start at at + 4
    // and the extra four bytes.
    const auto crc = crc32(0, &png[at + 4], length + 4);
    chunk.crc_matches = crc == read_be(&png[at + 8 + length]);
    chunks.push_back(std::move(chunk));
    // An IHDR with its 13 data bytes takes 25, so the chunk after it starts at 8 + 25 = 33.
    at += 12 + length;
  }
  // Stray bytes after the last chunk, too few to form another, show up here.
  EXPECT_EQ(at, png.size());
  return chunks;
}

// The filter number of every row, read from the inflated IDAT.
std::vector<int> row_filters(const std::vector<std::uint8_t>& png, std::size_t row_length,
                             std::size_t height) {
  const auto chunks = chunks_of(png);
  // Each row is stored with one filter byte in front, so 4 RGB pixels take 13 bytes rather than
  // 12.
  std::vector<std::uint8_t> raw(height * (row_length + 1));
  // zlib uses this both ways: the buffer's capacity going in, the inflated length coming out. Too
  // much data fails uncompress, and too little fails the size comparison after it.
  uLongf size = raw.size();
  // Chunk 1 is taken to be the sole IDAT, and at() throws if the file has fewer chunks.
  EXPECT_EQ(uncompress(raw.data(), &size, chunks.at(1).data.data(), chunks.at(1).data.size()), Z_OK);
  EXPECT_EQ(size, raw.size());
  std::vector<int> filters;
  for (std::size_t y = 0; y < height; ++y) filters.push_back(raw[y * (row_length + 1)]);
  return filters;
}

enum class Content { random, sky, flat };

std::vector<std::uint8_t> image(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                                Content content) {
  // Mixing in the three dimensions gives different sizes different noise, while a repeated call
  // returns the same image.
  std::mt19937 random(width * 7919 + height * 31 + channels);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * channels);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::size_t pixel = i / channels;
    const std::size_t x = pixel % width;
    const std::size_t y = pixel / width;
    switch (content) {
      case Content::random:
        pixels[i] = static_cast<std::uint8_t>(random());
        break;
      case Content::sky:
        // A vertical ramp, a horizontal ramp whose slope grows with the channel number, and noise
        // of 0 to 2. Multiplying before dividing keeps the integer ramp smooth: row 8 of 16 adds
        // 75. In the 6144-wide image the sum passes 255 and wraps, which puts sharp edges into the
        // gradient.
        pixels[i] = static_cast<std::uint8_t>(40 + 150 * y / height + (x * (i % channels + 1)) / 97 +
                                              random() % 3);
        break;
      case Content::flat:
        pixels[i] = 77;
        break;
    }
  }
  return pixels;
}

TEST(EncodePng, LibpngReadsBackTheExactBytes) {
  struct Case {
    std::uint32_t width, height, channels;
    Content content;
  };
  // The small sizes reach the borders of filtering: a single row has nothing above it, a single
  // column nothing to its left, and one pixel neither.
  const Case cases[] = {
      {1, 1, 3, Content::random},    {1, 1, 4, Content::random},  {6, 1, 3, Content::sky},
      {1, 50, 4, Content::random},   {96, 16, 3, Content::sky},   {96, 16, 4, Content::random},
      {97, 13, 4, Content::flat},
      // Several compressed pieces, each going on from the one before.
      {700, 600, 4, Content::sky},   {2000, 400, 3, Content::random}, {6144, 64, 3, Content::sky},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.channels));
    const auto pixels = image(c.width, c.height, c.channels, c.content);
    const auto png = encode_png(c.width, c.height, c.channels, pixels);
    const auto decoded = test::decode_png(png);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_TRUE(decoded.pixels == pixels);
  }
}

TEST(EncodePng, WritesSignatureIhdrOneIdatAndIend) {
  for (std::uint32_t channels : {3u, 4u}) {
    const auto png = encode_png(1, 1, channels, image(1, 1, channels, Content::random));
    const std::uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    ASSERT_TRUE(std::equal(signature, signature + 8, png.begin()));
    const auto chunks = chunks_of(png);
    // The count has to be right before the chunks are indexed.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const Chunk& chunk : chunks) EXPECT_TRUE(chunk.crc_matches) << chunk.type;
    // Width and height as big-endian 1, then 8 bits a sample, the colour type (2 for RGB, 6 for
    // RGBA), and zeros for compression, filter method and no interlacing.
    const std::vector<std::uint8_t> ihdr = {0, 0, 0, 1, 0, 0, 0, 1, 8,
                                            std::uint8_t(channels == 4 ? 6 : 2), 0, 0, 0};
    EXPECT_EQ(chunks[0].data, ihdr);
    EXPECT_TRUE(chunks[2].data.empty());
  }
  // A big image still has exactly one IDAT, one zlib stream that zlib inflates whole
  // (its Adler-32 checked) though it was compressed in pieces.
  const auto big = encode_png(2000, 400, 3, image(2000, 400, 3, Content::sky));
  EXPECT_EQ(chunks_of(big).size(), 3u);
  // A row is 2000 * 3 = 6000 bytes, and PNG defines filters 0 to 4. A larger number would mean the
  // rows are out of step with their filter bytes.
  for (int filter : row_filters(big, 6000, 400)) EXPECT_LE(filter, 4);
}

// A row's cost is the sum of its filtered bytes taken as signed magnitudes, so 0xFF costs 1 and
// 0x80 costs 128. On the first flat row no filter costs 12 * 77 = 924, while sub costs 3 * 77 =
// 231. Signedness decides the noisy row: unfiltered it costs 532 against 629 for sub, but as
// unsigned sums sub would win by 1013 to 1048.
TEST(EncodePng, ChoosesEachRowsFilterByCost) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pixels;  // rows of 4 RGB pixels
    std::vector<int> filters;
  };
  auto rows = [](std::initializer_list<std::vector<std::uint8_t>> list) {
    std::vector<std::uint8_t> all;
    for (const auto& row : list) all.insert(all.end(), row.begin(), row.end());
    return all;
  };
  const std::vector<std::uint8_t> flat(12, 77), black(12, 0), half(12, 0x80);
  const std::vector<std::uint8_t> ramp = {0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30};
  const std::vector<std::uint8_t> noisy = {9, 200, 3, 140, 1, 77, 250, 33, 90, 5, 180, 60};
  const Case cases[] = {
      // Sub leaves only the first pixel; up then leaves nothing.
      {"flat", rows({flat, flat, flat}), {1, 2, 2}},
      // Every filter costs 0 and a tie keeps the lowest number.
      {"black", rows({black, black}), {0, 0}},
      // 0x80 costs 128 as it is; sub and Paeth tie and the lower number wins.
      {"0x80", rows({half}), {1}},
      {"ramp", rows({ramp, ramp}), {1, 2}},
      // Random bytes: nothing predicts them better than the bytes themselves.
      {"noise", rows({noisy}), {0}},
  };
  for (const Case& c : cases) {
    // Twelve bytes is one row of 4 RGB pixels.
    const std::size_t height = c.pixels.size() / 12;
    const auto png = encode_png(4, static_cast<std::uint32_t>(height), 3, c.pixels);
    EXPECT_EQ(row_filters(png, 12, height), c.filters) << c.name;
    // The right filter number is not enough: the filtered bytes must also undo to the input.
    EXPECT_TRUE(test::decode_png(png).pixels == c.pixels) << c.name;
  }
}

// The entries pin the table to the CRC-32 that PNG and zlib share, and the last line is that CRC's
// usual check value over the nine digits, without the string's terminator.
TEST(EncodePng, CrcTableIsPngs) {
  const auto& table = crc_table();
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
  const std::string text = "123456789";
  EXPECT_EQ(crc32_of({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

TEST(EncodePng, PassesPngcheck) {
  if (!test::tool_installed("pngcheck")) GTEST_SKIP() << "pngcheck is not installed";
  for (std::uint32_t channels : {3u, 4u}) {
    const auto png = encode_png(96, 16, channels, image(96, 16, channels, Content::sky));
    // The channel count in the name keeps the two files apart.
    const auto path = test::write_temp_file("strip" + std::to_string(channels) + ".png", png);
    EXPECT_EQ(test::run_command("pngcheck -q '" + path.string() + "'"), 0) << path;
  }
}

// The 24 bytes are also the wrong size for 2 or 5 channels, which would need 16 and 40, yet the
// channel message is expected: that check must come before the size check. With 3 channels, 4x3
// needs 36 bytes and the size message appears.
TEST(EncodePngDeathTest, BrokenPreconditionsStopTheProgram) {
  const std::vector<std::uint8_t> pixels(24);
  EXPECT_DEATH(encode_png(4, 2, 2, pixels), "a PNG of 3 or 4 channels");
  EXPECT_DEATH(encode_png(4, 2, 5, pixels), "a PNG of 3 or 4 channels");
  EXPECT_DEATH(encode_png(4, 3, 3, pixels), "the pixels' size");
  // An empty picture has no valid PNG: its IHDR would be refused by every decoder.
  for (std::uint32_t channels : {3u, 4u}) {
    // Zero pixels match an empty buffer, so the size check cannot be what stops these.
    EXPECT_DEATH(encode_png(0, 2, channels, {}), "a width and height of at least 1");
    EXPECT_DEATH(encode_png(4, 0, channels, {}), "a width and height of at least 1");
    EXPECT_DEATH(encode_png(0, 0, channels, {}), "a width and height of at least 1");
  }
}

}  // namespace
}  // namespace caelumix
