#include "app/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace caelumix {
namespace {

// The operating system's one-line text for an errno value ("Permission denied").
std::string os_error_text(int error) { return std::system_category().message(error); }

// Closes the descriptor unless it was closed (and checked) by hand.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  // 0, or the errno of a failed close (which may be the first report of a failed write).
  int close() {
    const int result = ::close(fd);
    fd = -1;
    return result == 0 ? 0 : errno;
  }
};

// What write_all returns when a pipe or device took nothing for STALL_LIMIT.
constexpr int STALLED = -1;
constexpr auto STALL_LIMIT = std::chrono::seconds(2);

// 0, the errno of the failed write, or STALLED. A descriptor opened without waiting gets up to
// STALL_LIMIT at a time for room in it (a slow reader is waited for while it reads).
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      pollfd room{fd, POLLOUT, 0};
      const int ready = ::poll(&room, 1, int(std::chrono::milliseconds(STALL_LIMIT).count()));
      if (ready < 0 && errno != EINTR) return errno;
      if (ready == 0) return STALLED;
      continue;  // room, or an error the next write reports (EPIPE when the reader went)
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Devices and pipes: opened without waiting, so that a pipe nobody reads fails at once
// (ENXIO) instead of holding the window until a reader comes.
std::optional<std::string> write_in_place(const std::filesystem::path& path, bool pipe,
                                          std::span<const std::uint8_t> bytes) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) {
    if (pipe && errno == ENXIO) return "Nothing is reading from the pipe";
    return os_error_text(errno);
  }
  if (int error = write_all(file.fd, bytes)) {
    if (error != STALLED) return os_error_text(error);
    return pipe ? "The pipe's reader stopped reading" : "The device stopped taking data";
  }
  if (int error = file.close()) return os_error_text(error);
  return std::nullopt;
}

// A new file of a name no other file has in `folder`, made with the mode a plain create gets
// (0666 less the umask).
std::pair<Descriptor, std::filesystem::path> create_temporary(const std::filesystem::path& folder,
                                                              int& error) {
  std::random_device seed;
  std::mt19937_64 random((std::uint64_t(seed()) << 32) ^ seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, ".caelumix-%016llx.tmp",
                  static_cast<unsigned long long>(random()));
    auto path = folder / name;
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.fd >= 0) return {std::move(file), path};
    if (errno != EEXIST) {
      error = errno;
      return {};
    }
  }
  error = EEXIST;
  return {};
}

}  // namespace

FileRead read_whole_file(const std::filesystem::path& path, std::size_t limit) {
  const auto os_failure = [](int error) { return FileRead{std::nullopt, {Refusal::none, os_error_text(error)}}; };
  const auto refused = [](Refusal refusal) { return FileRead{std::nullopt, {refusal, ""}}; };
  // O_NONBLOCK: the open of a pipe would wait for a writer. O_NOCTTY: a terminal never becomes
  // the program's own.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) return os_failure(errno);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return os_failure(errno);
  if (S_ISDIR(info.st_mode)) return os_failure(EISDIR);
  if (!S_ISREG(info.st_mode)) return refused(Refusal::not_regular);
  // A regular file's reads do not wait; plain reads from here on, as any other file's.
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);

  // One byte past the limit tells a file that is too large; its reported size is only a hint
  // (a file in /proc reports 0, a file may grow while it is read).
  const std::size_t most = limit + 1;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), most));
  std::uint8_t buffer[1 << 16];
  while (bytes.size() < most) {
    const ssize_t n = ::read(file.fd, buffer, std::min(sizeof buffer, most - bytes.size()));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (bytes.size() > limit) return refused(Refusal::too_large);
  return {std::move(bytes), {}};
}

std::optional<std::string> write_whole_file(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) {
  // Through a link the file it names is written (made when the link dangles), not the link.
  std::filesystem::path target = path;
  std::error_code not_a_link;
  for (int hop = 0; hop < 40 && std::filesystem::is_symlink(target, not_a_link); ++hop) {
    const auto next = std::filesystem::read_symlink(target, not_a_link);
    if (not_a_link) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }

  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) return os_error_text(errno);  // a loop of links, say
  if (replacing) {
    if (S_ISDIR(old.st_mode)) return os_error_text(EISDIR);
    if (!S_ISREG(old.st_mode)) return write_in_place(target, S_ISFIFO(old.st_mode), bytes);
    // The rename could replace a file that a plain write may not change: refuse as that would.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return os_error_text(errno);
  }

  auto folder = target.parent_path();
  if (folder.empty()) folder = ".";
  int error = 0;
  auto [file, temporary] = create_temporary(folder, error);
  if (file.fd < 0) {
    // Writing the file in place instead would put its old bytes at risk on a failed write, so
    // this stays a refusal; it says so when the folder is to blame.
    const bool folder_locked = (error == EACCES || error == EPERM) &&
                               ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0;
    if (folder_locked) return os_error_text(error) + ": the folder is not writable";
    return os_error_text(error);
  }

  if (replacing) {
    // Keep the old file's owner where allowed (root, or a group the user is in) and its
    // permission bits; set-id bits are not carried over.
    if (::fchown(file.fd, old.st_uid, old.st_gid) != 0) {
      (void)::fchown(file.fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (::fchmod(file.fd, old.st_mode & 0777) != 0) error = errno;
  }
  if (!error) error = write_all(file.fd, bytes);
  if (!error && ::fsync(file.fd) != 0) error = errno;
  if (!error) error = file.close();
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return os_error_text(error);
  }
  // The rename itself reaches the disk with the folder (best effort: some file systems refuse).
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd >= 0) (void)::fsync(directory.fd);
  return std::nullopt;
}

void ignore_write_signals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace caelumix
