#pragma once
// The editor's Host on the desktop: native dialogs, the operating system's files, a queue of
// loaded files for the editor to take, and the folder of the last file read or written, where
// every dialog starts.

#include "app/file_dialogs.h"
#include "ui/host.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace caelumix {

class DesktopHost : public Host {
 public:
  explicit DesktopHost(std::unique_ptr<FileDialogs> dialogs);

  void open_preset() override;
  std::optional<LoadedFile> take_loaded_preset() override;
  std::optional<SaveOutcome> save_file(const std::string& file_name, const std::string& what,
                                       const std::string& extension,
                                       std::span<const std::uint8_t> bytes) override;
  FileRead read_file(const std::filesystem::path& path) override;

  // Reads the whole file (as read_file does) and queues it; also for the file named on the
  // command line. Returns why it was not read; then nothing changes.
  std::optional<ReadError> load_path(const std::filesystem::path& path);

  // The folder of the last file loaded or saved; none before the first.
  const std::optional<std::filesystem::path>& last_dir() const { return last_dir_; }

 private:
  // Where a dialog starts: last_dir, or empty for the dialog service's own choice.
  std::filesystem::path start_folder() const;

  std::unique_ptr<FileDialogs> dialogs_;
  std::deque<LoadedFile> queue_;
  std::optional<std::filesystem::path> last_dir_;
};

// The one standard-error line for a file that could not be loaded: "{path}: {error}", or the
// refusal's sentence naming the path.
void report_unreadable(const std::filesystem::path& path, const ReadError& error);

}  // namespace caelumix
