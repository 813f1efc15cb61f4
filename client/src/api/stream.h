#pragma once
// The backtest sweep: one POST whose reply is an event stream of frames (api/stream_frame.h),
// read line by line (api/stream_lines.h) on the sweep's own worker (run_backtest_stream in
// api/workers.h), each result and done frame posted as one ApiMsg::BacktestFrame.
//
// How a sweep ends, as read_event_stream returns it:
//   success   a "done" frame arrived and the body ended, or the cancel flag was set once a 2xx
//             reply had arrived (nothing more is posted)
//   failure   "capital must be a number"         (before any request)
//             "request failed: {}"               (no reply)
//             "HTTP {}: {}"                      (status outside 200..299; the first 16 KiB of the
//                                                 body, cut at a whole character, trimmed)
//             "stream read failed: {}"           (read error, body time limit, invalid UTF-8, a
//                                                 line or event above 10 MiB)
//             "stream ended before done"         (the body ended without a "done" frame)
// The worker turns a failure into failure_event(text), so the page never waits for ever.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/bodies.h"
#include "api/http.h"
#include "api/messages.h"
#include "api/stream_cancel.h"
#include "api/stream_frame.h"
#include "api/stream_lines.h"
#include "api/workers.h"
#include "base/result.h"

namespace quarndesk::api {

inline constexpr std::string_view kStreamPath = "/api/strats/backtest_cartesian/stream";
inline constexpr size_t kMaxErrorBodyBytes = 16 * 1024;
inline constexpr const char* kStreamEndedEarly = "stream ended before done";

struct StreamLimits {
  StreamCaps caps;                 // line and event caps
  Millis cancel_check{100};        // how often a silent server's stream looks at the cancel flag
};

// Runs the whole sweep request; posts one BacktestFrame (tagged `generation`) per result or done frame
// through ctx and returns when the stream ends, fails or is cancelled.
base::Status read_event_stream(const ApiContext& ctx, const BacktestStreamRequest& request, const CancelFlag& cancel,
                               uint64_t generation = 0, const StreamLimits& limits = {});

// The one event that reports a failed sweep: status "error", the text as error, counts 0.
BacktestEvent failure_event(std::string error);

// The two steps of the stream's reading that read_event_stream takes on the reply it was given:
//   stream_error_text(body)   what "HTTP {}: {}" shows of an error reply's body: its first
//                             kMaxErrorBodyBytes, cut at a whole character and trimmed; empty
//                             when those bytes are not UTF-8; a read error ends the text
//   stream_event(data)        the event one dispatched event's data posts: none when it is not
//                             one frame, or a frame that is neither a result nor done
std::string stream_error_text(const ByteSource& body);
std::optional<BacktestEvent> stream_event(std::string_view data);

}  // namespace quarndesk::api
