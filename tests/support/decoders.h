#pragma once
// Independent readers of our exported files, and the command-line checkers around them.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace caelumix::test {

// A PNG as libpng decodes it (8-bit RGB or RGBA as stored); error is empty on success.
struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> pixels;
  std::string error;
};
DecodedPng decode_png(std::span<const std::uint8_t> file);

// An OpenEXR file's R, G, B halves as the OpenEXR library reads them, interleaved; error is
// empty on success (and says so when the library is not built in).
struct DecodedExr {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint16_t> halves;
  std::string error;
};
DecodedExr decode_exr(std::span<const std::uint8_t> file);

// A Radiance HDR file as stb_image reads it: RGB floats.
struct DecodedHdr {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> rgb;
  std::string error;
};
DecodedHdr decode_hdr(std::span<const std::uint8_t> file);

// A binary16 value by its definition, in ldexp arithmetic rather than bits: (-1)^sign x
// mantissa x 2^-24 below the normals, (-1)^sign x (1024 + mantissa) x 2^(exponent - 25) above,
// infinity or a NaN at the top exponent.
float reference_f32_from_half(std::uint16_t half);

// Writes bytes into a file of that name in a fresh temporary folder of this test program.
std::filesystem::path write_temp_file(const std::string& name, std::span<const std::uint8_t> bytes);

// Makes `bytes` the whole content of the file at `path`.
void write_file_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// A file's whole content; empty when it cannot be read.
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);

// A fresh, empty folder of that name in the same temporary folder (emptied if it was there).
std::filesystem::path make_temp_folder(const std::string& name);

// Whether a program of that name is on PATH.
bool tool_installed(const std::string& name);

// Runs a shell command line; its exit status (output goes to the test's log).
int run_command(const std::string& command_line);

}  // namespace caelumix::test
