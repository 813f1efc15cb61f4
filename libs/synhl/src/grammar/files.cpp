/*
 * File helpers that return failures as values whose text starts with the path. Reading goes
 * through read_if_present, which limits the size and tells a missing file from an unreadable one;
 * read_text makes absence an error too.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file.h"
#include "base/try.h"

namespace synhl::grammar::files {

namespace fs = std::filesystem;

namespace {

std::string errno_text(const fs::path& path, int err) {
  return error_text(path, std::error_code(err, std::generic_category()));
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string error_text(const fs::path& path, const std::error_code& ec) {
  return path.string() + ": " + ec.message();
}

// Asks about the name itself, so a dangling symlink exists. Only absence gives false; other
// failures are errors.
base::Result<bool> exists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) return false;
    return base::Err(error_text(path, ec));
  }
  return st.type() != fs::file_type::not_found;
}

base::Result<std::optional<std::string>> read_if_present(const fs::path& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (f.fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return base::Err(errno_text(path, errno));
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return base::Err(errno_text(path, errno));
  // The open descriptor is examined, so the file checked is the one read. A FIFO, which opened
  // without waiting, is refused here.
  if (!S_ISREG(st.st_mode)) return base::Err(path.string() + ": not a regular file");
  const std::string too_large = path.string() + ": larger than " + std::to_string(max_bytes) + " bytes";
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) return base::Err(too_large);
  // The file may grow while it is read: the cap holds whatever it does.
  std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  while (true) {
    // The buffer starts one byte over the size, so an unchanged file reaches its end without
    // growing it. With a limit of 100 and a 10-byte file that keeps growing, it goes 11, 22, 44,
    // 88, 101, and filling 101 is the error.
    if (got == text.size()) {
      if (text.size() > max_bytes) return base::Err(too_large);
      text.resize(std::min(text.size() * 2, max_bytes + 1));
    }
    const ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Err(errno_text(path, errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return std::optional<std::string>(std::move(text));
}

base::Result<std::string> read_text(const fs::path& path, std::size_t max_bytes) {
  std::optional<std::string> text = BASE_TRY(read_if_present(path, max_bytes));
  if (!text) return base::Err(errno_text(path, ENOENT));
  return std::move(*text);
}

base::Status write_atomic(const fs::path& path, std::string_view text) {
  // A nonzero result is used as an errno value.
  if (int err = base::replace_file(path.string(), text)) return base::Err(errno_text(path, err));
  return {};
}

base::Status create_dirs(const fs::path& path) {
  std::error_code ec;
  // A folder that exists already is no error.
  fs::create_directories(path, ec);
  if (ec) return base::Err(error_text(path, ec));
  return {};
}

}  // namespace synhl::grammar::files
