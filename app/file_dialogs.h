#pragma once
// The native open and save dialogs behind the desktop host, as an interface of their own so that
// the host's logic runs without a display.

#include <filesystem>
#include <optional>
#include <string>

namespace caelumix {

// What a dialog shows: its title, one filter of one extension, where it starts.
struct DialogRequest {
  std::string title;
  std::string filter_name;
  std::string extension;                // without the dot
  std::string suggested_name;           // save dialogs only
  std::filesystem::path start_folder;   // empty: wherever the dialog service chooses
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Both block until the dialog closes; none when the user cancelled.
  virtual std::optional<std::filesystem::path> choose_open_path(const DialogRequest& request) = 0;
  // The dialog asks before an existing file is replaced.
  virtual std::optional<std::filesystem::path> choose_save_path(const DialogRequest& request) = 0;
};

}  // namespace caelumix
