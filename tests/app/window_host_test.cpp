// The desktop host's real GTK dialogs under the test display, driven from a helper thread with
// xdotool as a user would: typed paths, Return, Escape, the question before a file is replaced.
#include "app/desktop_host.h"
#include "app/gtk_dialogs.h"
#include "tests/support/decoders.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/window_driver.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace caelumix {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The dialogs' windows carry this class, so the driver can find them all.
constexpr const char* kProgramName = "caelumix-host-test";

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// What a program run by the driver said.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  ::close(fd);
  return text;
}

// Runs a program (no shell), keeping its output away from the test's own standard error.
ToolRun run_tool(std::vector<std::string> args) {
  int out[2], err[2];
  if (::pipe(out) != 0) return {};
  if (::pipe(err) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  // Small outputs: reading one pipe after the other cannot block the child.
  ToolRun run;
  run.out = read_all(out[0]);
  run.err = read_all(err[0]);
  if (spawned != 0) return run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// What the driver does once the dialog is up: keys, typed text, and waiting for the question
// that a save over an existing file asks.
struct Step {
  enum Kind { key, type, await_question } kind;
  std::string text;
};
Step key(std::string keys) { return {Step::key, std::move(keys)}; }
Step type(const fs::path& path) { return {Step::type, path.string()}; }
Step await_question() { return {Step::await_question, ""}; }

// Waits on a helper thread for the dialog titled `title`, then plays the steps into it. On any
// failure it presses Escape, so that the dialog the test's thread sits in still closes.
class DialogDriver {
 public:
  DialogDriver(std::string title, std::vector<Step> steps)
      : thread_([this, title = std::move(title), steps = std::move(steps)] { drive(title, steps); }) {}
  ~DialogDriver() { finish(); }

  // Empty when every step went as planned.
  std::string finish() {
    if (thread_.joinable()) thread_.join();
    return failure_;
  }

 private:
  void drive(const std::string& title, const std::vector<Step>& steps) {
    ToolRun found;
    for (int attempt = 0; attempt < 3; ++attempt) {  // again after an X error, as below
      found = run_tool({"timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                        "^" + title + "$"});
      if (found.err.empty()) break;
    }
    std::istringstream ids(found.out);
    std::string window;
    ids >> window;
    if (found.status != 0 || window.empty()) {
      return fail("no dialog titled " + title + " appeared: " + found.err);
    }
    const ToolRun focus = run_tool({"xdotool", "windowfocus", "--sync", window});
    if (focus.status != 0) return fail("the dialog did not take the focus: " + focus.err);
    for (const Step& step : steps) {
      ToolRun run;
      switch (step.kind) {
        case Step::key: run = run_tool({"xdotool", "key", "--clearmodifiers", step.text}); break;
        case Step::type: run = run_tool({"xdotool", "type", "--delay", "5", step.text}); break;
        case Step::await_question:
          if (!await([] { return std::ranges::any_of(program_windows(), is_question); })) {
            return fail("no question before replacing the file");
          }
          continue;
      }
      if (run.status != 0) return fail("xdotool failed at " + step.text + ": " + run.err);
    }
    if (!await(all_closed)) fail("the dialog stayed open");
  }

  // The visible windows of this program: dialogs, questions, completion pop-ups.
  static std::vector<std::string> program_windows() {
    ToolRun search;
    for (int attempt = 0; attempt < 20; ++attempt) {
      search = run_tool({"xdotool", "search", "--onlyvisible", "--class",
                         std::string("^") + kProgramName + "$"});
      // A window that went while xdotool looked at it ends the search with an X error: look again.
      if (search.err.empty()) break;
    }
    std::istringstream list(search.out);
    std::vector<std::string> ids;
    for (std::string id; list >> id;) ids.push_back(id);
    return ids;
  }

  // The question before a file is replaced: a dialog that belongs to another window (unlike
  // the chooser itself, which has no owner, and the completion pop-up, which is no dialog).
  static bool is_question(const std::string& id) {
    const ToolRun props = run_tool({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR"});
    return props.out.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos &&
           props.out.find("WM_TRANSIENT_FOR(WINDOW)") != std::string::npos;
  }

  static bool all_closed() { return program_windows().empty(); }

  template <typename Condition>
  static bool await(Condition condition, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Escape until the dialog is gone, so that the test's thread gets out of it.
  void fail(std::string why) {
    failure_ = std::move(why);
    for (int i = 0; i < 5; ++i) {
      run_tool({"xdotool", "key", "Escape"});
      if (await(all_closed, std::chrono::seconds(2))) return;
    }
  }

  std::string failure_;
  std::thread thread_;
};

class WindowHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("DISPLAY", test::test_display().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 0);
    // GTK's list of recent files goes to this program's own folder, not the user's.
    setenv("XDG_DATA_HOME", test::make_temp_folder("xdg-data").c_str(), 1);
    g_set_prgname(kProgramName);
  }

  void SetUp() override {
    ASSERT_FALSE(test::test_display().empty()) << "no display: run the tests with scripts/test";
    ASSERT_TRUE(test::tool_installed("xdotool")) << "xdotool is missing: run scripts/setup";
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    dir = test::make_temp_folder(test->name());
    // Every dialog starts in a folder the host knows: then a typed name is taken at once (in
    // GTK's list of recent files a Return right after typing would be lost).
    test::write_file_bytes(dir / "start.cmxp", bytes_of("cmxp 1\n"));
    ASSERT_EQ(host.load_path(dir / "start.cmxp"), std::nullopt);
    ASSERT_TRUE(host.take_loaded_preset());
    testing::internal::CaptureStderr();
    capturing = true;
  }

  void TearDown() override {
    // Neither GTK nor the host has anything to say about a dialog that went as planned.
    if (capturing) {
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
  }

  // Shows the dialog while the driver plays `steps` into it.
  template <typename Show>
  auto drive(const std::string& title, std::vector<Step> steps, Show show) {
    DialogDriver driver(title, std::move(steps));
    auto result = show();
    EXPECT_EQ(driver.finish(), "") << title;
    return result;
  }
  void open(std::vector<Step> steps) {
    drive("Open a Caelumix preset", std::move(steps), [&] { return (host.open_preset(), 0); });
  }
  std::optional<SaveOutcome> save(std::vector<Step> steps, const Bytes& bytes) {
    return drive("Save Caelumix preset", std::move(steps),
                 [&] { return host.save_file("sky.cmxp", "Caelumix preset", "cmxp", bytes); });
  }

  fs::path dir;
  bool capturing = false;
  DesktopHost host{std::make_unique<GtkDialogs>()};
};

TEST_F(WindowHostTest, OpenDialogQueuesTheTypedFileAndStartsInTheLastFolder) {
  const Bytes sky = bytes_of("cmxp 1\nname Sky\n");
  const Bytes other = {'c', 'm', 'x', 'p', 0x00, 0xFF};
  test::write_file_bytes(dir / "sky.cmxp", sky);
  fs::create_directory(dir / "other");
  test::write_file_bytes(dir / "other" / "Other.CMXP", other);

  // A bare name is taken in the folder the dialog started in.
  open({key("ctrl+l"), type("sky.cmxp"), key("Return")});
  open({key("ctrl+l"), type(dir / "other" / "Other.CMXP"), key("Return")});
  EXPECT_EQ(host.last_dir(), dir / "other");

  auto first = host.take_loaded_preset();
  auto second = host.take_loaded_preset();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name, "sky.cmxp");
  EXPECT_EQ(first->bytes, sky);
  EXPECT_EQ(second->name, "Other.CMXP");
  EXPECT_EQ(second->bytes, other);
  EXPECT_FALSE(host.take_loaded_preset());
}

// A pipe, or a file over 16 MiB, chosen in the dialog: the call returns once the dialog has
// closed, with the file queued as refused for the editor to say why, and nothing on standard
// error.
TEST_F(WindowHostTest, OpenDialogQueuesAPipeOrAHugeFileAsRefused) {
  const fs::path pipe = dir / "p.cmxp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const fs::path big = dir / "big.cmxp";
  test::write_file_bytes(big, {});
  fs::resize_file(big, 16 * 1024 * 1024 + 1);  // sparse

  // Should an open of the pipe wait for a writer all the same, one comes after a minute, so
  // that the test fails rather than hangs.
  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (int tick = 0; tick < 600 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (done) return;
    ADD_FAILURE() << "the open dialog's call still waits for a writer of the pipe";
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  open({key("ctrl+l"), type(pipe), key("Return")});
  open({key("ctrl+l"), type(big), key("Return")});
  done = true;
  writer.join();

  const auto first = host.take_loaded_preset();
  const auto second = host.take_loaded_preset();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name, "p.cmxp");
  EXPECT_EQ(first->refusal, Refusal::not_regular);
  EXPECT_EQ(second->name, "big.cmxp");
  EXPECT_EQ(second->refusal, Refusal::too_large);
  EXPECT_FALSE(host.take_loaded_preset());
  EXPECT_EQ(host.last_dir(), dir);
}

TEST_F(WindowHostTest, EscapeCancelsEitherDialogAndChangesNothing) {
  open({key("Escape")});
  EXPECT_FALSE(host.take_loaded_preset());
  EXPECT_EQ(save({key("Escape")}, bytes_of("cmxp 1\n")), std::nullopt);
  EXPECT_EQ(host.last_dir(), dir);
  EXPECT_FALSE(fs::exists(dir / "sky.cmxp"));
}

TEST_F(WindowHostTest, SaveDialogWritesTheTypedPathAndAsksBeforeReplacing) {
  fs::create_directory(dir / "out");
  const auto target = dir / "out" / "mine.cmxp";
  const Bytes first = bytes_of("cmxp 1\nname First\n");
  const Bytes second = bytes_of("cmxp 1\nname Second, longer than the first\n");

  // The suggested name is selected up to its extension: select all before typing a path.
  auto outcome = save({key("ctrl+a"), type(target), key("Return")}, first);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->saved) << outcome->text;
  EXPECT_EQ(outcome->text, target.string());
  EXPECT_EQ(test::read_file_bytes(target), first);
  EXPECT_EQ(host.last_dir(), dir / "out");

  // Started in out/: the bare name is the same file, and Return answers Replace.
  outcome = save({key("ctrl+a"), type("mine.cmxp"), key("Return"), await_question(), key("Return")},
                 second);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->saved) << outcome->text;
  EXPECT_EQ(outcome->text, target.string());
  EXPECT_EQ(test::read_file_bytes(target), second);
}

TEST_F(WindowHostTest, ASaveWhoseWriteFailsReportsItAndKeepsTheOriginal) {
  const auto target = dir / "precious.cmxp";
  const Bytes original = bytes_of("cmxp 1\nname Precious\n");
  test::write_file_bytes(target, original);
  const std::vector<Step> replace = {key("ctrl+a"), type(target), key("Return"), await_question(),
                                     key("Return")};
  const Bytes content(256 * 1024, 'n');

  // Root writes into any folder: there the disk fills up instead (files may not outgrow 64 KiB).
  const bool root = ::geteuid() == 0;
  std::optional<SaveOutcome> outcome;
  if (root) {
    test::FileSizeLimit limit(64 * 1024);
    outcome = save(replace, content);
  } else {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    outcome = save(replace, content);
    fs::permissions(dir, fs::perms::owner_all);
  }

  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->saved);
  EXPECT_EQ(outcome->text, root ? "File too large" : "Permission denied: the folder is not writable");
  EXPECT_EQ(test::read_file_bytes(target), original);
  EXPECT_EQ(host.last_dir(), dir);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"precious.cmxp", "start.cmxp"}));
}

}  // namespace
}  // namespace caelumix
