/*
 * Prints the message to stderr, then aborts without unwinding or running destructors.
 */
#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace base {

void fatal(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace base
