#pragma once
// Everything the editor needs from the desktop: the open dialog, the files it loaded, the save
// dialog with its write, and whole-file reads. The editor never touches files itself.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace caelumix {

// The most a preset file may hold. A preset of 32 layers takes a few kilobytes, so no real one
// comes near; the bound keeps an endless or huge file out of memory.
inline constexpr std::size_t PRESET_FILE_LIMIT = std::size_t(16) << 20;

// Files the host will not read as presets, whatever the operating system allows.
enum class Refusal {
  none,
  not_regular,  // a pipe, a device, a socket: its open or read may wait for ever, or never end
  too_large,    // more than PRESET_FILE_LIMIT bytes
};

// The one sentence for a refused file, which `file` names (a file name, or a path):
// "sky.cmxp is not a regular file."
std::string refusal_text(Refusal refusal, const std::string& file);

// Why a file was not read: the host's refusal, or else the operating system's error.
struct ReadError {
  Refusal refusal = Refusal::none;
  std::string os_text;  // "Permission denied"; empty for a refusal
  bool operator==(const ReadError&) const = default;
};

// A file loaded from disk and waiting for the editor, or one chosen in the open dialog and
// refused, whose sentence the editor shows.
struct LoadedFile {
  std::string name;  // the path's final component, for messages
  std::vector<std::uint8_t> bytes;
  Refusal refusal = Refusal::none;  // set: no bytes were read
};

// What a save dialog ended with, unless the user cancelled it.
struct SaveOutcome {
  bool saved = false;
  std::string text;  // the chosen path when saved, else the error
};

// A whole file's bytes, or why not.
struct FileRead {
  std::optional<std::vector<std::uint8_t>> bytes;
  ReadError error;
};

class Host {
 public:
  virtual ~Host() = default;
  // Shows the open dialog; a chosen file is queued for take_loaded_preset, and so is a refused
  // one (with its refusal).
  virtual void open_preset() = 0;
  // The oldest queued file, or none.
  virtual std::optional<LoadedFile> take_loaded_preset() = 0;
  // Shows the save dialog titled "Save {what}" with one filter and writes the bytes to the
  // chosen path. None when the user cancelled.
  virtual std::optional<SaveOutcome> save_file(const std::string& file_name, const std::string& what,
                                               const std::string& extension,
                                               std::span<const std::uint8_t> bytes) = 0;
  // At most PRESET_FILE_LIMIT bytes of a regular file; anything else is refused.
  virtual FileRead read_file(const std::filesystem::path& path) = 0;
};

}  // namespace caelumix
