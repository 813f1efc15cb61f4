#pragma once
// A watch on the program's resident memory for tests that feed it replies of megabytes: a case
// whose memory runs away (a cost that grows with the square of a reply) stops the program once
// it holds 2 GiB more than when the case began, naming the case, rather than taking the
// machine's memory from everything else before it could fail.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quarndesk::long_fields {

inline std::size_t resident_bytes() {
  unsigned long size = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  const int read = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return read == 2 ? resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// Watches the program's resident memory while it lives and ends the program when it grows by
// more than kRunaway.
class MemoryGuard {
 public:
  static constexpr std::size_t kRunaway = std::size_t{2} << 30;

  explicit MemoryGuard(std::string what) : start_(resident_bytes()) {
    watcher_ = std::thread([this, what = std::move(what)] {
      std::unique_lock lock(mu_);
      while (!stop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
        if (resident_bytes() > start_ + kRunaway) {
          std::fprintf(stderr, "\n%s: more than 2 GiB above the memory the case began with; stopping\n", what.c_str());
          std::fflush(stderr);
          std::_Exit(1);
        }
      }
    });
  }
  ~MemoryGuard() {
    {
      std::lock_guard lock(mu_);
      done_ = true;
    }
    stop_.notify_all();
    watcher_.join();
  }
  MemoryGuard(const MemoryGuard&) = delete;
  MemoryGuard& operator=(const MemoryGuard&) = delete;

 private:
  std::size_t start_;
  std::mutex mu_;
  std::condition_variable stop_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace quarndesk::long_fields
