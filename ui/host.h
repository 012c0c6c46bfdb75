#pragma once
// Everything the editor needs from the desktop: the open dialog, the files it loaded, the save
// dialog with its write, and whole-file reads. The editor never touches files itself.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace caelumix {

// A file loaded from disk and waiting for the editor.
struct LoadedFile {
  std::string name;  // the path's final component, for messages
  std::vector<std::uint8_t> bytes;
};

// What a save dialog ended with, unless the user cancelled it.
struct SaveOutcome {
  bool saved = false;
  std::string text;  // the chosen path when saved, else the error
};

// A whole file's bytes, or the operating system's error text.
struct FileRead {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;
};

class Host {
 public:
  virtual ~Host() = default;
  // Shows the open dialog; a chosen file is queued for take_loaded_preset.
  virtual void open_preset() = 0;
  // The oldest queued file, or none.
  virtual std::optional<LoadedFile> take_loaded_preset() = 0;
  // Shows the save dialog titled "Save {what}" with one filter and writes the bytes to the
  // chosen path. None when the user cancelled.
  virtual std::optional<SaveOutcome> save_file(const std::string& file_name, const std::string& what,
                                               const std::string& extension,
                                               std::span<const std::uint8_t> bytes) = 0;
  virtual FileRead read_file(const std::filesystem::path& path) = 0;
};

}  // namespace caelumix
