#pragma once
// A Host for editor tests: queued files and save answers come from the test, and every call
// is recorded.

#include "ui/host.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace caelumix::test {

class RecordingHost : public Host {
 public:
  struct SaveCall {
    std::string file_name, what, extension;
    std::vector<std::uint8_t> bytes;
  };

  void open_preset() override {
    ++open_dialogs;
    calls.push_back("open");
  }
  std::optional<LoadedFile> take_loaded_preset() override {
    if (loaded.empty()) return std::nullopt;
    LoadedFile file = std::move(loaded.front());
    loaded.pop_front();
    return file;
  }
  std::optional<SaveOutcome> save_file(const std::string& file_name, const std::string& what,
                                       const std::string& extension,
                                       std::span<const std::uint8_t> bytes) override {
    saves.push_back({file_name, what, extension, {bytes.begin(), bytes.end()}});
    calls.push_back("save " + file_name);
    return save_answer;
  }
  FileRead read_file(const std::filesystem::path& path) override {
    reads.push_back(path);
    if (const auto refused = refusals.find(path.string()); refused != refusals.end()) {
      return {std::nullopt, {refused->second, ""}};
    }
    const auto it = files.find(path.string());
    if (it == files.end()) return {std::nullopt, {Refusal::none, "No such file or directory"}};
    return {it->second, {}};
  }

  // Set by the test.
  std::deque<LoadedFile> loaded;
  std::optional<SaveOutcome> save_answer;  // none: the user cancels
  std::map<std::string, std::vector<std::uint8_t>> files;  // what read_file finds
  std::map<std::string, Refusal> refusals;                   // what read_file refuses
  // Recorded.
  int open_dialogs = 0;
  std::vector<SaveCall> saves;
  std::vector<std::filesystem::path> reads;
  std::vector<std::string> calls;  // "open" and "save {name}", in order
};

}  // namespace caelumix::test
