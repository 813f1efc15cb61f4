/*
 * Removes old log files from a directory in two passes. prune_old_logs() collects the regular
 * files that carry this program's log names, sorts them oldest first, has delete_expired_logs()
 * remove those past the age cutoff, and then deletes from the oldest on until the total size fits
 * the limit. The file at keep_path is not a candidate, but its size counts.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/utf8.h"
#include "log_file.h"
#include "loglib/writer.h"
#include "stderr.h"

namespace loglib {
namespace {

std::chrono::system_clock::time_point mtime_of(const struct stat& st) {
  using namespace std::chrono;
  return system_clock::time_point(duration_cast<system_clock::duration>(
      seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec)));
}

}  // namespace

void delete_expired_logs(std::vector<LogFileInfo>& files, std::chrono::system_clock::time_point cutoff) {
  std::vector<LogFileInfo> kept;
  for (LogFileInfo& f : files) {
    // A file dated exactly at the cutoff stays. Kept files hold their order, which the size pass
    // depends on.
    if (f.modified >= cutoff) {
      kept.push_back(std::move(f));
      continue;
    }
    if (::unlink(f.path.c_str()) != 0) {
      detail::print_stderr("failed to delete old log file: " + detail::os_error(errno) + "\n");
    }
  }
  files = std::move(kept);
}

void prune_old_logs(const std::string& dir, std::uint64_t retention_days, std::uint64_t max_total_bytes,
                    const WriterContext& ctx, const std::string& keep_path) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<LogFileInfo> files;
  std::uint64_t kept_size = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (!base::utf8_is_valid(name) || !is_own_log_name(name, ctx.prefix)) continue;
    const std::string path = dir + "/" + std::string(name);
    struct stat st {};
    // lstat does not follow links, so a symbolic link is not a regular file here and is left
    // alone.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The comparison is textual, so keep_path must be spelled as dir, a slash and the name, as
    // current_log_path() does.
    if (path == keep_path) {
      kept_size = static_cast<std::uint64_t>(st.st_size);
      continue;
    }
    files.push_back(LogFileInfo{path, mtime_of(st), static_cast<std::uint64_t>(st.st_size)});
  }
  ::closedir(d);
  // readdir order is arbitrary; sort names first so equal times keep a fixed order.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  std::stable_sort(files.begin(), files.end(),
                   [](const auto& a, const auto& b) { return a.modified < b.modified; });

  delete_expired_logs(files, retention_cutoff(ctx.now(), retention_days));

  std::uint64_t total = kept_size;
  for (const LogFileInfo& f : files) total += f.size;
  for (const LogFileInfo& f : files) {
    if (total <= max_total_bytes) break;
    // Only a successful removal lowers the total. With 40 bytes in the current file, two others of
    // 30 and a limit of 75, the total starts at 100; deleting the oldest gives 70, and the loop
    // stops.
    if (::unlink(f.path.c_str()) == 0) total = f.size > total ? 0 : total - f.size;
  }
}

}  // namespace loglib
