#include "core/export/hdr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/export/deflate.h"
#include "core/export/half.h"
#include "core/base/fatal.h"
#include "core/export/parallel_work.h"
#include "core/base/version.h"

namespace caelumix {
namespace {

template <typename T>
void put_le(std::vector<std::uint8_t>& out, T value) {
  using U = std::make_unsigned_t<T>;
  const auto bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

template <typename T>
void put_le(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
  using U = std::make_unsigned_t<T>;
  const auto bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::vector<std::uint8_t> le_bytes(std::initializer_list<std::int32_t> values) {
  std::vector<std::uint8_t> out;
  for (std::int32_t v : values) put_le(out, v);
  return out;
}

std::vector<std::uint8_t> f32_bytes(std::initializer_list<float> values) {
  std::vector<std::uint8_t> out;
  for (float v : values) put_le(out, std::bit_cast<std::uint32_t>(v));
  return out;
}

void check_halves(std::uint32_t width, std::uint32_t height, std::span<const std::uint16_t> halves) {
  check_equal(halves.size(), std::size_t{width} * height * 3, "the pixels' size");
  // An empty picture has no valid file in either format (and no ZIP block to size).
  if (width == 0 || height == 0) fatal("a width and height of at least 1");
}

// How many bytes equal to channel[k] start at k, counting at most up to limit.
std::size_t run_at(std::span<const std::uint8_t> channel, std::size_t k, std::size_t limit) {
  const std::size_t end = std::min(channel.size(), k + limit);
  std::size_t j = k + 1;
  while (j < end && channel[j] == channel[k]) ++j;
  return j - k;
}

constexpr std::size_t MIN_RUN = 4;
constexpr std::size_t MAX_RUN = 127;
constexpr std::size_t MAX_LITERAL = 128;

// RGBE bytes of the scanlines coded together as one piece of work.
constexpr std::uint64_t HDR_PIECE_BYTES = 1 << 18;

// Whether a scanline of this width is run-length coded; other widths are flat RGBE.
bool rle_width(std::uint32_t width) { return width >= 8 && width <= 32767; }

// A coded scanline's bytes at the most: the marker, and per channel one length byte for each
// literal of up to 128 (a run never takes more than its bytes).
std::size_t longest_scanline(std::uint32_t width) {
  const std::size_t n = width;
  return rle_width(width) ? 4 + 4 * (n + (n + MAX_LITERAL - 1) / MAX_LITERAL) : 4 * n;
}

// Codes the scanlines of one picture, a piece of hdr_rows_per_piece at a time; one per
// thread, its line buffers kept from piece to piece. Each scanline is coded on its own, so a
// piece's bytes depend only on its rows.
class HdrPieceCoder {
 public:
  HdrPieceCoder(std::uint32_t width, std::uint32_t height, std::span<const std::uint16_t> halves)
      : width_(width), height_(height), halves_(halves), rgbe_(std::size_t{width} * 4), channel_(width) {}

  std::vector<std::uint8_t> operator()(std::size_t i) {
    const std::uint32_t rows = hdr_rows_per_piece(width_);
    const std::uint64_t first = std::uint64_t{i} * rows;
    const std::uint64_t end = std::min<std::uint64_t>(height_, first + rows);
    std::vector<std::uint8_t> out;
    out.reserve((end - first) * longest_scanline(width_));
    for (std::uint64_t y = first; y < end; ++y) code_scanline(y, out);
    return out;
  }

 private:
  void code_scanline(std::uint64_t y, std::vector<std::uint8_t>& out) {
    const std::uint16_t* row = halves_.data() + y * width_ * 3;
    for (std::uint32_t x = 0; x < width_; ++x) {
      const auto p = rgbe_of(f32_from_half(row[3 * x]), f32_from_half(row[3 * x + 1]),
                             f32_from_half(row[3 * x + 2]));
      std::memcpy(rgbe_.data() + 4 * std::size_t{x}, p.data(), 4);
    }
    if (!rle_width(width_)) {
      out.insert(out.end(), rgbe_.begin(), rgbe_.end());
      return;
    }
    const std::uint8_t marker[4] = {2, 2, static_cast<std::uint8_t>(width_ >> 8),
                                    static_cast<std::uint8_t>(width_ & 255)};
    out.insert(out.end(), marker, marker + 4);
    for (int c = 0; c < 4; ++c) {
      for (std::uint32_t x = 0; x < width_; ++x) channel_[x] = rgbe_[4 * std::size_t{x} + c];
      write_rle_channel(channel_, out);
    }
  }

  std::uint32_t width_;
  std::uint32_t height_;
  std::span<const std::uint16_t> halves_;
  std::vector<std::uint8_t> rgbe_;
  std::vector<std::uint8_t> channel_;
};

// Writes the ZIP blocks of one image; one per thread, its buffers kept from block to block.
class ExrBlockWriter {
 public:
  ExrBlockWriter(std::uint32_t width, std::uint32_t height, std::span<const std::uint16_t> halves)
      : width_(width), height_(height), halves_(halves) {}

  // The stored bytes of block i: ZIP-compressed when that is strictly shorter, else raw.
  std::vector<std::uint8_t> operator()(std::size_t i) {
    const auto first = static_cast<std::uint32_t>(i * EXR_BLOCK_LINES);
    const std::uint32_t lines = std::min(EXR_BLOCK_LINES, height_ - first);
    const std::size_t n = std::size_t{lines} * width_ * 6;
    // The raw block is little-endian halves, so its even bytes are the low bytes and its odd
    // bytes the high ones: the reordered copy is all low bytes, then all high bytes.
    shuffled_.resize(n);
    std::size_t at = 0;
    for_each_half(first, lines, [&](std::uint16_t h) {
      shuffled_[at] = static_cast<std::uint8_t>(h);
      shuffled_[n / 2 + at] = static_cast<std::uint8_t>(h >> 8);
      ++at;
    });
    // Each byte as the difference to the previous one: smooth pictures give runs near 128.
    std::uint8_t previous = n ? shuffled_[0] : 0;
    for (std::size_t k = 1; k < n; ++k) {
      const std::uint8_t value = shuffled_[k];
      shuffled_[k] = static_cast<std::uint8_t>(value - previous + 128);
      previous = value;
    }
    // Room for one byte less than the raw block: a stream that does not fit is not shorter.
    // Left uninitialised, its pages count only once written.
    if (compressed_capacity_ < n) {
      compressed_ = std::make_unique_for_overwrite<std::uint8_t[]>(n);
      compressed_capacity_ = n;
    }
    const std::size_t length = compressor_.compress_into(shuffled_, std::span(compressed_.get(), n - 1));
    if (length > 0) return std::vector<std::uint8_t>(compressed_.get(), compressed_.get() + length);
    std::vector<std::uint8_t> raw;
    raw.reserve(n);
    for_each_half(first, lines, [&](std::uint16_t h) {
      raw.push_back(static_cast<std::uint8_t>(h));
      raw.push_back(static_cast<std::uint8_t>(h >> 8));
    });
    return raw;
  }

 private:
  // The block's halves in file order: for each line, all B, then all G, then all R.
  template <typename Visit>
  void for_each_half(std::uint32_t first, std::uint32_t lines, Visit visit) const {
    for (std::uint32_t line = 0; line < lines; ++line) {
      const std::uint16_t* pixels = halves_.data() + (std::size_t{first} + line) * width_ * 3;
      for (int channel = 2; channel >= 0; --channel) {
        for (std::uint32_t x = 0; x < width_; ++x) visit(pixels[std::size_t{x} * 3 + channel]);
      }
    }
  }

  std::uint32_t width_;
  std::uint32_t height_;
  std::span<const std::uint16_t> halves_;
  ZlibCompressor compressor_;
  std::vector<std::uint8_t> shuffled_;
  std::unique_ptr<std::uint8_t[]> compressed_;
  std::size_t compressed_capacity_ = 0;
};

}  // namespace

std::array<std::uint8_t, 4> rgbe_of(float r, float g, float b) {
  float rgb[3] = {r, g, b};
  for (float& c : rgb) {
    if (!std::isfinite(c) || c <= 0.0f) c = 0.0f;
  }
  const float m = std::max({rgb[0], rgb[1], rgb[2]});
  if (m < 1e-32f) return {0, 0, 0, 0};
  // m is a normal f32 here, so floor(log2(m)) is its unbiased exponent, and
  // 256 / 2^(e + 1) = 2^(7 - e) is built from bits, exactly.
  const int e = static_cast<int>((std::bit_cast<std::uint32_t>(m) >> 23) & 0xFFu) - 127;
  const float f = std::bit_cast<float>(static_cast<std::uint32_t>(7 - e + 127) << 23);
  std::array<std::uint8_t, 4> out{};
  for (int c = 0; c < 3; ++c) {
    out[c] = static_cast<std::uint8_t>(std::clamp(rgb[c] * f, 0.0f, 255.0f));
  }
  out[3] = static_cast<std::uint8_t>(std::clamp(e + 129, 0, 255));
  return out;
}

void write_rle_channel(std::span<const std::uint8_t> channel, std::vector<std::uint8_t>& out) {
  const std::size_t n = channel.size();
  std::size_t k = 0;
  while (k < n) {
    const std::size_t run = run_at(channel, k, MAX_RUN);
    if (run >= MIN_RUN) {
      out.push_back(static_cast<std::uint8_t>(128 + run));
      out.push_back(channel[k]);
      k += run;
      continue;
    }
    std::size_t end = k + 1;  // the literal always takes byte k: no run starts there
    while (end < n && end - k < MAX_LITERAL && run_at(channel, end, MIN_RUN) < MIN_RUN) ++end;
    out.push_back(static_cast<std::uint8_t>(end - k));
    out.insert(out.end(), channel.begin() + k, channel.begin() + end);
    k = end;
  }
}

std::uint32_t hdr_rows_per_piece(std::uint32_t width) {
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, HDR_PIECE_BYTES / (std::uint64_t{width} * 4)));
}

std::vector<std::uint8_t> write_hdr(std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint16_t> halves) {
  check_halves(width, height, halves);
  const std::string header = std::string("#?RADIANCE\n# Made by Caelumix ") + VERSION +
                             "\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                             std::to_string(width) + "\n";
  std::vector<std::uint8_t> out(header.begin(), header.end());
  // Room for the longest coding, so the output is never moved while it grows; the capacity is
  // only address space until it is written.
  out.reserve(header.size() + std::size_t{height} * longest_scanline(width));

  const std::uint32_t rows = hdr_rows_per_piece(width);
  const std::size_t pieces = (std::size_t{height} + rows - 1) / rows;
  auto make_worker = [&] { return HdrPieceCoder(width, height, halves); };
  run_ordered(pieces, make_worker, [&](std::vector<std::uint8_t> piece) {
    out.insert(out.end(), piece.begin(), piece.end());
  });
  return out;
}

void write_exr_attribute(std::vector<std::uint8_t>& out, std::string_view name,
                         std::string_view type, std::span<const std::uint8_t> value) {
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  out.insert(out.end(), type.begin(), type.end());
  out.push_back(0);
  put_le(out, static_cast<std::int32_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
}

std::vector<std::uint8_t> write_exr(std::uint32_t width, std::uint32_t height,
                                    std::span<const std::uint16_t> halves) {
  check_halves(width, height, halves);
  std::vector<std::uint8_t> out = {0x76, 0x2F, 0x31, 0x01};
  put_le(out, std::uint32_t{2});  // version 2: single-part scanline, no flags

  std::vector<std::uint8_t> channels;
  for (char name : {'B', 'G', 'R'}) {
    channels.push_back(static_cast<std::uint8_t>(name));
    channels.push_back(0);
    put_le(channels, std::int32_t{1});  // half
    channels.insert(channels.end(), {0, 0, 0, 0});  // pLinear and reserved
    put_le(channels, std::int32_t{1});  // x sampling
    put_le(channels, std::int32_t{1});  // y sampling
  }
  channels.push_back(0);
  const auto box = le_bytes({0, 0, static_cast<std::int32_t>(width) - 1, static_cast<std::int32_t>(height) - 1});
  write_exr_attribute(out, "channels", "chlist", channels);
  write_exr_attribute(out, "compression", "compression", std::vector<std::uint8_t>{3});  // ZIP
  write_exr_attribute(out, "dataWindow", "box2i", box);
  write_exr_attribute(out, "displayWindow", "box2i", box);
  write_exr_attribute(out, "lineOrder", "lineOrder", std::vector<std::uint8_t>{0});
  write_exr_attribute(out, "pixelAspectRatio", "float", f32_bytes({1.0f}));
  write_exr_attribute(out, "screenWindowCenter", "v2f", f32_bytes({0.0f, 0.0f}));
  write_exr_attribute(out, "screenWindowWidth", "float", f32_bytes({1.0f}));
  out.push_back(0);

  const std::size_t blocks = (std::size_t{height} + EXR_BLOCK_LINES - 1) / EXR_BLOCK_LINES;
  const std::size_t table_at = out.size();
  out.resize(out.size() + blocks * 8);
  // A stored block is never longer than its raw lines, so this bounds the file; the
  // capacity is only address space until it is written.
  out.reserve(out.size() + blocks * 8 + std::size_t{width} * height * 6);

  auto make_worker = [&] { return ExrBlockWriter(width, height, halves); };
  std::size_t block = 0;
  run_ordered(blocks, make_worker, [&](std::vector<std::uint8_t> data) {
    put_le(out, table_at + 8 * block, static_cast<std::uint64_t>(out.size()));
    put_le(out, static_cast<std::int32_t>(block * EXR_BLOCK_LINES));
    put_le(out, static_cast<std::int32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    ++block;
  });
  return out;
}

}  // namespace caelumix
