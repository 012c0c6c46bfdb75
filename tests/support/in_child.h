#pragma once
// A part of a test run in a child process of its own, for what may end a process (a signal),
// eat its memory or need another user: whatever happens there, the test program goes on and
// is told how the child ended.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace caelumix::test {

struct ChildRun {
  bool finished = false;  // the body returned and the child exited by itself
  std::string said;       // what the body returned
  std::string how;        // how the child ended, for failure messages
};

// Forks; the child runs `body`, sends back the text it returns and exits at once (no exit
// handlers, no test framework). A child still running after `limit` is killed.
inline ChildRun in_child(const std::function<std::string()>& body,
                         std::chrono::seconds limit = std::chrono::seconds(30)) {
  int channel[2];
  if (::pipe(channel) != 0) return {false, "", "no pipe"};
  const pid_t pid = ::fork();
  if (pid < 0) return {false, "", "no fork"};
  if (pid == 0) {
    ::close(channel[0]);
    std::string said;
    try {
      said = body();
    } catch (const std::exception& e) {
      said = std::string("threw ") + e.what();
    }
    for (size_t done = 0; done < said.size();) {
      const ssize_t n = ::write(channel[1], said.data() + done, said.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto left_ms = [&] {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
  };
  ChildRun run;
  char buffer[4096];
  for (pollfd ready{channel[0], POLLIN, 0}; ::poll(&ready, 1, left_ms()) > 0;) {
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.said.append(buffer, size_t(n));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (left_ms() == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.how = "still running after " + std::to_string(limit.count()) + " s: killed";
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFSIGNALED(status)) {
    run.how = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")";
  } else {
    run.finished = WEXITSTATUS(status) == 0;
    run.how = "exited with " + std::to_string(WEXITSTATUS(status));
  }
  return run;
}

}  // namespace caelumix::test
