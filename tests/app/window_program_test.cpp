// The program itself on the test display, driven as a user would with xdotool: the window and
// its title for each kind of command line, the preview in a screenshot, and the open and save
// dialogs from their shortcuts, with the exported strip read back by libpng.
//
// Waits are polls with generous limits (a fresh machine compiles the sky shaders cold) that end
// as soon as what they wait for holds, or at once when the program has exited.
#include "tests/support/decoders.h"
#include "tests/support/window_driver.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace caelumix {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
namespace fs = std::filesystem;

constexpr auto kStartLimit = std::chrono::minutes(4);   // window, title, first picture
constexpr auto kExportLimit = std::chrono::minutes(6);  // six 1024 faces on llvmpipe, cold
constexpr auto kDialogLimit = std::chrono::minutes(1);
constexpr auto kPoll = std::chrono::milliseconds(150);

const std::string kStartTitle = "Caelumix 0.6.3 - Archipelago";

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string xdotool(const std::string& arguments) {
  std::string out = test::command_output("xdotool " + arguments + " 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& path) {
  const auto bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

fs::path write_text(const std::string& name, const std::string& text) {
  return test::write_temp_file(
      name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string preset_text(const std::string& name, const std::string& low, const std::string& high) {
  return "cmxp 1\nname " + name + "\nlayer gradient {\n  stop 0 " + low + "\n  stop 1 " + high + "\n}\n";
}

// One run of the program, with standard output and error in a log file; the run is ended
// (by its pid) when this goes, whatever the test's outcome.
class Program {
 public:
  // `file_size_limit`: the most bytes a file of the program's may grow to (as `ulimit -f`).
  Program(const std::vector<std::string>& arguments, const std::string& log_name,
          std::optional<rlim_t> file_size_limit = std::nullopt)
      : log_(test::write_temp_file(log_name, {})), started_(Clock::now()) {
    std::vector<std::string> args = {CAELUMIX_EXECUTABLE};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + test::test_display());
    if (!std::getenv("GSETTINGS_BACKEND")) env.push_back("GSETTINGS_BACKEND=memory");

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log_.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The limit passes to the program as this process's own at the spawn; this process writes
    // nothing meanwhile. (Not its ignored SIGXFSZ: the program must ignore that itself.)
    rlimit own{};
    ::getrlimit(RLIMIT_FSIZE, &own);
    if (file_size_limit) {
      rlimit lowered = own;
      lowered.rlim_cur = *file_size_limit;
      ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    ::setrlimit(RLIMIT_FSIZE, &own);
    posix_spawn_file_actions_destroy(&files);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  ~Program() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (running() && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0 || exit_code_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  std::optional<int> exit_code() const { return exit_code_; }
  double seconds() const { return Seconds(Clock::now() - started_).count(); }

  // What the program wrote so far, for failure messages.
  std::string output() const { return read_text(log_); }
  std::string report() const {
    const std::string ended = exit_code_ ? "program ended with code " + std::to_string(*exit_code_) + "; " : "";
    return ended + "program output:\n" + output();
  }

  // Polls until `condition` holds (true), the limit passes or the program exits (false).
  template <typename Rep, typename Period>
  bool wait_for(std::chrono::duration<Rep, Period> limit, const std::function<bool()>& condition) {
    const auto end = Clock::now() + limit;
    while (true) {
      if (condition()) return true;
      if (!running() || Clock::now() > end) return condition();
      std::this_thread::sleep_for(kPoll);
    }
  }

  // The id of this program's visible window whose whole title matches `title_regex`, or "".
  std::string window(const std::string& title_regex) {
    const std::string ids = xdotool("search --all --onlyvisible --pid " + std::to_string(pid_) +
                                    " --name " + quoted(title_regex));
    return ids.substr(0, ids.find('\n'));
  }
  template <typename Rep, typename Period>
  std::string wait_for_window(const std::string& title_regex, std::chrono::duration<Rep, Period> limit) {
    std::string id;
    wait_for(limit, [&] { return !(id = window(title_regex)).empty(); });
    return id;
  }

 private:
  fs::path log_;
  Clock::time_point started_;
  pid_t pid_ = 0;
  std::optional<int> exit_code_;
};

std::string title_of(const std::string& window) { return xdotool("getwindowname " + window); }

// Presses a key chord in the window and holds it, as a hand on a slow machine would, until
// `reacted` holds: the program reads the keys once a frame, and a frame that draws a new
// preview picture on llvmpipe takes seconds, so a quick tap can fall inside one frame and
// never be seen down.
template <typename Rep, typename Period>
std::string hold_chord_until(Program& program, const std::string& window, const std::string& chord,
                             std::chrono::duration<Rep, Period> limit,
                             const std::function<std::string()>& reacted) {
  const std::string modifier = chord.substr(0, chord.find('+'));
  const std::string key = chord.substr(chord.find('+') + 1);
  xdotool("windowfocus --sync " + window);
  xdotool("keydown " + modifier);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  xdotool("keydown " + key);
  std::string result;
  program.wait_for(limit, [&] { return !(result = reacted()).empty(); });
  xdotool("keyup " + key);
  xdotool("keyup " + modifier);
  return result;
}

// Types a full path into a GTK file dialog's name field and confirms it.
void choose_in_dialog(const std::string& dialog, const fs::path& path) {
  xdotool("windowfocus --sync " + dialog);
  xdotool("key ctrl+a");
  xdotool("type --delay 5 " + quoted(path.string()));
  xdotool("key Return");
}

// A screenshot of the window, taken right after a small pointer move so that frames are being
// presented while it is captured (the program draws only on input).
test::DecodedPng screenshot(const std::string& window, const fs::path& path, int step) {
  xdotool("mousemove --window " + window + " " + std::to_string(700 + step % 7) + " 420");
  if (test::run_command("import -window " + window + " png24:" + quoted(path.string()) + " 2>/dev/null") != 0) {
    test::DecodedPng failed;
    failed.error = "import failed";
    return failed;
  }
  return test::decode_png(read_bytes(path));
}

// Whether the central preview (between the 290-point left and 260-point right panels, below
// the menu and the preview's own tool row, above the export row and status line) shows a
// picture rather than one flat colour; `spread` gets the largest channel range of the samples.
bool preview_shows_a_picture(const test::DecodedPng& shot, int& spread) {
  spread = 0;
  if (!shot.error.empty() || shot.width < 900 || shot.height < 560) return false;
  const int x0 = 290 + 30, x1 = int(shot.width) - 260 - 30;
  const int y0 = 100, y1 = int(shot.height) - 110;
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (int j = 0; j <= 16; ++j) {
    for (int i = 0; i <= 16; ++i) {
      const test::Rgb p = test::pixel_at(shot, uint32_t(x0 + (x1 - x0) * i / 16), uint32_t(y0 + (y1 - y0) * j / 16));
      const int c[3] = {p.r, p.g, p.b};
      for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], c[k]), high[k] = std::max(high[k], c[k]);
    }
  }
  for (int k = 0; k < 3; ++k) spread = std::max(spread, high[k] - low[k]);
  return spread > 24;
}

// Keeps the last screenshot where CAELUMIX_TEST_SCREENSHOTS names a folder, to look at.
void keep_screenshot(const fs::path& shot, const std::string& name) {
  const char* folder = std::getenv("CAELUMIX_TEST_SCREENSHOTS");
  if (!folder || !*folder) return;
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  fs::copy_file(shot, fs::path(folder) / name, fs::copy_options::overwrite_existing, ignored);
}

class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string display = test::test_display();
    if (display.empty()) GTEST_SKIP() << "no display: run the tests with scripts/test";
    setenv("DISPLAY", display.c_str(), 1);  // for xdotool and import
  }
};

TEST_F(WindowProgram, WithoutArgumentsShowsTheStartPresetAndItsPreview) {
  Program program({}, "no-arguments.log");
  ASSERT_TRUE(program.started());
  const std::string window = program.wait_for_window("^Caelumix", kStartLimit);
  ASSERT_NE(window, "") << program.report();
  const double window_at = program.seconds();
  EXPECT_TRUE(program.wait_for(kStartLimit, [&] { return title_of(window) == kStartTitle; }))
      << title_of(window) << "\n" << program.report();

  const fs::path shot_path = test::make_temp_folder("no-arguments") / "window.png";
  int spread = 0, step = 0;
  test::DecodedPng shot;
  const bool shown = program.wait_for(kStartLimit, [&] {
    shot = screenshot(window, shot_path, ++step);
    return preview_shows_a_picture(shot, spread);
  });
  keep_screenshot(shot_path, "archipelago.png");
  std::fprintf(stderr, "window after %.1f s, a preview picture after %.1f s (%d screenshots)\n",
               window_at, program.seconds(), step);
  ASSERT_EQ(shot.error, "");
  EXPECT_EQ(shot.width, 1440u);
  EXPECT_EQ(shot.height, 880u);
  EXPECT_TRUE(shown) << "the preview stayed one flat colour (channel spread " << spread << ")\n"
                     << program.report();
  // A normal start has nothing to say: no GPU layer warnings (Dawn's for a missing Vulkan).
  for (const std::string& line : test::lines_of(program.output())) {
    EXPECT_NE(line.rfind("Warning:", 0), 0u) << line;
  }
}

// Every command line starts the window; only the first argument counts, and one that cannot
// be read (or is refused: a pipe, whose open must not wait for a writer, or a file too large
// for a preset) gives one line on standard error and the start preset.
TEST_F(WindowProgram, CommandLineChoosesTheFirstPresetOrReportsItUnreadable) {
  const fs::path test_sky = write_text("test.cmxp", preset_text("Test Sky", "#203040", "#a0c0e0"));
  const fs::path other_sky = write_text("other.cmxp", preset_text("Other Sky", "#402010", "#e0c0a0"));
  const fs::path missing = test::make_temp_folder("gone") / "missing.cmxp";
  const fs::path folder = test::make_temp_folder("a-folder.cmxp");
  const fs::path special = test::make_temp_folder("special");
  const fs::path pipe = special / "p.cmxp";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const fs::path big = special / "big.cmxp";  // sparse: one byte over 16 MiB
  std::ofstream(big).close();
  fs::resize_file(big, 16 * 1024 * 1024 + 1);
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string title;
    std::optional<fs::path> unreadable;  // the path of the expected error line
    int error_code = 0;                  // its error
    std::string refusal = "";            // or the rest of its sentence
  };
  const Case cases[] = {
      {"a readable preset", {test_sky}, "Caelumix 0.6.3 - Test Sky", {}},
      {"a folder", {folder}, kStartTitle, folder, EISDIR},
      {"two presets", {other_sky, test_sky}, "Caelumix 0.6.3 - Other Sky", {}},
      {"a missing file, then a preset", {missing, test_sky}, kStartTitle, missing, ENOENT},
      {"a pipe", {pipe}, kStartTitle, pipe, 0, " is not a regular file."},
      {"a file over 16 MiB", {big}, kStartTitle, big, 0, " is larger than 16 MiB: not a Caelumix preset."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program program(c.arguments, "arguments.log");
    ASSERT_TRUE(program.started());
    const std::string window = program.wait_for_window("^Caelumix", kStartLimit);
    ASSERT_NE(window, "") << program.report();
    EXPECT_TRUE(program.wait_for(kStartLimit, [&] { return title_of(window) == c.title; }))
        << "title " << title_of(window) << ", not " << c.title << "\n" << program.report();

    std::vector<std::string> path_lines;
    for (const std::string& line : test::lines_of(program.output())) {
      for (const auto& a : c.arguments) {
        if (line.rfind(a, 0) == 0) path_lines.push_back(line);
      }
    }
    if (c.unreadable) {
      const std::string expected =
          c.unreadable->string() + (c.refusal.empty() ? ": " + std::string(std::strerror(c.error_code)) : c.refusal);
      ASSERT_EQ(path_lines.size(), 1u) << program.report();
      EXPECT_EQ(path_lines[0], expected);
    } else {
      EXPECT_TRUE(path_lines.empty()) << program.report();
    }
    std::fprintf(stderr, "%s: titled after %.1f s\n", c.what.c_str(), program.seconds());
  }
}

// A user's session: open a preset through the open dialog, then export the strip through the
// save dialog at the default face size and read the file back.
TEST_F(WindowProgram, OpenAndExportThroughTheDialogs) {
  const fs::path first = write_text("first.cmxp", preset_text("Test Sky", "#203040", "#a0c0e0"));
  const fs::path second = write_text("second.cmxp", preset_text("Opened Sky", "#402010", "#e0c0a0"));
  const fs::path out = test::make_temp_folder("export") / "strip.png";
  Program program({first.string()}, "dialogs.log");
  ASSERT_TRUE(program.started());
  const std::string window = program.wait_for_window("^Caelumix 0\\.6\\.3 - Test Sky$", kStartLimit);
  ASSERT_NE(window, "") << program.report();

  const std::string open_dialog = hold_chord_until(program, window, "ctrl+o", kDialogLimit, [&] {
    return program.window("^Open a Caelumix preset$");
  });
  ASSERT_NE(open_dialog, "") << program.report();
  choose_in_dialog(open_dialog, second);
  EXPECT_TRUE(program.wait_for(kDialogLimit, [&] { return title_of(window) == "Caelumix 0.6.3 - Opened Sky"; }))
      << title_of(window) << "\n" << program.report();

  const auto export_started = Clock::now();
  const std::string save_dialog = hold_chord_until(program, window, "ctrl+e", kExportLimit, [&] {
    return program.window("^Save PNG image$");
  });
  ASSERT_NE(save_dialog, "") << program.report();
  std::fprintf(stderr, "six 1024 faces rendered and encoded in %.1f s\n",
               Seconds(Clock::now() - export_started).count());
  choose_in_dialog(save_dialog, out);
  // Written to a temporary file and renamed: once the name is there, the file is whole.
  ASSERT_TRUE(program.wait_for(kDialogLimit, [&] { return fs::exists(out); })) << program.report();

  const test::DecodedPng strip = test::decode_png(read_bytes(out));
  ASSERT_EQ(strip.error, "");
  EXPECT_EQ(strip.width, 6144u);
  EXPECT_EQ(strip.height, 1024u);
  EXPECT_EQ(strip.channels, 3u);
  // The opened preset's gradient, not the first one's: every pixel lies between its two stops
  // (dithered by a step at most), and the top and bottom faces are far apart.
  const test::Rgb low{0x40, 0x20, 0x10}, high{0xe0, 0xc0, 0xa0};
  int outside = 0;
  for (uint32_t y = 0; y < strip.height; y += 31) {
    for (uint32_t x = 0; x < strip.width; x += 29) {
      const test::Rgb p = test::pixel_at(strip, x, y);
      const bool inside = p.r >= low.r - 2 && p.r <= high.r + 2 && p.g >= low.g - 2 && p.g <= high.g + 2 &&
                          p.b >= low.b - 2 && p.b <= high.b + 2;
      if (!inside && outside++ < 5) ADD_FAILURE() << "pixel " << x << "," << y << " is " << test::to_text(p);
    }
  }
  EXPECT_EQ(outside, 0);
  const test::Rgb top = test::pixel_at(strip, 2 * 1024 + 512, 512);
  const test::Rgb bottom = test::pixel_at(strip, 3 * 1024 + 512, 512);
  EXPECT_GT(std::abs(top.r - bottom.r) + std::abs(top.g - bottom.g) + std::abs(top.b - bottom.b), 200)
      << "+Y " << test::to_text(top) << ", -Y " << test::to_text(bottom);
  EXPECT_TRUE(program.running()) << program.report();
}

// Under a file-size limit (`ulimit -f`), saving a preset larger than the limit over a file
// fails instead of ending the program: it lives on, the old file is as it was, and no temporary
// file is left beside it.
TEST_F(WindowProgram, ASaveCutShortByAFileSizeLimitKeepsTheProgramAndTheFile) {
  std::string text = "cmxp 1\n";
  for (int i = 0; i < 200; ++i) {
    text += "# " + std::to_string(i) + ": a comment line, to make the preset larger than the limit\n";
  }
  text += preset_text("Limited Sky", "#203040", "#a0c0e0").substr(std::string("cmxp 1\n").size());
  const fs::path folder = test::make_temp_folder("limited");
  const fs::path sky = folder / "sky.cmxp";
  std::ofstream(sky, std::ios::binary) << text;
  const rlim_t limit = 4096;
  ASSERT_GT(text.size(), 2 * limit);

  Program program({sky.string()}, "limited.log", limit);
  ASSERT_TRUE(program.started());
  const std::string window = program.wait_for_window("^Caelumix 0\\.6\\.3 - Limited Sky$", kStartLimit);
  ASSERT_NE(window, "") << program.report();
  // Saves over sky.cmxp through the save dialog, answering its question with Replace.
  const auto save_over_sky = [&] {
    const std::string dialog = hold_chord_until(program, window, "ctrl+s", kDialogLimit, [&] {
      return program.window("^Save Caelumix preset$");
    });
    ASSERT_NE(dialog, "") << program.report();
    choose_in_dialog(dialog, sky);
    program.wait_for(kDialogLimit, [&] {
      if (program.window("^Save Caelumix preset$").empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      xdotool("key --clearmodifiers Return");
      return false;
    });
    EXPECT_TRUE(program.window("^Save Caelumix preset$").empty()) << "the dialog stayed open";
    // The write is over by the time the dialog has gone; a few seconds more to be sure.
    program.wait_for(std::chrono::seconds(3), [] { return false; });
  };
  const auto names_in_folder = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  };
  const auto inode = [&] {
    struct stat info {};
    return ::stat(sky.c_str(), &info) == 0 ? info.st_ino : ino_t(0);
  };
  const ino_t old_inode = inode();

  save_over_sky();
  EXPECT_TRUE(program.running()) << program.report();
  EXPECT_EQ(read_text(sky), text);
  EXPECT_EQ(inode(), old_inode);
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"sky.cmxp"});

  // With the limit lifted, the same save replaces the file: the one above did try.
  rlimit own{};
  ::getrlimit(RLIMIT_FSIZE, &own);
  ASSERT_EQ(::prlimit(program.pid(), RLIMIT_FSIZE, &own, nullptr), 0);
  save_over_sky();
  EXPECT_TRUE(program.running()) << program.report();
  EXPECT_NE(inode(), old_inode);
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"sky.cmxp"});
}

// Clicks at a point of the window, in its points (the program's scale is 1 under Xvfb).
void click_at(const std::string& window, int x, int y) {
  xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool("click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Waits until two screenshots a moment apart agree on the preview (its picture is whole).
test::DecodedPng settled_screenshot(Program& program, const std::string& window, const fs::path& path) {
  test::DecodedPng last, shot;
  int step = 0;
  program.wait_for(kStartLimit, [&] {
    shot = screenshot(window, path, ++step);
    const bool same = !last.pixels.empty() && shot.pixels == last.pixels;
    last = shot;
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return same;
  });
  return shot;
}

// Sampled preview pixels of two screenshots that differ.
int preview_changes(const test::DecodedPng& a, const test::DecodedPng& b) {
  int changed = 0;
  for (int j = 0; j <= 16; ++j) {
    for (int i = 0; i <= 16; ++i) {
      const uint32_t x = uint32_t(320 + (1440 - 260 - 30 - 320) * i / 16), y = uint32_t(100 + (880 - 210) * j / 16);
      const test::Rgb p = test::pixel_at(a, x, y), q = test::pixel_at(b, x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 6) ++changed;
    }
  }
  return changed;
}

// As a user: drag the sun of Archipelago across the sky and see the preview change, start from
// a built-in preset through File > New from preset, then type in the source view and see the
// title follow. The points are where the editor lays these out in its default 1440 x 880
// window.
TEST_F(WindowProgram, EditsInThePanelsMenusAndSourceReachThePreviewAndTitle) {
  Program program({}, "editing.log");
  ASSERT_TRUE(program.started());
  const std::string window = program.wait_for_window("^Caelumix 0\\.6\\.3 - Archipelago$", kStartLimit);
  ASSERT_NE(window, "") << program.report();
  const fs::path folder = test::make_temp_folder("editing");

  click_at(window, 60, 604);  // the layer row "2. Sun"
  // The first picture may wait for its sky pipeline (seconds with a cold shader cache), while the
  // preview's words stand still on the empty panel.
  int spread = 0, step = 0;
  EXPECT_TRUE(program.wait_for(kStartLimit, [&] {
    return preview_shows_a_picture(screenshot(window, folder / "first.png", ++step), spread);
  })) << "no first picture\n" << program.report();
  const test::DecodedPng before = settled_screenshot(program, window, folder / "before.png");
  // Its "Toward" yaw: a drag of 80 points to the right turns it by 40 degrees.
  xdotool("mousemove --window " + window + " 82 801");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  xdotool("mousedown 1");
  for (int dx = 10; dx <= 80; dx += 10) {
    xdotool("mousemove --window " + window + " " + std::to_string(82 + dx) + " 801");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  xdotool("mouseup 1");
  const test::DecodedPng after = settled_screenshot(program, window, folder / "after.png");
  keep_screenshot(folder / "after.png", "sun-dragged.png");
  EXPECT_GT(preview_changes(before, after), 10) << "the preview did not follow the sun\n" << program.report();

  // File > New from preset > Landscape > Red Canyon, moving along the open menus.
  click_at(window, 20, 11);
  for (const auto& [x, y] : {std::pair{60, 35}, {200, 36}, {215, 70}, {300, 70}}) {
    xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  click_at(window, 315, 70);
  EXPECT_TRUE(program.wait_for(kDialogLimit, [&] { return title_of(window) == "Caelumix 0.6.3 - Red Canyon"; }))
      << title_of(window) << "\n" << program.report();

  // A name line typed at the end of the source text renames the preset (once the new preset's
  // first picture, which may build its sky pipeline, is in).
  settled_screenshot(program, window, folder / "red-canyon.png");
  click_at(window, 1260, 300);
  xdotool("key ctrl+End");
  xdotool("type --delay 40 " + quoted("name Typed Sky"));
  const bool renamed = program.wait_for(kDialogLimit, [&] { return title_of(window) == "Caelumix 0.6.3 - Typed Sky"; });
  if (!renamed) {
    screenshot(window, folder / "typed.png", 1);
    keep_screenshot(folder / "typed.png", "typed.png");
  }
  EXPECT_TRUE(renamed) << title_of(window) << "\n" << program.report();

  // The smallest window still draws.
  xdotool("windowsize " + window + " 900 560");
  const test::DecodedPng small = settled_screenshot(program, window, folder / "small.png");
  keep_screenshot(folder / "small.png", "minimum-size.png");
  EXPECT_EQ(small.width, 900u);
  EXPECT_EQ(small.height, 560u);
  EXPECT_TRUE(program.running()) << program.report();
}

}  // namespace
}  // namespace caelumix
