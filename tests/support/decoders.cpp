/*
 * Reads exported images back with libpng, OpenEXR and stb_image, so that tests can compare written
 * files with a separate reader's view of them. Each decoder takes the file's bytes from memory and
 * reports failure through the result's error text instead of throwing. The rest handles scratch
 * files and shell commands: temporary paths all lie under one folder per process, made on first
 * use and removed at normal exit.
 */
#include "tests/support/decoders.h"

#include <png.h>
#include <stb_image.h>
#include <unistd.h>

#ifdef CAELUMIX_HAVE_OPENEXR
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace caelumix::test {

float reference_f32_from_half(std::uint16_t half) {
  const bool negative = (half >> 15) != 0;
  const int exponent = (half >> 10) & 0x1F;
  const int mantissa = half & 0x3FF;
  float value;
  if (exponent == 0) {
    // Exponent 0 covers zero and the subnormals, which have no implicit leading bit: 0x0001 is
    // 2^-24.
    value = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    value = mantissa != 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
  } else {
    // 1024 is the implicit leading bit, and 25 is the bias 15 plus the 10 mantissa bits. 0x3C00
    // has exponent 15, so it is 1024 * 2^-10 = 1.
    value = std::ldexp(static_cast<float>(1024 + mantissa), exponent - 25);
  }
  // Negating last keeps the sign of zero, so 0x8000 gives -0.
  return negative ? -value : value;
}

DecodedPng decode_png(std::span<const std::uint8_t> file) {
  DecodedPng result;
  png_image image{};
  // libpng checks this field and refuses the image if it is not set before the read begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    result.error = image.message;
    return result;
  }
  // After the first call, format describes the file itself. Writing it back asks libpng to
  // convert, so grey and palette files also arrive as 8-bit RGB or RGBA.
  result.channels = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
  image.format = result.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  result.width = image.width;
  result.height = image.height;
  // PNG_IMAGE_SIZE depends on format, so the buffer can be sized only after format is chosen.
  result.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
    result.error = image.message;
    result.pixels.clear();
  }
  png_image_free(&image);
  return result;
}

#ifdef CAELUMIX_HAVE_OPENEXR
namespace {

// The OpenEXR library reading from memory.
class MemoryStream : public Imf::IStream {
 public:
  explicit MemoryStream(std::span<const std::uint8_t> bytes) : Imf::IStream("memory"), bytes_(bytes) {}
  bool read(char c[], int n) override {
    // A short read must throw, as OpenEXR expects, and the check comes before any byte is copied.
    if (position_ + static_cast<std::uint64_t>(n) > bytes_.size()) throw std::runtime_error("past the end");
    std::copy_n(bytes_.data() + position_, n, reinterpret_cast<std::uint8_t*>(c));
    position_ += static_cast<std::uint64_t>(n);
    // The result says whether bytes remain, so a read that ends exactly at the last byte succeeds
    // and still returns false.
    return position_ < bytes_.size();
  }
  std::uint64_t tellg() override { return position_; }
  void seekg(std::uint64_t position) override { position_ = position; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace

DecodedExr decode_exr(std::span<const std::uint8_t> file) {
  DecodedExr result;
  try {
    MemoryStream stream(file);
    Imf::InputFile input(stream);
    const auto window = input.header().dataWindow();
    // The data window's bounds are inclusive: 0 to 5 is 6 pixels.
    result.width = static_cast<std::uint32_t>(window.max.x - window.min.x + 1);
    result.height = static_cast<std::uint32_t>(window.max.y - window.min.y + 1);
    result.halves.resize(std::size_t{result.width} * result.height * 3);
    Imf::FrameBuffer frame;
    const char* names[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
      // OpenEXR would fill an absent channel with a default value, so without this check it would
      // pass for a black one.
      if (!input.header().channels().findChannel(names[c])) throw std::runtime_error("no channel " + std::string(names[c]));
      // The channels are interleaved: R, G and B start 2 bytes apart and each steps 6 bytes per
      // pixel. OpenEXR adds the window's own coordinates to this base, so the layout fits a window
      // that starts at (0, 0).
      frame.insert(names[c], Imf::Slice(Imf::HALF, reinterpret_cast<char*>(result.halves.data() + c),
                                        3 * sizeof(std::uint16_t), std::size_t{result.width} * 3 * sizeof(std::uint16_t)));
    }
    input.setFrameBuffer(frame);
    input.readPixels(window.min.y, window.max.y);
  } catch (const std::exception& e) {
    // Drops the size and any half-read pixels, so a failed result carries only its error.
    result = {};
    result.error = e.what();
  }
  return result;
}
#else
DecodedExr decode_exr(std::span<const std::uint8_t>) {
  DecodedExr result;
  result.error = "the OpenEXR library is not built in";
  return result;
}
#endif

DecodedHdr decode_hdr(std::span<const std::uint8_t> file) {
  DecodedHdr result;
  int width = 0, height = 0, channels = 0;
  // The final 3 asks for three channels whatever the file holds; channels receives the file's own
  // count.
  float* decoded = stbi_loadf_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 3);
  if (!decoded) {
    result.error = stbi_failure_reason();
    return result;
  }
  result.width = static_cast<std::uint32_t>(width);
  result.height = static_cast<std::uint32_t>(height);
  result.rgb.assign(decoded, decoded + std::size_t{result.width} * result.height * 3);
  stbi_image_free(decoded);
  return result;
}

namespace {

// This program's own folder of temporary files, removed when the program ends.
struct TempFolder {
  // The process id keeps test programs that run at the same time out of each other's files.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("caelumix-test-" + std::to_string(::getpid()));
  TempFolder() { std::filesystem::create_directories(path); }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument, so it does not throw
    // out of the destructor.
    std::filesystem::remove_all(path, ignored);
  }
};

const TempFolder& program_folder() {
  // Built on the first call and destroyed at exit, so a program that never asks for a temporary
  // path creates no folder.
  static const TempFolder folder;
  return folder;
}

}  // namespace

std::filesystem::path write_temp_file(const std::string& name, std::span<const std::uint8_t> bytes) {
  const auto path = program_folder().path / name;
  write_file_bytes(path, bytes);
  return path;
}

void write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // can be read straight after.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path make_temp_folder(const std::string& name) {
  const auto path = program_folder().path / name;
  // Clearing first means a name used twice still yields an empty folder. Removing a path that does
  // not exist is not an error.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

bool tool_installed(const std::string& name) {
  return run_command("command -v " + name + " >/dev/null 2>&1") == 0;
}

int run_command(const std::string& command_line) {
  const int status = std::system(command_line.c_str());
  // std::system returns a wait status, not the exit code: a command that exits with 3 gives 3
  // here, and one ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace caelumix::test
