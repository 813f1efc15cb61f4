/*
 * Starts a child in its own process group with its output on two pipes, reads both in one poll
 * loop until they close or the deadline passes, then reaps it. What the loop gathered goes back in
 * ProcessOutput, which failure_text turns into one error string.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/text.h"
#include "base/utf8.h"

extern char** environ;

namespace synhl::grammar {

namespace {

constexpr std::size_t kMaxCaptured = 1 << 20;  // per stream; the rest is drained and dropped
constexpr std::size_t kMaxErrorText = 8 * 1024;

// Variables that point git at a repository other than the one in its working directory.
constexpr std::array<std::string_view, 9> kGitRepoVars{
    "GIT_DIR",           "GIT_WORK_TREE",       "GIT_INDEX_FILE",
    "GIT_OBJECT_DIRECTORY", "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_CEILING_DIRECTORIES",
    "GIT_COMMON_DIR",    "GIT_NAMESPACE",       "GIT_PREFIX"};

std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view kv(*e);
    const std::string_view key = kv.substr(0, kv.find('='));
    // An inherited GIT_TERMINAL_PROMPT is dropped too, so the value appended after the loop is the
    // only one the child sees.
    bool drop = key == "GIT_TERMINAL_PROMPT" || key == "GIT_CONFIG_PARAMETERS" || key == "GIT_CONFIG_COUNT";
    for (std::string_view v : kGitRepoVars) drop = drop || key == v;
    if (!drop) env.emplace_back(kv);
  }
  env.emplace_back("GIT_TERMINAL_PROMPT=0");
  return env;
}

// Closes its descriptor on whichever return path is taken; -1 means there is nothing left to
// close.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

base::Result<ProcessOutput> run_process(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                                        std::chrono::milliseconds time_limit) {
  if (argv.empty()) return base::Err("no program");
  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps the four pipe ends out of the child. The copies that dup2 puts on 1 and 2 do
  // not carry the flag and stay open there.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return base::Err(std::strerror(errno));
  Fd out_r{out_pipe[0]}, out_w{out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return base::Err(std::strerror(errno));
  Fd err_r{err_pipe[0]}, err_w{err_pipe[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored SIGPIPE would stay ignored across exec, so it is set back to its default action for
  // the child.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child the leader of a new group whose id equals its pid, which is what lets
  // the timeout signal -pid without hitting this process.
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // env holds pointers into these strings, so env_text must stay alive and unchanged until the
  // spawn returns.
  std::vector<std::string> env_text = child_environment();
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  if (rc != 0) return base::Err(std::strerror(rc));
  ::close(out_w.fd);
  // The write ends are closed right after the spawn: while this process held one, reading that
  // pipe would not reach end of file. Setting -1 stops the destructor from closing the same number
  // again.
  out_w.fd = -1;
  ::close(err_w.fd);
  err_w.fd = -1;

  ProcessOutput result;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  std::array<pollfd, 2> fds{{{out_r.fd, POLLIN, 0}, {err_r.fd, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&result.out, &result.err};
  int open = 2;
  char buf[16384];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(-pid, SIGKILL);  // the whole group: a compiler's or git's own children too
      ::kill(pid, SIGKILL);
      break;
    }
    // Waits for the time left but at most a second, which also fits poll's int: 250 ms left waits
    // 250, 90,000 ms left waits 1000 and then checks the deadline again.
    const int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hangup is read as well, because data may still sit in the pipe; only a read of 0 bytes
      // ends the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        // Room left under the cap: with 1,048,000 bytes stored and 16,384 read, 576 are kept. Once
        // full, room is 0 and reading goes on without storing.
        const std::size_t room = kMaxCaptured - std::min(kMaxCaptured, sinks[i]->size());
        sinks[i]->append(buf, std::min<std::size_t>(room, static_cast<std::size_t>(got)));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        // poll skips negative descriptors, so this retires the entry; the Fd object still closes
        // the real one.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // Runs after a timeout kill too, so the child does not stay behind as a zombie; a wait cut short
  // by a signal is repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

std::string failure_text(const ProcessOutput& out) {
  std::string text = std::string(base::trim_white_space(base::utf8_lossy(out.err)));
  if (out.timed_out) text = "timed out" + (text.empty() ? std::string() : ": " + text);
  // The length is measured with the timeout prefix included, and the dots come on top of the
  // limit.
  if (text.size() > kMaxErrorText) {
    text = std::string(base::utf8_cut(text, kMaxErrorText)) + "...";
  }
  return text;
}

}  // namespace synhl::grammar
