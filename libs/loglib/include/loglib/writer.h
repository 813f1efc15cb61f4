#pragma once
// The optional log file writer: one background thread ("loglib-writer") that appends record
// lines to JSON-lines files.
//
//   init(config)   installs the writer once per process; after that emit_line sends every
//                  line to it. Errors: "logger already initialized", "failed to set global sender"
//   flush()        returns once the writer has flushed what was sent before; at once when no
//                  writer is installed or it has ended
//
// Modes: neither dir nor file: lines go to standard error. file: one file, moved to
// "{file}.old" when above max_file_bytes. dir: "{dir}/{prefix}-logs-YYYY-MM-DD.jsonl" per local
// date, moved aside as "...-THH-MM-SS.jsonl" (plus "-N" when that name is taken) when above
// max_file_bytes, with retention by age and total size that only ever deletes this writer's
// own files and never the one being written.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "loglib/channel.h"

namespace loglib {

struct LogConfig {
  std::optional<std::string> dir;    // directory mode
  std::optional<std::string> file;   // single-file mode; wins over dir when both are set
  // Rotate when the bytes written exceed this; the default is no limit.
  std::uint64_t max_file_bytes = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t retention_days = 0;  // directory mode: delete files last written longer ago
  std::uint64_t max_total_bytes = 0; // directory mode: delete the oldest while all exceed this

  LogConfig with_dir(std::string d) const;
  LogConfig with_file(std::string f) const;
};

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// What the writer takes from its surroundings; tests replace both.
struct WriterContext {
  WallClock now;       // wall clock for file names, dates and retention
  std::string prefix;  // file name prefix in directory mode
};
// The system clock and the running program's file stem ("unknown" when there is none).
WriterContext default_writer_context();
// The file name without its extension of the program's first argument; "unknown" when there
// is no argument or it is not valid UTF-8.
std::string program_stem();

base::Status init(LogConfig config);
void flush();

// The writer thread's body; returns when every sender is gone, or when directory mode cannot
// open its file.
void writer_loop(LogReceiver rx, LogConfig config);
void writer_loop(LogReceiver rx, LogConfig config, const WriterContext& ctx);

// "{dir}/{prefix}-logs-{local date}.jsonl"; creates dir (errors show when the file is opened).
std::string current_log_path(const LogConfig& config);
std::string current_log_path(const LogConfig& config, const WriterContext& ctx);
// The name a size rotation moves path to: ".jsonl" replaced by "-THH-MM-SS.jsonl" in local
// time, with "-1", "-2", ... added before ".jsonl" while that name exists.
std::string rotated_log_path(const std::string& path, std::chrono::system_clock::time_point now);

struct LogFileInfo {
  std::string path;
  std::chrono::system_clock::time_point modified;
  std::uint64_t size = 0;
};

// Retention in dir. Only files named like this writer's own ("{prefix}-logs-YYYY-MM-DD.jsonl",
// with an optional "-THH-MM-SS" and "-N" before ".jsonl") are considered, and keep_path (the
// file being written) is never deleted, though its size counts towards max_total_bytes.
void prune_old_logs(const std::string& dir, std::uint64_t retention_days, std::uint64_t max_total_bytes,
                    const WriterContext& ctx, const std::string& keep_path);
// Deletes every listed file last written before cutoff and removes it from files.
void delete_expired_logs(std::vector<LogFileInfo>& files, std::chrono::system_clock::time_point cutoff);
// now minus days, saturating at the earliest representable time instead of overflowing.
std::chrono::system_clock::time_point retention_cutoff(std::chrono::system_clock::time_point now,
                                                       std::uint64_t days);
// True when name (a file name without directory) is one of prefix's log file names.
bool is_own_log_name(std::string_view name, std::string_view prefix);

}  // namespace loglib
