#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct libdeflate_compressor;
struct z_stream_s;

namespace caelumix {

// Every stream we write is compressed at this zlib level.
inline constexpr int ZLIB_LEVEL = 6;

// A whole-buffer zlib compressor (libdeflate); one per thread, reused across buffers.
class ZlibCompressor {
 public:
  ZlibCompressor();
  ~ZlibCompressor();
  ZlibCompressor(const ZlibCompressor&) = delete;
  ZlibCompressor& operator=(const ZlibCompressor&) = delete;

  // The zlib stream (RFC 1950) of data, in one call.
  std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data);

  // Writes the zlib stream of data into out; its length, or 0 when it does not fit.
  std::size_t compress_into(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

 private:
  libdeflate_compressor* compressor_;
};

// One piece of a zlib stream cut into independently compressed pieces: raw deflate that goes on
// from the previous piece's last 32 KiB (the dictionary) and ends on a byte boundary (a sync
// flush), or with the final block when it is the last piece. The pieces, in order, between a
// zlib header and the Adler-32 of the whole data form one conforming stream.
class DeflatePieceCompressor {
 public:
  DeflatePieceCompressor();
  ~DeflatePieceCompressor();
  DeflatePieceCompressor(const DeflatePieceCompressor&) = delete;
  DeflatePieceCompressor& operator=(const DeflatePieceCompressor&) = delete;

  std::vector<std::uint8_t> compress(std::span<const std::uint8_t> dictionary,
                                     std::span<const std::uint8_t> data, bool last);

 private:
  z_stream_s* stream_;
  std::vector<std::uint8_t> scratch_;  // kept from piece to piece
};

// The two bytes that open a zlib stream of the default window at level 6.
inline constexpr std::uint8_t ZLIB_HEADER[2] = {0x78, 0x9C};

// The deflate window: how much of the preceding data a piece may refer back to.
inline constexpr std::size_t DEFLATE_WINDOW = 32768;

std::uint32_t adler32_of(std::span<const std::uint8_t> data);
std::uint32_t adler32_join(std::uint32_t first, std::uint32_t second, std::size_t second_length);

}  // namespace caelumix
