#include "loglib/emit.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "global.h"
#include "stderr.h"

namespace loglib {
namespace detail {

void print_stderr(std::string_view text) {
  static std::mutex* mu = new std::mutex;  // never destroyed: used while the process exits
  std::lock_guard lock(*mu);
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report to
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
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

namespace detail {

void emit_owned_line(std::string line) {
  const LogSender* tx = installed_sender();
  if (!tx) {
    line += '\n';
    print_stderr(line);
    return;
  }
  LogMessage message{LineMessage{std::move(line)}};
  base::Status sent = tx->send(std::move(message));
  if (!sent) {
    // A refused message stays here, line and all.
    print_stderr("failed to send log message: " + sent.error() + ", Original log: " +
                 std::get<LineMessage>(message).line + "\n");
  }
}

}  // namespace detail

void emit_line(std::string_view line) { detail::emit_owned_line(std::string(line)); }

}  // namespace loglib
