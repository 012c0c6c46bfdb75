#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace caelumix {

// A broken precondition that callers never break: print the reason and stop.
[[noreturn]] inline void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

// An equality assertion: stops with the message and both sides when they differ.
template <typename A, typename B>
void check_equal(const A& left, const B& right, const char* message) {
  if (!(left == right)) {
    fatal(std::string(message) + ": " + std::to_string(left) + " != " + std::to_string(right));
  }
}

}  // namespace caelumix
