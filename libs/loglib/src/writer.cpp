/*
 * Runs the background thread that takes log lines from a channel and writes them to standard
 * error, to a single file or to dated files in a directory. init() creates the channel, starts the
 * thread and then installs the sending end; writer_loop() picks the mode from the config. Each
 * mode works through its messages one at a time until the channel gives no more, so a flush
 * request is answered after the messages received before it. flush() blocks on that answer.
 */
#include "loglib/writer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "global.h"
#include "local_time.h"
#include "log_file.h"
#include "loglib/thread.h"
#include "stderr.h"

namespace loglib {
namespace {

using detail::LogFile;
using detail::print_stderr;

// Standard-error mode: every line as it comes.
void run_stderr_mode(LogReceiver& rx) {
  while (std::optional<ReceivedMessage> m = rx.next()) {
    if (m->flush) {
      // This mode keeps no buffer of its own, so the answer can be given at once.
      m->flush->set_value();
    } else {
      detail::print_stderr_line(m->line);
    }
  }
}

void acknowledge(std::promise<void>& ack, LogFile& file) {
  (void)file.flush();
  // Given even when the write failed, or the thread waiting in flush() would not be woken.
  ack.set_value();
}

void run_single_file_mode(LogReceiver& rx, const LogConfig& config) {
  const std::string path = *config.file;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) print_stderr("failed to create log directory " + parent.string() + ": " + ec.message() + "\n");
  }
  base::Result<LogFile> opened = LogFile::open_append(path);
  if (!opened) {
    print_stderr("failed to open log file " + path + ": " + opened.error() + "\n");
    // Lines still come out on standard error when the file cannot be opened.
    run_stderr_mode(rx);
    return;
  }
  LogFile file = std::move(opened).value();
  // The file may already have content from an earlier run, and that counts toward the limit.
  std::uint64_t count = file.length();

  while (std::optional<ReceivedMessage> m = rx.next()) {
    if (m->flush) {
      acknowledge(*m->flush, file);
      continue;
    }
    const std::string_view line = m->line;
    // Tested before the line is written, so a file can pass the limit by one line. With a limit of
    // 100 and a count of 95, a line of 20 bytes with its line feed brings it to 115, and the next
    // line rotates.
    if (count > config.max_file_bytes) {
      // Flushed here so that a failure is reported; closing the file in the assignment below would
      // ignore it.
      if (base::Status r = file.flush(); !r) {
        print_stderr("failed to flush log buffer before rotation: " + r.error() + "\n");
      }
      const std::string old = path + ".old";
      // rename replaces an earlier .old file, so one rotated file is kept at a time. The open
      // descriptor follows the renamed file until the new one is assigned.
      if (std::rename(path.c_str(), old.c_str()) != 0) {
        print_stderr("failed to rotate single log file: " + detail::os_error(errno) + "\n");
      }
      base::Result<LogFile> reopened = LogFile::open_append(path);
      if (reopened) {
        file = std::move(reopened).value();
      } else {
        // file keeps its old descriptor in this case, so later lines go on into the file it
        // already had open.
        print_stderr("failed to open log file after rotation: " + reopened.error() + "\n");
      }
      count = 0;
    }
    if (file.write_line(line)) {
      count += line.size() + 1;
    } else {
      print_stderr("failed to write to log file.\n");
    }
  }
}

// The local date of wall-clock times, formatted again only when the second changes: a busy
// writer does not convert the time zone for every line.
class DateBySecond {
 public:
  const std::string& at(std::chrono::system_clock::time_point t) {
    // floor also rounds down for times before the epoch, where a plain cast would round toward
    // zero.
    const auto second = std::chrono::floor<std::chrono::seconds>(t);
    // second_ starts at the epoch, which is a real time, so known_ is needed to tell that nothing
    // is cached yet.
    if (!known_ || second != second_) {
      date_ = detail::local_date(t);
      second_ = second;
      known_ = true;
    }
    return date_;
  }

 private:
  bool known_ = false;
  std::chrono::system_clock::time_point second_;
  std::string date_;
};

void run_directory_mode(LogReceiver& rx, const LogConfig& config, const WriterContext& ctx) {
  const std::string dir = *config.dir;
  std::string path = current_log_path(config, ctx);
  // The path is passed on so that today's file, which may exist from an earlier run, is not
  // deleted just before it is opened.
  prune_old_logs(dir, config.retention_days, config.max_total_bytes, ctx, path);
  base::Result<LogFile> opened = LogFile::open_append(path);
  if (!opened) {
    print_stderr("failed to open log file: " + opened.error() + "\n");
    return;  // the receiver goes with this thread: later sends fail and are reported
  }
  LogFile file = std::move(opened).value();
  DateBySecond dates;
  std::string date = dates.at(ctx.now());
  std::uint64_t count = file.length();

  while (std::optional<ReceivedMessage> m = rx.next()) {
    if (m->flush) {
      acknowledge(*m->flush, file);
      continue;
    }
    const std::string_view line = m->line;
    const auto now = ctx.now();
    // A reference into dates that the next call may overwrite; date receives a copy below.
    const std::string& today = dates.at(now);
    const bool new_day = today != date;
    if (new_day || count > config.max_file_bytes) {
      (void)file.flush();
      // A new day only changes the path, since the finished file already carries its date. A full
      // file has to be renamed first, because the path for today stays the same and is opened
      // again.
      if (new_day) {
        path = current_log_path(config, ctx);
      } else {
        const std::string rotated = rotated_log_path(path, now);
        if (std::rename(path.c_str(), rotated.c_str()) != 0) {
          print_stderr("failed to rotate log file: " + detail::os_error(errno) + "\n");
        }
      }
      base::Result<LogFile> reopened = LogFile::open_append(path);
      if (!reopened) {
        print_stderr("failed to open new log file: " + reopened.error() + "\n");
        return;
      }
      file = std::move(reopened).value();
      date = today;
      // Runs after the switch, so the file just finished can be counted and deleted while the new
      // path is spared.
      prune_old_logs(dir, config.retention_days, config.max_total_bytes, ctx, path);
      count = 0;
    }
    if (file.write_line(line)) count += line.size() + 1;
  }
}

}  // namespace

void writer_loop(LogReceiver rx, LogConfig config) { writer_loop(std::move(rx), std::move(config), default_writer_context()); }

void writer_loop(LogReceiver rx, LogConfig config, const WriterContext& ctx) {
  if (config.file) {
    run_single_file_mode(rx, config);
  } else if (config.dir) {
    run_directory_mode(rx, config, ctx);
  } else {
    run_stderr_mode(rx);
  }
}

base::Status init(LogConfig config) {
  static std::mutex* init_mu = new std::mutex;  // never destroyed
  std::lock_guard lock(*init_mu);
  // Tested under the lock, so two threads calling init at once cannot both start a writer.
  if (detail::installed_sender()) return base::Err("logger already initialized");
  if (config.file) print_stderr("initialized logger to use " + *config.file + "\n");
  auto [tx, rx] = make_log_channel();
  try {
    // mutable is needed because the body moves the captured receiver and config on into
    // writer_loop().
    std::thread([rx = std::move(rx), config = std::move(config)]() mutable {
      set_thread_name("loglib-writer");
      writer_loop(std::move(rx), std::move(config));
    }).detach();
  } catch (const std::system_error& e) {
    // No sender has been installed at this point, so init may be called again.
    return base::Err(e.what());
  }
  if (!detail::install_sender(std::move(tx))) return base::Err("failed to set global sender");
  return {};
}

void flush() {
  const LogSender* tx = detail::installed_sender();
  if (!tx) return;
  std::promise<void> ack;
  std::future<void> done = ack.get_future();
  // The message owns the promise. If it is destroyed unanswered, get() throws a future_error and
  // does not wait forever; if the send fails, there is no wait at all.
  if (!tx->send(FlushMessage{std::move(ack)})) return;
  try {
    done.get();
  } catch (const std::future_error&) {
    // The writer ended without answering: nothing is left to wait for.
  }
}

}  // namespace loglib
