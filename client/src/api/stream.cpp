#include "api/stream.h"

#include "api/http_request.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"

namespace quarndesk::api {

// At most 16 KiB, never split inside a character (a few bytes more are read to see whether the
// last character goes on).
std::string stream_error_text(const ByteSource& source) {
  constexpr size_t kLookAhead = 3;
  std::string body(kMaxErrorBodyBytes + kLookAhead, '\0');
  size_t have = 0;
  while (have < body.size()) {
    auto got = source(body.data() + have, body.size() - have);
    if (!got || got->n == 0 || got->stopped) break;
    have += got->n;
  }
  body.resize(have);
  const std::string_view cut = base::utf8_cut(body, kMaxErrorBodyBytes);
  if (!base::utf8_is_valid(cut)) return {};
  return std::string(base::trim_white_space(cut));
}

std::optional<BacktestEvent> stream_event(std::string_view data) {
  auto frame = decode_wire_frame(data);
  if (!frame) return std::nullopt;  // not one frame: dropped, the stream goes on
  return into_backtest_event(std::move(*frame));
}

BacktestEvent failure_event(std::string error) {
  BacktestEvent::Result r;
  r.status = "error";
  r.error = std::move(error);
  return BacktestEvent{std::move(r)};
}

base::Status read_event_stream(const ApiContext& ctx, const BacktestStreamRequest& request, const CancelFlag& cancel,
                               uint64_t generation, const StreamLimits& limits) {
  std::string body = BASE_TRY(stream_body(request));

  Request req;
  req.method = Method::Post;
  req.url = ctx.base_url + std::string(kStreamPath);
  req.authorization = ctx.authorization;
  req.headers.emplace_back("Accept", "text/event-stream");
  req.body = std::move(body);
  req.content_type = std::string(kJsonContentType);
  // A cancel acts in every phase: before sending, while connecting and sending, and while the
  // server has not answered yet (which may last up to the 60 s response-head limit).
  auto cancelled = [&] { return cancel_requested(cancel); };
  if (cancelled()) return {};
  auto sent = send(make_agent(true, ctx.tweaks), std::move(req), StopCheck{cancelled, limits.cancel_check});
  if (!sent && cancelled()) return {};
  if (!sent) return base::Err("request failed: " + sent.error());
  Response& response = *sent;

  // An error reply's text is read whole even after a cancellation: the reply is already here
  // and its text is what the page shows.
  const int status = response.status();
  if (status < 200 || status > 299) {
    const ByteSource body = [&](char* buf, size_t size) -> base::Result<Chunk> {
      return response.read(buf, size).transform([](size_t got) { return Chunk{got, false}; });
    };
    return base::Err("HTTP " + std::to_string(status) + ": " + stream_error_text(body));
  }

  ByteSource source = [&](char* buf, size_t size) -> base::Result<Chunk> {
    return response.read_unless(buf, size, cancelled, limits.cancel_check).transform([](std::optional<size_t> got) {
      return got ? Chunk{*got, false} : Chunk{0, true};
    });
  };
  bool done_seen = false;
  auto on_event = [&](std::string_view data) {
    std::optional<BacktestEvent> event = stream_event(data);
    if (!event) return;
    if (std::holds_alternative<BacktestEvent::Done>(event->v)) done_seen = true;
    post_result(ctx, ApiMsg::BacktestFrame{std::move(*event), generation});
  };
  auto end = read_events(source, limits.caps, cancelled, on_event);
  // A cancelled sweep reports nothing more, even when its connection failed afterwards.
  if (cancel_requested(cancel)) return {};
  if (!end) return base::Err(end.error());
  if (*end == StreamEnd::Ended && !done_seen) return base::Err(kStreamEndedEarly);
  return {};
}

}  // namespace quarndesk::api
