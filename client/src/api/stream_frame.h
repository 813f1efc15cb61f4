#pragma once
// The frames of the backtest sweep stream: one JSON value per event, tagged by its
// "event_type" member, and what becomes of each.
//
//   "result"         WireFrame::Result        one finished run      -> BacktestEvent::Result
//   "orders"         WireFrame::Orders        orders of one run     -> nothing (read and dropped)
//   "order_updates"  WireFrame::OrderUpdates  order updates of one  -> nothing (read and dropped)
//   "done"           WireFrame::Done          the end of the sweep  -> BacktestEvent::Done
//
// Object form: the tag may stand anywhere among the members; members that are not fields of the
// variant are ignored; any member given twice, a missing or unknown tag, or a field of the wrong
// kind rejects the frame. Array form: the tag first, then the variant's fields by position.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "api/messages.h"
#include "base/result.h"
#include "json/raw.h"

namespace quarndesk::api {

struct WireFrame {
  using Result = BacktestEvent::Result;
  struct Orders {
    std::optional<std::string> execution_id;
    json::RawValue orders;  // null when missing
  };
  struct OrderUpdates {
    std::optional<std::string> execution_id;
    json::RawValue order_updates;  // null when missing
  };
  using Done = BacktestEvent::Done;

  std::variant<Result, Orders, OrderUpdates, Done> v;
};

// The whole text must be exactly one frame (JSON white space around it allowed). The error
// says why a frame was rejected; the stream drops such frames without showing it.
base::Result<WireFrame> decode_wire_frame(std::string_view text);

// Result and Done become events, moved unchanged; Orders and OrderUpdates give none.
std::optional<BacktestEvent> into_backtest_event(WireFrame frame);

}  // namespace quarndesk::api
