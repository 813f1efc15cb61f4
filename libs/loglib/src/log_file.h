#pragma once
// One open log file: append mode, a 1024-byte write buffer and nothing else. The buffer reaches
// the file only when it cannot take the next line, on flush() and when the file is closed.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace loglib::detail {

inline constexpr std::size_t kWriteBufferBytes = 1024;

class LogFile {
 public:
  // Opens path for appending, creating it when missing.
  static base::Result<LogFile> open_append(const std::string& path);

  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();  // flushes (errors ignored) and closes

  // The file's length now (0 when it cannot be read).
  std::uint64_t length() const;
  // line and a line feed, through the buffer.
  base::Status write_line(std::string_view line);
  base::Status flush();

 private:
  explicit LogFile(int fd) : fd_(fd) {}
  base::Status write_all(const char* p, std::size_t n);
  void close_quietly();
  int fd_ = -1;
  std::string buf_;
};

// strerror text of an errno value.
std::string os_error(int err);

}  // namespace loglib::detail
