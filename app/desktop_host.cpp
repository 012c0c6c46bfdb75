/*
 * Carries preset files from disk to the editor and saved bytes back to disk. open_preset hands the
 * chosen path to load_path, which appends the content to a queue that take_loaded_preset empties
 * in order of arrival. Loads and saves share last_dir_, which changes only on success, so a
 * cancelled dialog or a failed file leaves the next starting folder alone.
 */
#include "app/desktop_host.h"

#include "app/file_io.h"
#include "app/path_text.h"

#include <cstdio>

namespace caelumix {

DesktopHost::DesktopHost(std::unique_ptr<FileDialogs> dialogs) : dialogs_(std::move(dialogs)) {}

std::filesystem::path DesktopHost::start_folder() const {
  return last_dir_ ? *last_dir_ : std::filesystem::path();
}

void DesktopHost::open_preset() {
  const auto chosen = dialogs_->choose_open_path({
      .title = "Open a Caelumix preset",
      .filter_name = "Caelumix preset",
      .extension = "cmxp",
      .suggested_name = "",
      .start_folder = start_folder(),
  });
  if (!chosen) return;
  const auto error = load_path(*chosen);
  if (!error) return;
  // A refusal is the user's to see in the window; the operating system's errors go to
  // standard error.
  if (error->refusal != Refusal::none) {
    // The entry has no bytes, but an empty file gives none either, so only the refusal tells the
    // two apart.
    queue_.push_back({file_name_text(*chosen), {}, error->refusal});
  } else {
    report_unreadable(*chosen, *error);
  }
}

std::optional<LoadedFile> DesktopHost::take_loaded_preset() {
  if (queue_.empty()) return std::nullopt;
  LoadedFile file = std::move(queue_.front());
  queue_.pop_front();
  return file;
}

std::optional<SaveOutcome> DesktopHost::save_file(const std::string& file_name,
                                                  const std::string& what,
                                                  const std::string& extension,
                                                  std::span<const std::uint8_t> bytes) {
  const auto chosen = dialogs_->choose_save_path({
      .title = "Save " + what,
      .filter_name = what,
      .extension = extension,
      .suggested_name = file_name,
      .start_folder = start_folder(),
  });
  if (!chosen) return std::nullopt;
  // The three results differ: none for a cancelled dialog, false with the error text, true with
  // the written path.
  if (auto error = write_whole_file(*chosen, bytes)) return SaveOutcome{false, *error};
  last_dir_ = chosen->parent_path();
  return SaveOutcome{true, path_text(*chosen)};
}

FileRead DesktopHost::read_file(const std::filesystem::path& path) {
  return read_whole_file(path, PRESET_FILE_LIMIT);
}

std::optional<ReadError> DesktopHost::load_path(const std::filesystem::path& path) {
  FileRead read = read_whole_file(path, PRESET_FILE_LIMIT);
  // Tests for the presence of bytes, not their number: an empty file is a successful read and is
  // queued.
  if (!read.bytes) return read.error;
  // A bare name such as sky.cmxp has an empty parent, which start_folder passes on as no
  // preference.
  last_dir_ = path.parent_path();
  queue_.push_back({file_name_text(path), std::move(*read.bytes)});
  return std::nullopt;
}

void report_unreadable(const std::filesystem::path& path, const ReadError& error) {
  const std::string line = error.refusal != Refusal::none ? refusal_text(error.refusal, path_text(path))
                                                          : path_text(path) + ": " + error.os_text;
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace caelumix
