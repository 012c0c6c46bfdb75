/*
 * Encodes 8-bit RGB or RGBA pixels as a PNG, filtering and compressing groups of rows in parallel.
 * The encoder writes the signature and header, then hands numbered pieces to workers; each worker
 * filters its rows, preceded by enough earlier rows to prime the compressor, and returns deflated
 * bytes with their Adler-32. The calling code appends the pieces in order to a single IDAT chunk,
 * carrying the CRC and the joined Adler-32 along. Workers share only the read-only pixels; filter
 * buffers and the deflate stream belong to each of them.
 */
#include "core/export/encode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/export/deflate.h"
#include "core/base/fatal.h"
#include "core/export/parallel_work.h"

namespace caelumix {
namespace {

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Filtered rows are compressed in pieces of about this size, in parallel; each piece still
// sees the 32 KiB before it, so the stream compresses almost as well as in one piece.
constexpr std::size_t PIECE_BYTES = 1 << 18;

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                 static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

void set_u32_be(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

// The magnitude of the byte read as a signed 8-bit number.
inline std::uint32_t byte_cost(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// Scores a filtered row for the choice of filter: small differences of either sign count as cheap.
// The bytes 1, 255 and 2 cost 1 + 1 + 2 = 4.
std::uint64_t row_cost(const std::vector<std::uint8_t>& row) {
  std::uint64_t cost = 0;
  for (std::uint8_t v : row) cost += byte_cost(v);
  return cost;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c; the three
// distances are simplified so that c cancels out. Ties must go to a, then b, as decoders repeat
// the same choice. For a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so it returns 20.
inline std::uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return static_cast<std::uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

// Raw byte minus the filter's predictor, for filters 1 to 4; j < bpp has a = c = 0.
void apply_filter(int type, const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                  std::size_t bpp, std::uint8_t* out) {
  const std::size_t head = std::min(bpp, n);
  switch (type) {
    case 1:
      for (std::size_t j = 0; j < head; ++j) out[j] = row[j];
      for (std::size_t j = bpp; j < n; ++j) out[j] = static_cast<std::uint8_t>(row[j] - row[j - bpp]);
      break;
    case 2:
      for (std::size_t j = 0; j < n; ++j) out[j] = static_cast<std::uint8_t>(row[j] - up[j]);
      break;
    case 3:
      for (std::size_t j = 0; j < head; ++j) out[j] = static_cast<std::uint8_t>(row[j] - (up[j] >> 1));
      for (std::size_t j = bpp; j < n; ++j) {
        // The sum is taken as int, so it keeps its ninth bit: 200 and 100 average to 150.
        out[j] = static_cast<std::uint8_t>(row[j] - ((row[j - bpp] + up[j]) >> 1));
      }
      break;
    case 4:
      // With a = c = 0 the Paeth predictor always comes out as the byte above.
      for (std::size_t j = 0; j < head; ++j) out[j] = static_cast<std::uint8_t>(row[j] - up[j]);
      for (std::size_t j = bpp; j < n; ++j) {
        out[j] = static_cast<std::uint8_t>(row[j] - paeth(row[j - bpp], up[j], up[j - bpp]));
      }
      break;
  }
}

// What a worker returns for one piece. The length is that of the data before compression, which
// joining the Adler-32 values requires.
struct Piece {
  std::vector<std::uint8_t> deflated;
  std::uint32_t adler = 1;
  std::size_t length = 0;  // filtered bytes in this piece
};

// Each filtered row has one extra byte for its filter number. A row of 3000 bytes gives 262144 /
// 3001 = 87 rows a piece; a row longer than a piece still gives 1.
std::size_t rows_per_piece(std::size_t row_length) {
  return std::max<std::size_t>(1, PIECE_BYTES / (row_length + 1));
}

// Rounds up so that the last piece may be short: 1000 rows at 87 a piece make 12 pieces, the last
// of 43 rows. PngPieceWriter must cut by the same rows_per_piece, or rows would be lost or
// repeated.
std::size_t piece_count(std::size_t row_length, std::size_t height) {
  const std::size_t rows = rows_per_piece(row_length);
  return std::max<std::size_t>(1, (height + rows - 1) / rows);
}

// Filters and compresses the pieces of one image; one per thread, its buffers kept from piece
// to piece. Each piece also filters the few rows before it that make its dictionary: a row's
// filtering depends only on it and the unfiltered row above.
class PngPieceWriter {
 public:
  // dictionary_rows_ is the window divided by the filtered row length, rounded up: for 3000-byte
  // rows, 35768 / 3001 = 11 rows, or 33011 bytes, which the compressor trims to the last 32768.
  PngPieceWriter(std::span<const std::uint8_t> pixels, std::size_t row_length,
                 std::uint32_t channels, std::size_t height)
      : pixels_(pixels),
        row_length_(row_length),
        height_(height),
        rows_(rows_per_piece(row_length)),
        dictionary_rows_((DEFLATE_WINDOW + row_length) / (row_length + 1)),
        filter_(row_length, channels) {}

  Piece operator()(std::size_t i) {
    const std::size_t first = std::min(i * rows_, height_);
    const std::size_t end = std::min(first + rows_, height_);
    // Goes back by the dictionary's rows but not past row 0, so piece 0 has no dictionary. With 87
    // rows a piece and 11 for the dictionary, piece 1 filters rows 76 to 173 and compresses 87 to
    // 173.
    const std::size_t from = first - std::min(first, dictionary_rows_);
    filtered_.clear();
    for (std::size_t y = from; y < end; ++y) {
      filter_.filter(y == 0 ? std::span<const std::uint8_t>() : row(y - 1), row(y), filtered_);
    }
    const auto all = std::span<const std::uint8_t>(filtered_);
    // The dictionary has to equal the bytes the preceding piece ends with, because the decoder
    // resolves back references against those. Its checksum is left out here, as that piece has
    // already counted it.
    const auto dictionary = all.first((first - from) * (row_length_ + 1));
    const auto data = all.subspan(dictionary.size());
    const bool last = end == height_;
    return Piece{compressor_.compress(dictionary, data, last), adler32_of(data), data.size()};
  }

 private:
  std::span<const std::uint8_t> row(std::size_t y) const {
    return pixels_.subspan(y * row_length_, row_length_);
  }

  std::span<const std::uint8_t> pixels_;
  std::size_t row_length_;
  std::size_t height_;
  std::size_t rows_;
  std::size_t dictionary_rows_;
  PngRowFilter filter_;
  DeflatePieceCompressor compressor_;
  std::vector<std::uint8_t> filtered_;
};

}  // namespace

const std::array<std::uint32_t, 256>& crc_table() {
  static std::array<std::uint32_t, 256> table;
  static std::once_flag built;
  // Workers or callers on several threads may ask for the table first; call_once builds it once
  // and makes the others wait.
  std::call_once(built, [] {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  });
  return table;
}

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  const auto& table = crc_table();
  // Undoes the closing inversion of an earlier result, so passing that result as crc continues the
  // sum over the next bytes; a crc of 0 starts a new one.
  std::uint32_t c = crc ^ 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The length field counts the data alone, while the CRC covers the type and the data; hence start
// is taken after the length is written.
void write_png_chunk(std::vector<std::uint8_t>& out, std::string_view type,
                     std::span<const std::uint8_t> data) {
  put_u32_be(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_u32_be(out, crc32_of(std::span(out).subspan(start)));
}

PngRowFilter::PngRowFilter(std::size_t row_length, std::uint32_t bytes_per_pixel)
    : bpp_(bytes_per_pixel), candidate_(row_length), best_(row_length), zero_(row_length) {}

// Tries all five filters and appends the filter number and the cheapest row to out. The row must
// have the length given to the constructor, since the whole of best_ is costed and appended. An
// empty above stands for the row before the first, read as zeros.
void PngRowFilter::filter(std::span<const std::uint8_t> above, std::span<const std::uint8_t> row,
                          std::vector<std::uint8_t>& out) {
  const std::size_t n = row.size();
  const std::uint8_t* up = above.empty() ? zero_.data() : above.data();
  std::copy(row.begin(), row.end(), best_.begin());  // filter 0: the bytes as they are
  std::uint64_t best_cost = row_cost(best_);
  int best_type = 0;
  for (int type = 1; type <= 4; ++type) {
    apply_filter(type, row.data(), up, n, bpp_, candidate_.data());
    const std::uint64_t cost = row_cost(candidate_);
    if (cost < best_cost) {  // a tie keeps the lower filter number
      best_cost = cost;
      best_type = type;
      // Swapping keeps the winner without a copy; the old best becomes the scratch row for the
      // next filter.
      std::swap(candidate_, best_);
    }
  }
  out.push_back(static_cast<std::uint8_t>(best_type));
  out.insert(out.end(), best_.begin(), best_.end());
}

std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height,
                                     std::uint32_t channels, std::span<const std::uint8_t> pixels) {
  if (channels != 3 && channels != 4) fatal("a PNG of 3 or 4 channels");
  const std::size_t row_length = std::size_t{width} * channels;
  check_equal(pixels.size(), row_length * height, "the pixels' size");
  // PNG has no empty picture: an IHDR of width or height 0 is refused by every decoder.
  if (width == 0 || height == 0) fatal("a width and height of at least 1");

  const std::size_t filtered_row = row_length + 1;
  const std::size_t pieces = piece_count(row_length, height);

  // Returned as a temporary, the writer is built in place; its compressor allows neither copy nor
  // move.
  auto make_worker = [&] { return PngPieceWriter(pixels, row_length, channels, height); };

  std::vector<std::uint8_t> out(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE));
  // Capacity for the worst case is only address space: pages count once written.
  out.reserve(64 + height * filtered_row + height * filtered_row / 1000 + pieces * 32);

  std::vector<std::uint8_t> header;
  put_u32_be(header, width);
  put_u32_be(header, height);
  // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then the standard compression and filter methods
  // and no interlacing.
  const std::uint8_t rest[5] = {8, static_cast<std::uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0};
  header.insert(header.end(), rest, rest + 5);
  write_png_chunk(out, "IHDR", header);

  // The IDAT chunk is written in place, the zlib stream appended piece by piece.
  const std::size_t length_at = out.size();
  // A placeholder, filled in once the stream's length is known. Positions are kept as offsets
  // because out may reallocate as it grows.
  put_u32_be(out, 0);
  const std::size_t type_at = out.size();
  const char idat[4] = {'I', 'D', 'A', 'T'};
  out.insert(out.end(), idat, idat + 4);
  out.insert(out.end(), std::begin(ZLIB_HEADER), std::end(ZLIB_HEADER));
  std::uint32_t crc = crc32_of(std::span(out).subspan(type_at));
  std::uint32_t adler = 1;
  // Both sums depend on order, so the pieces have to be appended in index order, one at a time.
  run_ordered(pieces, make_worker, [&](Piece piece) {
    crc = crc32_of(piece.deflated, crc);
    adler = adler32_join(adler, piece.adler, piece.length);
    out.insert(out.end(), piece.deflated.begin(), piece.deflated.end());
  });
  const std::size_t trailer_at = out.size();
  put_u32_be(out, adler);
  crc = crc32_of(std::span(out).subspan(trailer_at), crc);
  // Must come before the CRC is appended, which the length does not count; the 4 taken off is the
  // chunk type.
  set_u32_be(out.data() + length_at, static_cast<std::uint32_t>(out.size() - type_at - 4));
  put_u32_be(out, crc);

  write_png_chunk(out, "IEND", {});
  return out;
}

}  // namespace caelumix
