#include "api/stream.h"

#include "api/http_request.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"

namespace quarndesk::api {
namespace {

// The start of an error reply's body: at most 16 KiB, never split inside a character (a few
// bytes more are read to see whether the last character goes on). A body that is not UTF-8 gives
// an empty text; a read error just ends the text. Read whole even after a cancellation: the
// reply is already here and its text is what the page shows.
std::string error_body(Response& response) {
  constexpr size_t kLookAhead = 3;
  std::string body(kMaxErrorBodyBytes + kLookAhead, '\0');
  size_t have = 0;
  while (have < body.size()) {
    auto got = response.read(body.data() + have, body.size() - have);
    if (!got || *got == 0) break;
    have += *got;
  }
  body.resize(have);
  const std::string_view cut = base::utf8_cut(body, kMaxErrorBodyBytes);
  if (!base::utf8_is_valid(cut)) return {};
  return std::string(base::trim_white_space(cut));
}

}  // namespace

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
  auto sent = send(make_agent(true, ctx.tweaks), req, StopCheck{cancelled, limits.cancel_check});
  if (!sent && cancelled()) return {};
  if (!sent) return base::Err("request failed: " + sent.error());
  Response& response = *sent;

  const int status = response.status();
  if (status < 200 || status > 299)
    return base::Err("HTTP " + std::to_string(status) + ": " + error_body(response));

  ByteSource source = [&](char* buf, size_t size) -> base::Result<Chunk> {
    return response.read_unless(buf, size, cancelled, limits.cancel_check).transform([](std::optional<size_t> got) {
      return got ? Chunk{*got, false} : Chunk{0, true};
    });
  };
  bool done_seen = false;
  auto on_event = [&](std::string_view data) {
    auto frame = decode_wire_frame(data);
    if (!frame) return;  // not one frame: dropped, the stream goes on
    std::optional<BacktestEvent> event = into_backtest_event(std::move(*frame));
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
