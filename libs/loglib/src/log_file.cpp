/*
 * Appends lines to a file descriptor through a small memory buffer. write_line() collects lines
 * and calls flush() when the next one would not fit; flush() hands the buffer to write_all(). fd_
 * is -1 once a file is closed or moved from, which is how close_quietly() closes each descriptor
 * only once.
 */
#include "log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/try.h"

namespace loglib::detail {

std::string os_error(int err) { return std::strerror(err); }

base::Result<LogFile> LogFile::open_append(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return base::Err(os_error(errno));
  return LogFile(fd);
}

LogFile::LogFile(LogFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), buf_(std::move(other.buf_)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
  if (this != &other) {
    // The old file must be flushed and closed before fd_ is overwritten, or its buffered lines and
    // its descriptor would be lost.
    close_quietly();
    fd_ = std::exchange(other.fd_, -1);
    buf_ = std::move(other.buf_);
  }
  return *this;
}

LogFile::~LogFile() { close_quietly(); }

void LogFile::close_quietly() {
  if (fd_ < 0) return;
  (void)flush();
  ::close(fd_);
  fd_ = -1;
}

// Bytes still in the buffer are not included.
std::uint64_t LogFile::length() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

base::Status LogFile::write_all(const char* p, std::size_t n) {
  while (n > 0) {
    // write may take only part of the bytes, so the loop offers the rest again.
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return base::Err(os_error(errno));
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

base::Status LogFile::flush() {
  if (buf_.empty()) return {};
  base::Status r = write_all(buf_.data(), buf_.size());
  // What could not be written is dropped rather than retried forever with every later line.
  buf_.clear();
  return r;
}

base::Status LogFile::write_line(std::string_view line) {
  const std::size_t need = line.size() + 1;
  // Flushing first also keeps the order when a large line bypasses the buffer. With 1000 bytes
  // held, a 30-byte line needs 31; 1031 exceeds 1024, so the 1000 go out first.
  if (buf_.size() + need > kWriteBufferBytes) BASE_TRY(flush());
  if (need >= kWriteBufferBytes) {
    // Too large for the buffer: straight to the file, in one write where possible.
    std::string whole;
    whole.reserve(need);
    whole.append(line);
    whole += '\n';
    return write_all(whole.data(), whole.size());
  }
  buf_.append(line);
  buf_ += '\n';
  return {};
}

}  // namespace loglib::detail
