// The desktop host without a display: its queue, its remembered folder, what it asks the dialogs
// (stubbed here) and its files: whole reads, and saves that replace a file only once the new
// content is safely written.
#include "app/desktop_host.h"
#include "app/file_io.h"
#include "app/gtk_dialogs.h"
#include "tests/support/decoders.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/in_child.h"
#include "ui/editor_state.h"
#include "ui/files.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace caelumix {

void PrintTo(const ReadError& error, std::ostream* out) {
  *out << "refusal " << int(error.refusal) << " \"" << error.os_text << "\"";
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

bool running_as_root() { return ::geteuid() == 0; }

constexpr std::size_t MiB = 1024 * 1024;

// A pipe in the file system, with nobody at either end.
fs::path make_pipe(const fs::path& path) {
  EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
  return path;
}

// A sparse file of `size` bytes: cheap on disk whatever its size.
fs::path make_sparse(const fs::path& path, std::uintmax_t size) {
  test::write_file_bytes(path, {});
  fs::resize_file(path, size);
  return path;
}

// Runs `call` on a thread and gives it `limit`. If it is still waiting then (for the other end
// of a pipe), `unstick` (given the future) comes to that end so that it returns, and the test
// fails; it never hangs.
template <typename Call, typename Unstick>
auto returns_within(std::chrono::seconds limit, Call call, Unstick unstick) {
  auto result = std::async(std::launch::async, call);
  if (result.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "still waiting after " << limit.count() << " s";
    unstick(result);
  }
  return result.get();
}

// Unsticks an open for reading that waits for a writer: a writer comes and goes.
auto writer_comes(const fs::path& pipe) {
  return [pipe](auto&) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  };
}

// Unsticks a writer that waits for a reader, or for room: a reader takes everything until the
// writer is done.
auto reader_drains(const fs::path& pipe) {
  return [pipe](auto& result) {
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    char buffer[1 << 16];
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
      }
    }
    if (fd >= 0) ::close(fd);
  };
}

// The most memory this process has held so far, in bytes.
std::size_t peak_memory() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return std::size_t(usage.ru_maxrss) * 1024;
}

// In a child process: its address space may grow by 1 GiB at most, so that a read with no
// bound fails there instead of filling the machine.
void cap_memory_growth() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t cap = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
  rlimit limit{cap, cap};
  ::setrlimit(RLIMIT_AS, &limit);
}

// Answers each dialog with the next prepared answer (none: cancelled) and keeps every request.
class StubDialogs : public FileDialogs {
 public:
  struct Asked {
    bool save = false;
    DialogRequest request;
  };
  std::deque<std::optional<fs::path>> answers;
  std::vector<Asked> asked;

  std::optional<fs::path> choose_open_path(const DialogRequest& request) override {
    return answer(false, request);
  }
  std::optional<fs::path> choose_save_path(const DialogRequest& request) override {
    return answer(true, request);
  }

 private:
  std::optional<fs::path> answer(bool save, const DialogRequest& request) {
    asked.push_back({save, request});
    if (answers.empty()) return std::nullopt;
    auto next = answers.front();
    answers.pop_front();
    return next;
  }
};

class HostTest : public testing::Test {
 protected:
  HostTest() {
    auto stub = std::make_unique<StubDialogs>();
    dialogs = stub.get();
    host = std::make_unique<DesktopHost>(std::move(stub));
  }

  fs::path folder(const std::string& name) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return test::make_temp_folder(std::string(test->name()) + "-" + name);
  }

  StubDialogs* dialogs = nullptr;
  std::unique_ptr<DesktopHost> host;
};

TEST_F(HostTest, LoadedFilesComeOutOldestFirstWithTheirNamesAndBytes) {
  EXPECT_FALSE(host->take_loaded_preset());
  const auto dir = folder("presets");
  const Bytes first = bytes_of("cmxp 1\nname First\n");
  const Bytes second = {0x89, 'P', 'N', 'G', 0x00, 0xFF, 0x00};  // not text: queued all the same
  test::write_file_bytes(dir / "first.cmxp", first);
  test::write_file_bytes(dir / "second.png", second);
  ASSERT_EQ(host->load_path(dir / "first.cmxp"), std::nullopt);
  ASSERT_EQ(host->load_path(dir / "second.png"), std::nullopt);

  auto a = host->take_loaded_preset();
  auto b = host->take_loaded_preset();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name, "first.cmxp");
  EXPECT_EQ(a->bytes, first);
  EXPECT_EQ(b->name, "second.png");
  EXPECT_EQ(b->bytes, second);
  EXPECT_FALSE(host->take_loaded_preset());
  EXPECT_EQ(host->last_dir(), dir);
}

TEST_F(HostTest, AFileThatCannotBeReadChangesNothing) {
  const auto dir = folder("files");
  test::write_file_bytes(dir / "good.cmxp", bytes_of("cmxp 1\n"));
  test::write_file_bytes(dir / "plain", bytes_of("x"));
  fs::create_directory(dir / "sub");
  ASSERT_EQ(host->load_path(dir / "good.cmxp"), std::nullopt);

  struct Case {
    fs::path path;
    std::string error;
  };
  std::vector<Case> cases = {
      {dir / "missing.cmxp", "No such file or directory"},
      {dir / "sub", "Is a directory"},
      {dir / "plain" / "sky.cmxp", "Not a directory"},
      {dir / "gone" / "sky.cmxp", "No such file or directory"},
  };
  if (!running_as_root()) {
    test::write_file_bytes(dir / "locked.cmxp", bytes_of("cmxp 1\n"));
    fs::permissions(dir / "locked.cmxp", fs::perms::none);
    cases.push_back({dir / "locked.cmxp", "Permission denied"});
  }
  for (const Case& c : cases) {
    const ReadError error{Refusal::none, c.error};
    EXPECT_EQ(host->load_path(c.path), error) << c.path;
    EXPECT_EQ(host->read_file(c.path).error, error) << c.path;
    EXPECT_FALSE(host->read_file(c.path).bytes) << c.path;
    EXPECT_EQ(host->last_dir(), dir) << c.path;
  }
  ASSERT_TRUE(host->take_loaded_preset());
  EXPECT_FALSE(host->take_loaded_preset());
}

TEST_F(HostTest, WhatIsNotARegularFileIsRefusedAtOnceAndChangesNothing) {
  const auto dir = folder("special");
  test::write_file_bytes(dir / "good.cmxp", bytes_of("cmxp 1\n"));
  ASSERT_EQ(host->load_path(dir / "good.cmxp"), std::nullopt);
  ASSERT_TRUE(host->take_loaded_preset());
  const fs::path pipe = make_pipe(dir / "p.cmxp");
  const ReadError refused{Refusal::not_regular, ""};

  // /dev/null reads as an empty file and /dev/zero never ends: both are refused all the same.
  for (const fs::path& path : {pipe, fs::path("/dev/null"), fs::path("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(returns_within(std::chrono::seconds(1), [&] { return host->load_path(path); }, writer_comes(pipe)),
              refused);
    const FileRead read =
        returns_within(std::chrono::seconds(1), [&] { return host->read_file(path); }, writer_comes(pipe));
    EXPECT_EQ(read.error, refused);
    EXPECT_FALSE(read.bytes);
    EXPECT_FALSE(host->take_loaded_preset());
    EXPECT_EQ(host->last_dir(), dir);
  }

  // Chosen in the open dialog: queued as refused, under its name, for the editor to say so;
  // nothing on standard error, and the folder stays.
  dialogs->answers.push_back(pipe);
  testing::internal::CaptureStderr();
  returns_within(std::chrono::seconds(1), [&] { return (host->open_preset(), 0); }, writer_comes(pipe));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const auto loaded = host->take_loaded_preset();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->name, "p.cmxp");
  EXPECT_EQ(loaded->refusal, Refusal::not_regular);
  EXPECT_TRUE(loaded->bytes.empty());
  EXPECT_FALSE(host->take_loaded_preset());
  EXPECT_EQ(host->last_dir(), dir);
  EXPECT_TRUE(fs::is_fifo(pipe));

  // The command line's line names the path.
  testing::internal::CaptureStderr();
  report_unreadable(pipe, refused);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), pipe.string() + " is not a regular file.\n");
}

TEST_F(HostTest, AFileOfMoreThan16MiBIsRefusedAfterReadingOneByteMore) {
  const auto dir = folder("sizes");
  struct Case {
    std::string file;
    std::uintmax_t size;
    bool read;
  };
  const Case cases[] = {
      {"at-the-bound.cmxp", 16 * MiB, true},
      {"one-byte-more.cmxp", 16 * MiB + 1, false},
      {"huge.cmxp", std::uintmax_t(64) << 30, false},  // 64 GiB: read whole, it would fill the machine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = make_sparse(dir / c.file, c.size);
    // In a child: its memory is measured, and capped in case the whole file were read.
    const test::ChildRun run = test::in_child([&] {
      cap_memory_growth();
      const std::size_t before = peak_memory();
      const FileRead read = host->read_file(path);
      const std::size_t grown = peak_memory() - before;
      std::string what = "not read: " + read.error.os_text;
      if (read.bytes) what = std::to_string(read.bytes->size()) + " bytes";
      if (read.error.refusal == Refusal::too_large) what = "too large";
      return what + ", grown " + (grown < 40 * MiB ? "little" : "much");
    });
    ASSERT_TRUE(run.finished) << run.how;
    const std::string expected = (c.read ? std::to_string(c.size) + " bytes" : "too large") + ", grown little";
    EXPECT_EQ(run.said, expected);
  }

  // /dev/zero: refused before a byte of it is read.
  const test::ChildRun zero = test::in_child([&] {
    cap_memory_growth();
    const std::size_t before = peak_memory();
    const FileRead read = host->read_file("/dev/zero");
    const bool little = peak_memory() - before < 4 * MiB;
    return std::string(read.bytes ? "read" : "not read") + (little ? ", grown little" : ", grown much");
  });
  ASSERT_TRUE(zero.finished) << zero.how;
  EXPECT_EQ(zero.said, "not read, grown little");

  // Loaded, chosen in the dialog or named on the command line.
  const fs::path big = dir / "one-byte-more.cmxp";
  EXPECT_EQ(host->load_path(big), (ReadError{Refusal::too_large, ""}));
  EXPECT_FALSE(host->take_loaded_preset());
  dialogs->answers.push_back(big);
  host->open_preset();
  const auto loaded = host->take_loaded_preset();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->name, "one-byte-more.cmxp");
  EXPECT_EQ(loaded->refusal, Refusal::too_large);
  EXPECT_TRUE(loaded->bytes.empty());
  EXPECT_FALSE(host->last_dir());
  testing::internal::CaptureStderr();
  report_unreadable(big, {Refusal::too_large, ""});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            big.string() + " is larger than 16 MiB: not a Caelumix preset.\n");
}

TEST_F(HostTest, NamesAreTheFinalComponentWithBytesThatAreNotUtf8Replaced) {
  // Expected forms from Unicode's practice of one U+FFFD per maximal ill-formed subpart.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string file;
    std::string name;
  };
  const Case cases[] = {
      {"sky.cmxp", "sky.cmxp"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x80\xA6.cmxp", "\xC3\xA9t\xC3\xA9 \xE2\x80\xA6.cmxp"},  // été …
      {"sky\xFF.cmxp", "sky" + fffd + ".cmxp"},
      {"latin-\xE9t\xE9.cmxp", "latin-" + fffd + "t" + fffd + ".cmxp"},
      {"cut-\xE2\x80.cmxp", "cut-" + fffd + ".cmxp"},           // a three-byte form cut short
      {"over-\xC0\xAF.cmxp", "over-" + fffd + fffd + ".cmxp"},  // overlong '/'
      {"sur-\xED\xA0\x80.cmxp", "sur-" + fffd + fffd + fffd + ".cmxp"},  // a surrogate
      {"big-\xF4\x90\x80\x80.cmxp", "big-" + fffd + fffd + fffd + fffd + ".cmxp"},
      {"four-\xF0\x9F\x8C\x85.cmxp", "four-\xF0\x9F\x8C\x85.cmxp"},  // a sunrise, valid
  };
  const auto dir = folder("names");
  for (const Case& c : cases) {
    test::write_file_bytes(dir / c.file, bytes_of("cmxp 1\n"));
    ASSERT_EQ(host->load_path(dir / c.file), std::nullopt);
    auto loaded = host->take_loaded_preset();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, c.name);
  }

  // The error line names the path in the same displayable form.
  dialogs->answers.push_back(dir / "gone\xFF.cmxp");
  testing::internal::CaptureStderr();
  host->open_preset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            (dir / "gone").string() + fffd + ".cmxp: No such file or directory\n");
}

TEST_F(HostTest, OpenDialogAsksForAPresetAndStartsInTheLastFolder) {
  const auto dir = folder("open");
  test::write_file_bytes(dir / "sky.cmxp", bytes_of("cmxp 1\nname Sky\n"));

  // Nothing remembered yet: the dialog service chooses; a cancel queues nothing.
  testing::internal::CaptureStderr();
  host->open_preset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(host->take_loaded_preset());
  EXPECT_FALSE(host->last_dir());

  dialogs->answers.push_back(dir / "sky.cmxp");
  host->open_preset();
  auto loaded = host->take_loaded_preset();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->name, "sky.cmxp");
  EXPECT_EQ(loaded->bytes, bytes_of("cmxp 1\nname Sky\n"));

  // An unreadable choice: one line on standard error, and the queue and folder as they were.
  test::write_file_bytes(dir / "other.cmxp", bytes_of("x"));
  ASSERT_EQ(host->load_path(dir / "other.cmxp"), std::nullopt);
  const auto elsewhere = folder("elsewhere");
  dialogs->answers.push_back(elsewhere / "missing.cmxp");
  testing::internal::CaptureStderr();
  host->open_preset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            (elsewhere / "missing.cmxp").string() + ": No such file or directory\n");
  EXPECT_EQ(host->last_dir(), dir);
  ASSERT_TRUE(host->take_loaded_preset());
  EXPECT_FALSE(host->take_loaded_preset());

  host->open_preset();
  ASSERT_EQ(dialogs->asked.size(), 4u);
  const fs::path starts[] = {"", "", dir, dir};
  for (size_t i = 0; i < dialogs->asked.size(); ++i) {
    const auto& [save, request] = dialogs->asked[i];
    EXPECT_FALSE(save);
    EXPECT_EQ(request.title, "Open a Caelumix preset");
    EXPECT_EQ(request.filter_name, "Caelumix preset");
    EXPECT_EQ(request.extension, "cmxp");
    EXPECT_EQ(request.start_folder, starts[i]) << "dialog " << i;
  }
}

TEST_F(HostTest, ABareFileNameRemembersAnEmptyFolderAndDialogsStartAtTheirDefault) {
  const auto dir = folder("here");
  test::write_file_bytes(dir / "sky.cmxp", bytes_of("cmxp 1\n"));
  const auto before = fs::current_path();
  fs::current_path(dir);
  const auto loaded = host->load_path("sky.cmxp");
  const auto saved = (dialogs->answers.push_back(fs::path("copy.cmxp")),
                      host->save_file("sky.cmxp", "Caelumix preset", "cmxp", bytes_of("new")));
  fs::current_path(before);

  EXPECT_EQ(loaded, std::nullopt);
  EXPECT_EQ(host->last_dir(), fs::path());
  ASSERT_TRUE(saved && saved->saved) << (saved ? saved->text : "cancelled");
  EXPECT_EQ(saved->text, "copy.cmxp");
  EXPECT_EQ(test::read_file_bytes(dir / "copy.cmxp"), bytes_of("new"));
  host->open_preset();
  ASSERT_EQ(dialogs->asked.size(), 2u);
  EXPECT_EQ(dialogs->asked[0].request.start_folder, fs::path());
  EXPECT_EQ(dialogs->asked[1].request.start_folder, fs::path());
}

TEST_F(HostTest, SaveDialogAsksForTheKindAndRemembersTheFolderOfASuccessfulSave) {
  const auto first = folder("first");
  const auto second = folder("second");
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0x00};
  test::write_file_bytes(first / "seed.cmxp", bytes_of("cmxp 1\n"));
  ASSERT_EQ(host->load_path(first / "seed.cmxp"), std::nullopt);

  // Cancelled: nothing written, nothing remembered.
  EXPECT_EQ(host->save_file("archipelago.png", "PNG image", "png", png), std::nullopt);
  EXPECT_EQ(host->last_dir(), first);
  EXPECT_EQ(names_in(first), std::set<std::string>{"seed.cmxp"});

  // Saved elsewhere: the chosen path comes back whole and the next dialog starts there.
  dialogs->answers.push_back(second / "mine.png");
  auto saved = host->save_file("archipelago.png", "PNG image", "png", png);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->saved);
  EXPECT_EQ(saved->text, (second / "mine.png").string());
  EXPECT_EQ(test::read_file_bytes(second / "mine.png"), png);
  EXPECT_EQ(host->last_dir(), second);

  // A failed save keeps the folder of the last good one.
  dialogs->answers.push_back(first / "no-such-folder" / "sky.exr");
  auto failed = host->save_file("archipelago.exr", "OpenEXR image", "exr", png);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->saved);
  EXPECT_EQ(failed->text, "No such file or directory");
  EXPECT_EQ(host->last_dir(), second);

  host->save_file("archipelago.hdr", "Radiance HDR image", "hdr", png);
  struct Expected {
    std::string title, filter, extension, suggested;
    fs::path start;
  };
  const Expected expected[] = {
      {"Save PNG image", "PNG image", "png", "archipelago.png", first},
      {"Save PNG image", "PNG image", "png", "archipelago.png", first},
      {"Save OpenEXR image", "OpenEXR image", "exr", "archipelago.exr", second},
      {"Save Radiance HDR image", "Radiance HDR image", "hdr", "archipelago.hdr", second},
  };
  ASSERT_EQ(dialogs->asked.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& [save, request] = dialogs->asked[i];
    EXPECT_TRUE(save);
    EXPECT_EQ(request.title, expected[i].title) << i;
    EXPECT_EQ(request.filter_name, expected[i].filter) << i;
    EXPECT_EQ(request.extension, expected[i].extension) << i;
    EXPECT_EQ(request.suggested_name, expected[i].suggested) << i;
    EXPECT_EQ(request.start_folder, expected[i].start) << i;
  }
}

TEST_F(HostTest, SavingOverAFileReplacesItsContentAndKeepsItsPermissions) {
  const auto dir = folder("replace");
  const auto target = dir / "sky.cmxp";
  test::write_file_bytes(target, Bytes(5000, 'o'));  // longer than the new content: nothing of it may remain
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Bytes content = bytes_of("cmxp 1\nname Replaced\n");

  dialogs->answers.push_back(target);
  auto saved = host->save_file("sky.cmxp", "Caelumix preset", "cmxp", content);
  ASSERT_TRUE(saved && saved->saved) << (saved ? saved->text : "cancelled");
  EXPECT_EQ(test::read_file_bytes(target), content);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"sky.cmxp"});

  // A new file gets what any new file gets: 0666 less the umask.
  const mode_t mask = ::umask(027);
  dialogs->answers.push_back(dir / "new.cmxp");
  saved = host->save_file("new.cmxp", "Caelumix preset", "cmxp", content);
  ::umask(mask);
  ASSERT_TRUE(saved && saved->saved);
  EXPECT_EQ(fs::status(dir / "new.cmxp").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Through a link: the link stays and the file it names gets the content.
  test::write_file_bytes(dir / "real.cmxp", bytes_of("old"));
  fs::create_symlink("real.cmxp", dir / "link.cmxp");
  dialogs->answers.push_back(dir / "link.cmxp");
  saved = host->save_file("link.cmxp", "Caelumix preset", "cmxp", content);
  ASSERT_TRUE(saved && saved->saved) << (saved ? saved->text : "cancelled");
  EXPECT_EQ(saved->text, (dir / "link.cmxp").string());
  EXPECT_TRUE(fs::is_symlink(dir / "link.cmxp"));
  EXPECT_EQ(test::read_file_bytes(dir / "real.cmxp"), content);
  fs::create_symlink("made.cmxp", dir / "dangling.cmxp");
  dialogs->answers.push_back(dir / "dangling.cmxp");
  saved = host->save_file("dangling.cmxp", "Caelumix preset", "cmxp", content);
  ASSERT_TRUE(saved && saved->saved) << (saved ? saved->text : "cancelled");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.cmxp"));
  EXPECT_EQ(test::read_file_bytes(dir / "made.cmxp"), content);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"sky.cmxp", "new.cmxp", "real.cmxp", "link.cmxp",
                                                  "dangling.cmxp", "made.cmxp"}));

  // A device is written into, never replaced by a file.
  if (fs::is_character_file("/dev/null")) {
    dialogs->answers.push_back("/dev/null");
    saved = host->save_file("null", "PNG image", "png", content);
    ASSERT_TRUE(saved && saved->saved) << (saved ? saved->text : "cancelled");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

TEST_F(HostTest, AFailedSaveLeavesTheOldFileAsItWasAndNoTemporaryFile) {
  const Bytes old = bytes_of("cmxp 1\nname Precious\n");
  const Bytes content(256 * 1024, 'n');
  struct Case {
    std::string label;
    std::string error;
  };
  std::vector<Case> cases = {
      {"disk full mid-write", "File too large"},
      {"target is a folder", "Is a directory"},
      {"folder missing", "No such file or directory"},
      {"loop of links", "Too many levels of symbolic links"},
  };
  if (!running_as_root()) {
    // Permissions stop only other users than root.
    cases.push_back({"read-only folder", "Permission denied: the folder is not writable"});
    cases.push_back({"read-only file", "Permission denied"});
  }
  for (const Case& c : cases) {
    const auto dir = folder(std::to_string(&c - cases.data()));
    auto target = dir / "sky.cmxp";
    test::write_file_bytes(target, old);
    if (c.label == "target is a folder") {
      target = dir / "folder.cmxp";
      fs::create_directory(target);
      test::write_file_bytes(target / "inside", old);
    }
    if (c.label == "folder missing") target = dir / "missing" / "sky.cmxp";
    if (c.label == "loop of links") {
      target = dir / "loop.cmxp";
      fs::create_symlink("loop.cmxp", target);
    }
    if (c.label == "read-only file") fs::permissions(target, fs::perms::owner_read);
    if (c.label == "read-only folder") {
      fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const auto before = names_in(dir);

    dialogs->answers.push_back(target);
    std::optional<SaveOutcome> outcome;
    if (c.label == "disk full mid-write") {
      test::FileSizeLimit limit(64 * 1024);
      outcome = host->save_file("sky.cmxp", "Caelumix preset", "cmxp", content);
    } else {
      outcome = host->save_file("sky.cmxp", "Caelumix preset", "cmxp", content);
    }
    fs::permissions(dir, fs::perms::owner_all);

    ASSERT_TRUE(outcome) << c.label;
    EXPECT_FALSE(outcome->saved) << c.label;
    EXPECT_EQ(outcome->text, c.error) << c.label;
    EXPECT_EQ(test::read_file_bytes(dir / "sky.cmxp"), old) << c.label;
    EXPECT_EQ(names_in(dir), before) << c.label;
    if (c.label == "target is a folder") {
      EXPECT_EQ(test::read_file_bytes(target / "inside"), old);
    }
    EXPECT_FALSE(host->last_dir()) << c.label;
  }
}

TEST_F(HostTest, SavingOntoAPipeNeverWaitsForAReader) {
  const auto dir = folder("pipes");
  const fs::path pipe = make_pipe(dir / "out.cmxp");
  Bytes content(1 * MiB);  // far more than a pipe holds
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = std::uint8_t(i * 7 + i / 4093);
  const auto save = [&] { return host->save_file("out.cmxp", "Caelumix preset", "cmxp", content); };

  // Nobody reads: it fails at once.
  dialogs->answers.push_back(pipe);
  auto outcome = returns_within(std::chrono::seconds(1), save, reader_drains(pipe));
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->saved);
  EXPECT_EQ(outcome->text, "Nothing is reading from the pipe");

  // A reader that is there but takes nothing: given up after two seconds.
  {
    const int idle = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(idle, 0);
    dialogs->answers.push_back(pipe);
    outcome = returns_within(std::chrono::seconds(10), save, reader_drains(pipe));
    ::close(idle);
  }
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->saved);
  EXPECT_EQ(outcome->text, "The pipe's reader stopped reading");
  EXPECT_FALSE(host->last_dir());

  // A slow reader gets every byte: the writer waits for room while it reads.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Bytes received;
  std::thread slow([&] {
    std::uint8_t buffer[4096];
    // No writer yet is not the end: on Linux a reader's poll waits for a writer's data, and
    // reports a hang-up only once a writer has come and gone.
    for (pollfd ready{reader, POLLIN, 0}; ::poll(&ready, 1, 10000) > 0;) {
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n <= 0) break;
      received.insert(received.end(), buffer, buffer + n);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  dialogs->answers.push_back(pipe);
  outcome = returns_within(std::chrono::seconds(20), save, reader_drains(pipe));
  slow.join();
  ::close(reader);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->saved) << outcome->text;
  EXPECT_TRUE(received == content) << received.size() << " bytes received";
  EXPECT_EQ(host->last_dir(), dir);

  // The pipe is still a pipe, and nothing else was made.
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(names_in(dir), std::set<std::string>{"out.cmxp"});
}

// The program ignores SIGPIPE and SIGXFSZ from its start (ignore_write_signals): these run in
// a child process that does the same, so that a signal that did end it would not end the tests.
TEST_F(HostTest, WritesThatWouldSignalFailWithTheirErrorInstead) {
  const auto dir = folder("signals");

  // The pipe's reader takes one byte and goes.
  const fs::path pipe = make_pipe(dir / "out.cmxp");
  const test::ChildRun broken = test::in_child([&] {
    ignore_write_signals();
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    std::thread goes([reader] {
      pollfd ready{reader, POLLIN, 0};
      std::uint8_t byte = 0;
      if (::poll(&ready, 1, 10000) > 0) (void)!::read(reader, &byte, 1);
      ::close(reader);
    });
    dialogs->answers.push_back(pipe);
    const auto outcome = host->save_file("out.cmxp", "Caelumix preset", "cmxp", Bytes(1 * MiB, 'p'));
    goes.join();
    return !outcome ? std::string("cancelled") : outcome->saved ? std::string("saved") : outcome->text;
  });
  EXPECT_TRUE(broken.finished) << broken.how;
  EXPECT_EQ(broken.said, "Broken pipe");

  // Files may grow to 256 bytes only: the editor's save of its start preset fails and says why.
  const fs::path target = dir / "sky.cmxp";
  const Bytes old = bytes_of("cmxp 1\nname Precious\n");
  test::write_file_bytes(target, old);
  const test::ChildRun limited = test::in_child([&] {
    ignore_write_signals();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 256;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    EditorState state{nullptr};
    dialogs->answers.push_back(target);
    save_preset(state, *host);
    return state.status;
  });
  EXPECT_TRUE(limited.finished) << limited.how;
  EXPECT_EQ(limited.said, "Could not save archipelago.cmxp: File too large");
  EXPECT_EQ(test::read_file_bytes(target), old);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"out.cmxp", "sky.cmxp"}));
}

// A file its owner may write, in a folder where they may make no file (a 755 folder of
// another user's): the save keeps its all-or-nothing replacement, so it is refused, and says why.
TEST_F(HostTest, AFolderThatIsNotWritableRefusesTheSaveAndSaysWhy) {
  const auto dir = folder("locked");
  const fs::path target = dir / "sky.cmxp";
  const Bytes old = bytes_of("cmxp 1\nname Precious\n");
  test::write_file_bytes(target, old);
  constexpr uid_t NOBODY = 65534;
  if (running_as_root()) {
    // Root may make files anywhere: the save runs as nobody, owner of the file but not the folder.
    ASSERT_EQ(::chown(target.c_str(), NOBODY, NOBODY), 0);
  } else {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  const test::ChildRun run = test::in_child([&] {
    if (running_as_root() && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) return std::string("not nobody");
    std::string said;
    for (const fs::path& path : {target, dir / "new.cmxp"}) {
      dialogs->answers.push_back(path);
      const auto outcome = host->save_file("sky.cmxp", "Caelumix preset", "cmxp", bytes_of("cmxp 1\nname New\n"));
      said += (!outcome ? std::string("cancelled") : outcome->saved ? std::string("saved") : outcome->text) + "\n";
    }
    return said;
  });
  fs::permissions(dir, fs::perms::owner_all);
  ASSERT_TRUE(run.finished) << run.how;
  EXPECT_EQ(run.said,
            "Permission denied: the folder is not writable\n"
            "Permission denied: the folder is not writable\n");
  EXPECT_EQ(test::read_file_bytes(target), old);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"sky.cmxp"});
}

TEST(GtkFilter, ShowsTheExtensionInAnyCaseAndNothingElse) {
  GtkFileFilter* filter = g_object_ref_sink(extension_filter("Caelumix preset", "cmxp"));
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "Caelumix preset");
  struct Case {
    const char* name;
    bool shown;
  };
  const Case cases[] = {
      {"sky.cmxp", true},       {"SKY.CMXP", true},       {"Sky.CmXp", true},
      {"sky.cmxp.bak", false},  {"sky.png", false},       {"sky.cmxpp", false},
      {"skycmxp", false},       {"sky.cmx", false},
  };
  for (const Case& c : cases) {
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = c.name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, c.shown) << c.name;
  }
  g_object_unref(filter);
}

}  // namespace
}  // namespace caelumix
