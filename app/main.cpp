#include "version.h"

#include <cstdio>

int main() {
  std::printf("Caelumix %s\n", caelumix::VERSION);
  return 0;
}
