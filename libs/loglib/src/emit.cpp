#include "loglib/emit.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "global.h"
#include "stderr.h"

namespace loglib {
namespace detail {
namespace {

std::mutex& stderr_mutex() {
  static std::mutex* mu = new std::mutex;  // never destroyed: used while the process exits
  return *mu;
}

// False when standard error refused the bytes: nowhere left to report to.
bool write_all(const char* p, std::size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void print_stderr(std::string_view text) {
  std::lock_guard lock(stderr_mutex());
  write_all(text.data(), text.size());
}

void print_stderr_line(std::string_view line) {
  std::lock_guard lock(stderr_mutex());
  iovec pieces[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>("\n"), 1}};
  ssize_t n;
  do {
    n = ::writev(STDERR_FILENO, pieces, 2);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return;
  // A short write: the rest piece by piece, still under the lock.
  const std::size_t done = static_cast<std::size_t>(n);
  if (done >= line.size() + 1) return;
  const std::size_t from = std::min(done, line.size());
  if (!write_all(line.data() + from, line.size() - from)) return;
  write_all("\n", 1);
}

namespace {
std::atomic<const LogSender*> g_sender{nullptr};
}

const LogSender* installed_sender() { return g_sender.load(std::memory_order_acquire); }

bool install_sender(LogSender sender) {
  auto* fresh = new LogSender(std::move(sender));
  const LogSender* expected = nullptr;
  if (g_sender.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return true;
  delete fresh;
  return false;
}

}  // namespace detail

void emit_line(std::string_view line) {
  const LogSender* tx = detail::installed_sender();
  if (!tx) return detail::print_stderr_line(line);
  // The channel copies the line into its queue: the caller's buffer stays the caller's.
  if (base::Status sent = tx->send_line(line); !sent) {
    std::string report = "failed to send log message: " + sent.error() + ", Original log: ";
    report.append(line);
    report += '\n';
    detail::print_stderr(report);
  }
}

}  // namespace loglib
