// Times one start of a program from exec to the first line on its standard error that holds
// "first present", then, a second later, reads its resident memory and thread count and stops
// it. Prints "MS RSS_MB THREADS" ("nan 0 0" when no such line came within 10 s). The clock starts
// just before the spawn, so the time includes loading and linking the program's libraries,
// which a clock taken inside the program cannot see.
//   startup_launch PROGRAM [ARGS...]
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

long status_field(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: startup_launch PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  int fds[2];
  if (pipe(fds) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = 0;
  const Clock::time_point t0 = Clock::now();
  if (posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
    std::perror("startup_launch: spawn");
    return 1;
  }
  close(fds[1]);

  std::optional<double> first;
  std::string pending;
  bool live = true;
  // Reads what the program wrote within the timeout; false once its standard error is closed.
  const auto read_some = [&](int timeout_ms) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return true;
    char buf[4096];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) return live = false;
    if (!first) {
      pending.append(buf, static_cast<size_t>(n));
      if (pending.find("first present") != std::string::npos) first = ms_since(t0);
    }
    return true;
  };
  while (!first && live && ms_since(t0) < 10000) read_some(100);
  // Keep draining its output for a second so it never blocks on a full pipe, then measure.
  const Clock::time_point settle = Clock::now();
  while (ms_since(settle) < 1000) {
    if (!live || !read_some(50)) usleep(10000);
  }
  const long rss_kb = status_field(pid, "VmRSS:");
  const long threads = status_field(pid, "Threads:");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (first) {
    std::printf("%.1f %ld %ld\n", *first, rss_kb / 1024, threads);
  } else {
    std::printf("nan 0 0\n");
  }
  return 0;
}
