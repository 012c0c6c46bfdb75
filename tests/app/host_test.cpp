// The desktop host without a display: its queue, its remembered folder, what it asks the dialogs
// (stubbed here) and its files: whole reads, and saves that replace a file only once the new
// content is safely written.
#include "app/desktop_host.h"
#include "app/gtk_dialogs.h"
#include "tests/support/decoders.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <set>
#include <vector>

namespace caelumix {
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
    EXPECT_EQ(host->load_path(c.path), c.error) << c.path;
    EXPECT_EQ(host->read_file(c.path).error, c.error) << c.path;
    EXPECT_FALSE(host->read_file(c.path).bytes) << c.path;
    EXPECT_EQ(host->last_dir(), dir) << c.path;
  }
  ASSERT_TRUE(host->take_loaded_preset());
  EXPECT_FALSE(host->take_loaded_preset());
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
    cases.push_back({"read-only folder", "Permission denied"});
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
