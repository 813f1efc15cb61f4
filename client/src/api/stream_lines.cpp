/*
 * Turns body bytes into events in two layers: LineSplitter cuts what the source delivers into
 * lines, and read_events gathers the data lines and hands each completed event to the callback.
 * Everything runs on the caller's thread, and a line is pulled once the one before it has been
 * handled. The size caps, the UTF-8 check and the stop test sit between those steps, so a failure
 * or a stop leaves a half-collected event undispatched.
 */
#include "api/stream_lines.h"

#include <cstring>
#include <optional>

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"

namespace quarndesk::api {
namespace {

constexpr std::string_view kReadFailed = "stream read failed: ";

base::Err read_failed(std::string_view why) { return base::Err(std::string(kReadFailed) + std::string(why)); }

// Splits the body into lines through one fixed read buffer.
class LineSplitter {
 public:
  enum class Got { Line, End, Stopped };

  LineSplitter(const ByteSource& source, size_t max_line) : source_(source), max_line_(max_line) {}

  // The next line into `line` (emptied first), with its line feed if it had one.
  base::Result<Got> next(std::string& line) {
    line.clear();
    for (;;) {
      if (pos_ < len_) {
        const char* start = buf_ + pos_;
        const void* lf = std::memchr(start, '\n', len_ - pos_);
        // With "ab\ncd" in the buffer the first take is 3 bytes, line feed included; the next call
        // takes "cd" and keeps it in `line` while the loop reads more.
        const size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : len_ - pos_;
        line.append(start, take);
        pos_ += take;
        if (line.size() - (lf ? 1 : 0) > max_line_)
          return read_failed("line longer than " + std::to_string(max_line_) + " bytes");
        if (lf) return Got::Line;
      }
      // Bytes left at the end of the body count as a last line; the call after that finds `line`
      // empty and gives End.
      if (ended_) return line.empty() ? Got::End : Got::Line;
      auto chunk = source_(buf_, sizeof buf_);
      if (!chunk) return read_failed(chunk.error());
      if (chunk->stopped) return Got::Stopped;
      if (chunk->n == 0) ended_ = true;
      pos_ = 0;
      len_ = std::min(chunk->n, sizeof buf_);
    }
  }

 private:
  const ByteSource& source_;
  size_t max_line_;
  char buf_[kStreamReadBuffer];
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;
};

std::string_view strip_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

base::Result<StreamEnd> read_events(const ByteSource& source, const StreamCaps& caps,
                                    const std::function<bool()>& stop,
                                    const std::function<void(std::string_view)>& on_event) {
  if (stop()) return StreamEnd::Stopped;
  LineSplitter lines(source, caps.max_line);
  std::string line;   // reused for every line
  std::string event;  // the data of the event being collected, reused for every event
  auto dispatch = [&] {
    if (!event.empty()) on_event(event);
    event.clear();
  };
  for (;;) {
    const LineSplitter::Got got = BASE_TRY(lines.next(line));
    if (got == LineSplitter::Got::Stopped) return StreamEnd::Stopped;
    if (got == LineSplitter::Got::End) {
      dispatch();
      return StreamEnd::Ended;
    }
    // Checked on the whole line, because one read may end in the middle of a character.
    if (!base::utf8_is_valid(line)) return read_failed("stream did not contain valid UTF-8");
    const std::string_view content = strip_line_end(line);
    if (content.empty()) {
      dispatch();
    } else if (content.substr(0, 5) == "data:") {
      const std::string_view data = base::trim_white_space_start(content.substr(5));
      // Tested before the append, so `event` stays within its cap.
      if (event.size() + data.size() > caps.max_event)
        return read_failed("event longer than " + std::to_string(caps.max_event) + " bytes");
      event.append(data);
    }
    if (stop()) return StreamEnd::Stopped;
  }
}

}  // namespace quarndesk::api
