#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace caelumix {

// Writers of the half-float strip: width * height pixels, row by row from the top left,
// each R, G, B as binary16. A halves count other than width * height * 3, or a width or
// height of 0, is a programming error and stops the program.

// A Radiance RGBE picture, rows top down, with new-style run-length scanlines where the
// width allows them (8 to 32767) and flat RGBE scanlines otherwise. Pieces of scanlines are
// coded on all cores and joined in order; the bytes are those of coding them one by one.
std::vector<std::uint8_t> write_hdr(std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint16_t> halves);

// Scanlines in one piece of write_hdr's work: about 256 KiB of RGBE, at least one line.
std::uint32_t hdr_rows_per_piece(std::uint32_t width);

// A single-part scanline OpenEXR file: half B, G, R channels, ZIP in blocks of 16 lines.
std::vector<std::uint8_t> write_exr(std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint16_t> halves);

// Appends one header attribute: name, type name, the value's size and the value.
void write_exr_attribute(std::vector<std::uint8_t>& out, std::string_view name,
                         std::string_view type, std::span<const std::uint8_t> value);

// One pixel as RGBE bytes; non-finite, zero and negative channels count as 0.
std::array<std::uint8_t, 4> rgbe_of(float r, float g, float b);

// Appends the run-length code of one channel of a scanline: runs of 4 to 127 equal bytes
// as 128 + length and the byte, everything else as literals of 1 to 128 bytes.
void write_rle_channel(std::span<const std::uint8_t> channel, std::vector<std::uint8_t>& out);

// Lines in one ZIP block of the OpenEXR file.
inline constexpr std::uint32_t EXR_BLOCK_LINES = 16;

}  // namespace caelumix
