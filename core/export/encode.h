#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace caelumix {

// An 8-bit RGB (3 channels) or RGBA (4 channels) image as a PNG file: signature, IHDR,
// one IDAT with the whole zlib stream of the filtered rows, IEND. Each row's filter is
// the one of smallest cost. Channels other than 3 or 4, a byte count other than
// width * channels * height, or a width or height of 0 are programming errors and stop the
// program.
std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height,
                                     std::uint32_t channels, std::span<const std::uint8_t> pixels);

// Appends one chunk: length, type, data and the CRC-32 of type and data.
void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                     std::span<const std::uint8_t> data);

// PNG's CRC-32 table (reflected polynomial 0xEDB88320), built once on first use.
const std::array<std::uint32_t, 256>& crc_table();

// CRC-32 of bytes, continuing from crc (start with 0).
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// Chooses each row's filter by cost and writes the filter number then the filtered bytes.
// Keeps its three scratch rows (candidate, best so far, the zero row above the first line).
class PngRowFilter {
 public:
  PngRowFilter(std::size_t row_length, std::uint32_t bytes_per_pixel);

  // above is the previous unfiltered row, or empty for the first row.
  void filter(std::span<const std::uint8_t> above, std::span<const std::uint8_t> row,
              std::vector<std::uint8_t>& out);

 private:
  std::uint32_t bpp_;
  std::vector<std::uint8_t> candidate_;
  std::vector<std::uint8_t> best_;
  std::vector<std::uint8_t> zero_;
};

}  // namespace caelumix
