#include "tests/support/decoders.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace caelumix::test {

DecodedPng decode_png(std::span<const std::uint8_t> file) {
  DecodedPng result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    result.error = image.message;
    return result;
  }
  result.channels = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
  image.format = result.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  result.width = image.width;
  result.height = image.height;
  result.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
    result.error = image.message;
    result.pixels.clear();
  }
  png_image_free(&image);
  return result;
}

namespace {

// This program's own folder of temporary files, removed when the program ends.
struct TempFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("caelumix-test-" + std::to_string(::getpid()));
  TempFolder() { std::filesystem::create_directories(path); }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const TempFolder& program_folder() {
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
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path make_temp_folder(const std::string& name) {
  const auto path = program_folder().path / name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

bool tool_installed(const std::string& name) {
  return run_command("command -v " + name + " >/dev/null 2>&1") == 0;
}

int run_command(const std::string& command_line) {
  const int status = std::system(command_line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace caelumix::test
