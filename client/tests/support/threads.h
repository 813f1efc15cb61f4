#pragma once
// Waiting for request workers' threads to be really gone. A worker counts as ended once its
// message is out, a moment before its thread exits; a thread still tearing down its TLS state
// when the test process ends shows up as a leak. Header only: a .cpp in this folder would make
// it a test program of its own.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <system_error>
#include <thread>

namespace quarndesk::testing {

// The threads of this process.
inline size_t live_threads() {
  std::error_code ec;
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// Waits, at most a minute, until no more threads run than `baseline`.
inline void wait_for_threads(size_t baseline) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (live_threads() > baseline && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace quarndesk::testing
