#include "api/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quarndesk::api::private_file {

namespace {

std::string sys_error(int err) { return std::strerror(err); }

// Closes the descriptor on every road out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Group and others may read, write or enter.
bool shared_mode(mode_t mode) { return (mode & 077) != 0; }

// The mode without the group's and others' bits: what the owner chose for themselves (a
// read-only file or folder) stays as it is.
mode_t owner_only(mode_t mode) { return mode & 07777 & ~mode_t{077}; }

// A folder of ours, never a symlink's target: `exact` sets the owner's bits to rwx too (a folder
// we have just made, whatever the umask left of it).
void repair_dir(const std::string& dir, bool exact) {
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  struct stat st{};
  if (d.fd < 0 || ::fstat(d.fd, &st) != 0 || st.st_uid != ::geteuid()) return;
  if (exact) (void)::fchmod(d.fd, S_IRWXU);
  else if (shared_mode(st.st_mode)) (void)::fchmod(d.fd, owner_only(st.st_mode));
}

long long unix_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PrivateRead read_private_file(const std::string& path, size_t cap) {
  using Kind = PrivateRead::Kind;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // A symlink is read through, but what it points at is some other file of the user's: its
  // mode is theirs, never repaired here.
  Fd f{::open(path.c_str(), flags | O_NOFOLLOW)};
  const bool linked = f.fd < 0 && errno == ELOOP;
  if (linked) f.fd = ::open(path.c_str(), flags);
  if (f.fd < 0) {
    if (errno == ENOENT) return {};
    return {Kind::Unreadable, "", sys_error(errno)};
  }
  struct stat st{};
  if (::fstat(f.fd, &st) != 0) return {Kind::Unreadable, "", sys_error(errno)};
  if (!S_ISREG(st.st_mode)) return {Kind::Damaged, "", "not a regular file"};
  if (st.st_uid != ::geteuid()) return {Kind::Foreign, "", "owned by another user"};
  if (static_cast<unsigned long long>(st.st_size) > cap)
    return {Kind::Damaged, "", "larger than " + std::to_string(cap) + " bytes"};
  if (!linked && shared_mode(st.st_mode)) (void)::fchmod(f.fd, owner_only(st.st_mode));

  // The size seen above may change while we read: the buffer starts at that size (one byte more
  // to see growth) and grows, and the cap holds whatever the file does.
  PrivateRead out{Kind::Text, "", ""};
  out.text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == out.text.size()) {
      if (got > cap) break;
      out.text.resize(std::min(cap + 1, 2 * got));
    }
    ssize_t n = ::read(f.fd, out.text.data() + got, out.text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {Kind::Unreadable, "", sys_error(errno)};
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > cap) return {Kind::Damaged, "", "larger than " + std::to_string(cap) + " bytes"};
  out.text.resize(got);
  return out;
}

void tighten_private_dir(const std::string& dir) { repair_dir(dir, false); }

base::Status make_private_dir(const std::string& dir) {
  std::error_code ec;
  const bool made = std::filesystem::create_directories(dir, ec);
  if (ec) return base::Err(ec.message());
  repair_dir(dir, made);
  return {};
}

base::Status replace_private_file(const std::string& path, std::string_view text) {
  static std::atomic<unsigned> counter{0};
  std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return base::Err(sys_error(errno));
  int err = 0;
  // The umask may have taken bits away or (umask 000) left them: the mode is exactly 0600.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) err = errno;
  size_t done = 0;
  while (!err && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return base::Err(sys_error(err));
  }
  return {};
}

base::Status keep_aside(const std::string& path) {
  std::string aside = path + ".bad-" + std::to_string(unix_ms());
  if (::rename(path.c_str(), aside.c_str()) != 0) return base::Err(sys_error(errno));
  return {};
}

void sync_dir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace quarndesk::api::private_file
