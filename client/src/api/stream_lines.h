#pragma once
// The event-stream reader under the backtest sweep: body bytes -> lines -> events.
//
// Lines end at a line feed (or at the end of the body); every carriage return and line feed at
// a line's end is stripped, nothing else. A line beginning with the five bytes "data:" adds the
// rest of the line, its leading Unicode white space removed, to the event being collected (with
// no separator); every other non-blank line is ignored (event/id/retry fields, ":" comments,
// "Data:", " data:"). A blank line or the end of the body dispatches the collected event when it
// is not empty. Each line must be valid UTF-8.
//
// Failure texts: "stream read failed: {}" with the source's error, "stream did not contain valid
// UTF-8", or a line or event above its size cap.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quarndesk::api {

inline constexpr size_t kStreamReadBuffer = 8192;
inline constexpr size_t kMaxStreamBytes = 10 * 1024 * 1024;  // per line and per event, like a reply

struct StreamCaps {
  size_t max_line = kMaxStreamBytes;   // bytes of one line before its line feed
  size_t max_event = kMaxStreamBytes;  // data bytes of one event
};

// One read of body bytes: n > 0 bytes, n == 0 the end of the body, or `stopped` when the source
// gave up waiting because the stream was cancelled.
struct Chunk {
  size_t n = 0;
  bool stopped = false;
};
// Fills up to `size` bytes of `buf`; an error is the transport's description.
using ByteSource = std::function<base::Result<Chunk>(char* buf, size_t size)>;

enum class StreamEnd {
  Ended,    // the body ended (after the last event was dispatched)
  Stopped,  // `stop()` held before the first line, after a line, or while waiting for bytes
};

// Reads the whole stream, calling `on_event` with the data of every dispatched event (a view
// into a buffer that is reused once it returns). `stop` is asked before the first read and after
// every line; a stopped stream dispatches nothing more.
base::Result<StreamEnd> read_events(const ByteSource& source, const StreamCaps& caps,
                                    const std::function<bool()>& stop,
                                    const std::function<void(std::string_view)>& on_event);

}  // namespace quarndesk::api
