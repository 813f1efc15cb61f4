// Any byte string as a sweep's body must read to events or to one error text, never crash or
// grow past its caps; how the bytes are split into reads must not change what is read; every
// event's data must decode to a frame or to an error text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "api/stream_frame.h"
#include "api/stream_lines.h"
#include "base/fatal.h"

namespace {

using quarndesk::api::Chunk;
using quarndesk::api::StreamCaps;

struct Outcome {
  std::vector<std::string> events;
  std::string error;  // empty when the stream ended
  bool operator==(const Outcome&) const = default;
};

Outcome read_in_pieces(std::string_view body, size_t piece, const StreamCaps& caps) {
  size_t at = 0;
  auto source = [&](char* buf, size_t size) -> base::Result<Chunk> {
    const size_t n = std::min({piece, size, body.size() - at});
    std::memcpy(buf, body.data() + at, n);
    at += n;
    return Chunk{n, false};
  };
  Outcome out;
  auto r = quarndesk::api::read_events(
      source, caps, [] { return false; },
      [&](std::string_view data) {
        if (data.size() > caps.max_event) base::fatal("event above its cap");
        out.events.emplace_back(data);
      });
  if (!r) out.error = r.error();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const StreamCaps caps{512, 1024};

  const Outcome whole = read_in_pieces(body, quarndesk::api::kStreamReadBuffer, caps);
  const Outcome split = read_in_pieces(body, piece, caps);
  if (!(whole == split)) base::fatal("the split of the reads changed what was read");

  for (const std::string& e : whole.events) {
    auto frame = quarndesk::api::decode_wire_frame(e);
    if (frame) (void)quarndesk::api::into_backtest_event(std::move(*frame));
    else if (frame.error().empty()) base::fatal("a rejected frame without a reason");
  }
  return 0;
}
