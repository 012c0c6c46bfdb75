/*
 * Compresses bytes for zlib streams in two ways: a whole buffer in one call through libdeflate, or
 * raw deflate pieces through zlib that a caller joins into one stream. Each compressor object owns
 * one library handle from construction to destruction and reuses it from call to call, so two
 * threads must not use the same object at once. The checksum functions let a caller sum each piece
 * by itself and merge the results without reading the data again.
 */
#include "core/export/deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "core/base/fatal.h"

namespace caelumix {

ZlibCompressor::ZlibCompressor() : compressor_(libdeflate_alloc_compressor(ZLIB_LEVEL)) {
  if (!compressor_) fatal("out of memory for the zlib compressor");
}

ZlibCompressor::~ZlibCompressor() { libdeflate_free_compressor(compressor_); }

std::vector<std::uint8_t> ZlibCompressor::compress(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor_, data.size()));
  const std::size_t length =
      libdeflate_zlib_compress(compressor_, data.data(), data.size(), out.data(), out.size());
  // The buffer has the worst-case size libdeflate reports, so 0 here is a broken assumption, not
  // the ordinary "does not fit" answer of compress_into.
  if (length == 0) fatal("the zlib stream outgrew its bound");
  out.resize(length);
  return out;
}

std::size_t ZlibCompressor::compress_into(std::span<const std::uint8_t> data,
                                          std::span<std::uint8_t> out) {
  return libdeflate_zlib_compress(compressor_, data.data(), data.size(), out.data(), out.size());
}

DeflatePieceCompressor::DeflatePieceCompressor() : stream_(new z_stream{}) {
  // Raw deflate (negative window bits): the zlib wrapper is written once around all pieces.
  if (deflateInit2(stream_, ZLIB_LEVEL, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    fatal("out of memory for the deflate stream");
  }
}

DeflatePieceCompressor::~DeflatePieceCompressor() {
  deflateEnd(stream_);
  delete stream_;
}

std::vector<std::uint8_t> DeflatePieceCompressor::compress(std::span<const std::uint8_t> dictionary,
                                                           std::span<const std::uint8_t> data,
                                                           bool last) {
  // The reset drops the previous piece's window but keeps the allocations; the dictionary has to
  // be set after it and before any input is fed.
  deflateReset(stream_);
  if (dictionary.size() > DEFLATE_WINDOW) dictionary = dictionary.last(DEFLATE_WINDOW);
  if (!dictionary.empty()) {
    deflateSetDictionary(stream_, dictionary.data(), static_cast<uInt>(dictionary.size()));
  }
  // The bound plus room for the sync flush's empty stored block.
  scratch_.resize(std::max(scratch_.size(), deflateBound(stream_, data.size()) + 16));
  stream_->next_out = scratch_.data();
  stream_->avail_out = static_cast<uInt>(scratch_.size());
  stream_->next_in = const_cast<Bytef*>(data.data());
  // Pieces are far below 4 GiB; still, feed in steps that a uInt can count.
  std::size_t left = data.size();
  constexpr std::size_t step = std::numeric_limits<uInt>::max() / 2;
  int status = Z_OK;
  do {
    const std::size_t now = left < step ? left : step;
    stream_->avail_in = static_cast<uInt>(now);
    left -= now;
    // Only the step that takes the last input flushes, so split input still makes one piece. Empty
    // data passes here once too, which writes its flush or final block.
    const int flush = left > 0 ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
    status = deflate(stream_, flush);
  } while (left > 0 && status == Z_OK);
  // A sync flush that fills the buffer may have more to write: treat that as outgrown too.
  if (status != (last ? Z_STREAM_END : Z_OK) || stream_->avail_in != 0 || stream_->avail_out == 0) {
    fatal("the deflate stream outgrew its bound");
  }
  // avail_out is the unused tail of scratch_; copying the written part leaves the buffer for the
  // next piece.
  return std::vector<std::uint8_t>(scratch_.begin(), scratch_.end() - stream_->avail_out);
}

std::uint32_t adler32_of(std::span<const std::uint8_t> data) {
  // 1 is the Adler-32 of no bytes.
  return static_cast<std::uint32_t>(adler32_z(1, data.data(), data.size()));
}

std::uint32_t adler32_join(std::uint32_t first, std::uint32_t second, std::size_t second_length) {
  return static_cast<std::uint32_t>(
      adler32_combine64(first, second, static_cast<z_off64_t>(second_length)));
}

}  // namespace caelumix
