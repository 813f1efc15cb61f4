/*
 * Returns the last lines of a log file, newest first, without reading more of it than needed.
 * tail_lines() walks back from the end in chunks, cuts them with split_lines() and collects lines
 * that are not blank until a byte budget is used up; a line cut by a chunk border is carried over
 * to the next read. tail() then spends what is left of the budget on the rotated file beside it.
 */
#include "loglib/tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "log_file.h"

namespace loglib {
namespace {

// Closes the descriptor on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

base::Status read_at(int fd, char* out, std::size_t n, std::uint64_t offset) {
  while (n > 0) {
    // pread may return fewer bytes than asked for, so the loop moves pointer, count and offset on
    // together.
    const ssize_t r = ::pread(fd, out, n, static_cast<off_t>(offset));
    if (r < 0) {
      if (errno == EINTR) continue;
      return base::Err(detail::os_error(errno));
    }
    if (r == 0) return base::Err("failed to fill whole buffer");  // the file shrank meanwhile
    out += r;
    n -= static_cast<std::size_t>(r);
    offset += static_cast<std::uint64_t>(r);
  }
  return {};
}

bool blank(std::string_view text) { return base::trim_white_space(text).empty(); }

}  // namespace

// The pieces are views into bytes, which must outlive them. Text that ends in a line feed yields
// an empty last piece: "a\nb\n" gives "a", "b" and "".
std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = bytes.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back(bytes.substr(start));
      return out;
    }
    out.push_back(bytes.substr(start, nl - start));
    start = nl + 1;
  }
}

base::Result<TailResult> tail_lines(const std::string& path, std::uint64_t budget) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return base::Err(detail::os_error(errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return base::Err(detail::os_error(errno));
  // The length is taken once, so lines appended during the walk are not seen.
  const auto length = static_cast<std::uint64_t>(st.st_size);

  TailResult out;
  if (length == 0 || budget == 0) return out;

  std::uint64_t pos = length;
  std::string carry;
  bool ended = false;
  while (true) {
    // Only the read at the start of the file can be shorter. With a chunk size of 4 and a length
    // of 10 the reads begin at 6, 2 and 0.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(pos, kTailChunkBytes));
    pos -= n;
    std::string buffer(n, '\0');
    BASE_TRY(read_at(f.fd, buffer.data(), n, pos));
    // The carried bytes follow this chunk in the file. They are joined before decoding, so a UTF-8
    // character split by the border becomes whole again.
    buffer += carry;
    carry.clear();

    // These views point into buffer, so it must not change while they are used; the part carried
    // over is copied.
    std::vector<std::string_view> pieces = split_lines(buffer);
    std::size_t first = 0;
    if (pos > 0) {
      // The first piece may continue in the bytes before this chunk.
      carry.assign(pieces.front());
      first = 1;
    }
    for (std::size_t i = pieces.size(); i-- > first;) {
      const std::string text = base::utf8_lossy(pieces[i]);
      if (blank(text)) continue;
      // A line that does not fit ends the walk and is not skipped, so the result has no gap. With
      // a budget of 10 and lengths 4, 5 and 3, the total goes to 4, then 9, and the third line
      // would make 12.
      if (out.total + text.size() > budget) {
        ended = true;
        break;
      }
      out.total += text.size();
      out.lines.push_back(text);
    }
    if (!ended && pos > 0 && out.total < budget && carry.size() > budget - out.total &&
        !blank(base::utf8_lossy(carry))) {
      // The line being carried is already too long for what is left of the budget, whatever
      // precedes it: stop here instead of carrying an ever longer line back through the file.
      ended = true;
    }
    if (ended) {
      // Lines before this point were left out, so the total is raised to the budget to keep tail()
      // from adding still older ones from the rotated file.
      if (pos > 0) out.total = std::max(out.total, budget);
      break;
    }
    if (pos == 0 || out.total >= budget) break;
  }
  return out;
}

base::Result<std::vector<std::string>> tail(const std::string& path, std::uint64_t budget) {
  TailResult current;
  struct stat st {};
  // Only ENOENT counts as missing and still allows the old file to be read; after other errors
  // tail_lines() tries the path and reports its own failure.
  const bool missing = ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
  if (!missing) {
    current = BASE_TRY(tail_lines(path, budget));
  }
  std::vector<std::string> lines = std::move(current.lines);
  if (current.total < budget) {
    const std::string old = path + ".old";
    if (::stat(old.c_str(), &st) == 0) {
      base::Result<TailResult> older = tail_lines(old, budget - current.total);
      // A failure on the old file is ignored, and the lines already found are returned.
      if (older) {
        for (std::string& l : older.value().lines) lines.push_back(std::move(l));
      }
    }
  }
  return lines;
}

}  // namespace loglib
