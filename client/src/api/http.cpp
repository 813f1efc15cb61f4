#include "api/http.h"
#include "base/try.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "api/curl_lib.h"
#include "api/http_path.h"
#include "base/text.h"

namespace quarndesk::api {
namespace {

using Clock = std::chrono::steady_clock;

// Piecewise reading keeps at most this much unread body before it stops taking data from the
// socket, so a fast server cannot fill memory while the reader is busy with what it has.
constexpr size_t kReadAhead = 256 * 1024;
// Longest single wait inside the transfer loop; deadlines are checked at least this often.
constexpr int kMaxPollMs = 1000;

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string ms_text(Millis ms) { return std::to_string(ms.count()) + " ms"; }

const char* env_first(const std::function<const char*(const char*)>& getenv,
                      std::initializer_list<const char*> names) {
  for (const char* n : names) {
    const char* v = getenv(n);
    if (v && *v) return v;
  }
  return nullptr;
}

}  // namespace

TimeLimits ordinary_limits() {
  return {Millis{120'000}, Millis{10'000}, Millis{10'000}, Millis{60'000}, Millis{0}};
}

TimeLimits streaming_limits() {
  return {Millis{0}, Millis{10'000}, Millis{10'000}, Millis{60'000}, Millis{1'800'000}};
}

ProxySettings proxy_from_env(const std::function<const char*(const char*)>& getenv) {
  ProxySettings p;
  const char* all = env_first(getenv, {"all_proxy", "ALL_PROXY"});
  const char* http = env_first(getenv, {"http_proxy", "HTTP_PROXY"});
  const char* https = env_first(getenv, {"https_proxy", "HTTPS_PROXY"});
  const char* no = env_first(getenv, {"no_proxy", "NO_PROXY"});
  p.http = http ? http : (all ? all : "");
  p.https = https ? https : (all ? all : "");
  p.no_proxy = no ? no : "";
  return p;
}

ProxySettings proxy_from_env() {
  return proxy_from_env([](const char* n) -> const char* { return std::getenv(n); });
}

namespace {

// The body's length as the head's Content-Length gives it; none when it has none or it is not
// a plain decimal number.
std::optional<size_t> announced_length(const ResponseHead& head) {
  const std::optional<std::string> value = head.header("content-length");
  if (!value) return std::nullopt;
  const std::string_view digits = base::trim_white_space(*value);
  size_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return n;
}

}  // namespace

Agent make_agent(bool streaming, const AgentTweaks& tweaks) {
  Agent a;
  if (streaming)
    a.limits = tweaks.streaming.value_or(streaming_limits());
  else
    a.limits = tweaks.ordinary.value_or(ordinary_limits());
  a.proxy = tweaks.proxy ? *tweaks.proxy : proxy_from_env();
  a.ca_file = tweaks.ca_file;
  return a;
}

// One transfer: a curl easy handle driven by a multi handle, so the caller can read the body
// in pieces and every time limit is checked by us between socket events.
struct Response::Impl {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::shared_ptr<const std::string> upload;  // the request's body, shared by its hops
  char errbuf[CURL_ERROR_SIZE] = {};

  ResponseHead head;

  // Body bytes received and not yet handed out: buf[pos..].
  std::string buf;
  size_t pos = 0;
  size_t cap = kReadAhead;
  bool cap_is_limit = false;  // true: more than cap is an error; false: pause the transfer
  bool over_limit = false;
  bool paused = false;

  bool finished = false;
  CURLcode result = CURLE_OK;
  std::string failure;  // our own reason for ending the transfer early (time limits)

  int poll_ms = kMaxPollMs;  // longest wait between checks of the caller's condition

  TimeLimits limits;
  Clock::time_point call_start;
  Clock::time_point hop_start;
  std::optional<Clock::time_point> sent_at;
  std::optional<Clock::time_point> head_at;

  ~Impl() {
    if (multi && easy) curl().multi_remove_handle(multi, easy);
    if (easy) curl().easy_cleanup(easy);
    if (multi) curl().multi_cleanup(multi);
    if (header_list) curl().slist_free_all(header_list);
  }

  size_t buffered() const { return buf.size() - pos; }

  std::string curl_error() const {
    if (over_limit) return "response body is larger than " + std::to_string(cap) + " bytes";
    if (!failure.empty()) return failure;
    if (errbuf[0]) return errbuf;
    return curl().easy_strerror(result);
  }

  static size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Impl*>(user);
    const bool was_done = t->head.done;
    if (!t->head.take_line(std::string_view(data, size * n))) return 0;  // ends the transfer
    if (t->head.done && !was_done) t->head_at = Clock::now();
    return size * n;
  }

  static size_t on_body(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Impl*>(user);
    size_t len = size * n;
    if (t->buffered() + len > t->cap) {
      if (t->cap_is_limit) {
        t->over_limit = true;
        return 0;  // ends the transfer with a write error
      }
      if (t->buffered() > 0) {
        t->paused = true;
        return CURL_WRITEFUNC_PAUSE;  // curl hands the same bytes again after unpausing
      }
    }
    if (t->pos > 0 && t->pos >= t->buf.size() / 2) {
      t->buf.erase(0, t->pos);
      t->pos = 0;
    }
    t->buf.append(data, len);
    return len;
  }

  // The nearest time limit that applies in the current phase, with the text it fails with.
  std::optional<std::pair<Clock::time_point, std::string>> deadline() {
    std::optional<std::pair<Clock::time_point, std::string>> best;
    auto consider = [&](Clock::time_point at, std::string what) {
      if (!best || at < best->first) best.emplace(at, std::move(what));
    };
    if (limits.whole_call.count() > 0)
      consider(call_start + limits.whole_call, "timed out after " + ms_text(limits.whole_call) + " (whole call)");
    if (!head.done) {
      if (sent_at) {
        if (limits.response_head.count() > 0)
          consider(*sent_at + limits.response_head,
                   "timed out after " + ms_text(limits.response_head) + " waiting for the response head");
      } else if (limits.request_head.count() > 0) {
        curl_off_t connected_us = 0;
        curl().easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &connected_us);
        if (connected_us > 0)
          consider(hop_start + std::chrono::microseconds(connected_us) + limits.request_head,
                   "timed out after " + ms_text(limits.request_head) + " sending the request head");
      }
    } else if (limits.body.count() > 0 && head_at) {
      consider(*head_at + limits.body, "timed out after " + ms_text(limits.body) + " reading the body");
    }
    return best;
  }

  void abort_with(std::string why) {
    failure = std::move(why);
    curl().multi_remove_handle(multi, easy);
    finished = true;
  }

  void resume() {
    if (paused && !finished) {
      paused = false;
      curl().easy_pause(easy, CURLPAUSE_CONT);
    }
  }

  // Drives the transfer until `done()` holds or the transfer has ended. False when a time
  // limit ended it (the reason is in `failure`).
  template <class Pred>
  bool pump(Pred done) {
    for (;;) {
      if (done() || finished) return failure.empty();
      int running = 0;
      curl().multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* m = curl().multi_info_read(multi, &queued)) {
        if (m->msg == CURLMSG_DONE) {
          finished = true;
          result = m->data.result;
        }
      }
      if (!sent_at) {
        long request_size = 0;
        curl().easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &request_size);
        if (request_size > 0) sent_at = Clock::now();
      }
      if (done() || finished) return true;
      auto dl = deadline();
      int wait_ms = poll_ms;
      if (dl) {
        auto now = Clock::now();
        if (now >= dl->first) {
          abort_with(dl->second);
          return false;
        }
        auto left = std::chrono::duration_cast<Millis>(dl->first - now).count() + 1;
        wait_ms = static_cast<int>(std::min<long long>(left, poll_ms));
      }
      curl().multi_poll(multi, nullptr, 0, wait_ms, nullptr);
    }
  }
};

namespace {

// Sets up one hop of the request. The error is a description for "request failed".
base::Result<std::unique_ptr<Response::Impl>> start_hop(const Agent& agent, const Request& req,
                                                         const std::shared_ptr<const std::string>& body,
                                                         const std::string& url, const std::string& scheme,
                                                         bool with_authorization, Clock::time_point call_start) {
  auto t = std::make_unique<Response::Impl>();
  t->limits = agent.limits;
  t->call_start = call_start;
  t->hop_start = Clock::now();
  t->multi = curl().multi_init();
  t->easy = curl().easy_init();
  if (!t->multi || !t->easy) return base::Err("cannot create an HTTP transfer");
  CURL* e = t->easy;
  curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are ours: curl would keep the Authorization header on a same-host redirect.
  curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl().easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl().easy_setopt(e, CURLOPT_USERAGENT, "quarndesk/0.3.0");
  if (agent.limits.connect.count() > 0)
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(agent.limits.connect.count()));
  // Proxies are always set explicitly ("" = direct), so curl reads no variable by itself.
  const std::string& proxy = scheme == "https" ? agent.proxy.https : agent.proxy.http;
  curl().easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
  curl().easy_setopt(e, CURLOPT_NOPROXY, agent.proxy.no_proxy.c_str());
  if (!agent.ca_file.empty()) curl().easy_setopt(e, CURLOPT_CAINFO, agent.ca_file.c_str());
  curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);

  auto add_header = [&](std::string line) {
    curl_slist* next = curl().slist_append(t->header_list, line.c_str());
    if (next) t->header_list = next;
    return next != nullptr;
  };
  if (with_authorization && !req.authorization.empty()) {
    if (has_line_break(req.authorization)) return base::Err("the Authorization value holds a line break");
    add_header("Authorization: " + req.authorization);
  }
  for (const auto& [name, value] : req.headers) {
    if (has_line_break(name) || has_line_break(value) || name.find(':') != std::string::npos)
      return base::Err("a request header holds a line break or colon");
    add_header(name + ": " + value);
  }
  // No "Expect: 100-continue" round trip for larger bodies.
  add_header("Expect:");

  switch (req.method) {
    case Method::Get:
      curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case Method::Delete:
      curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
      curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case Method::Post:
    case Method::Put:
      static const auto kNoBody = std::make_shared<const std::string>();
      t->upload = body ? body : kNoBody;
      curl().easy_setopt(e, CURLOPT_POST, 1L);
      curl().easy_setopt(e, CURLOPT_POSTFIELDS, t->upload->data());
      curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->upload->size()));
      if (req.method == Method::Put) curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
      // Without a type of our own curl would label the body as a form.
      if (req.content_type.empty() || has_line_break(req.content_type))
        add_header("Content-Type:");
      else
        add_header("Content-Type: " + req.content_type);
      break;
  }
  curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->header_list);
  curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Response::Impl::on_header);
  curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Response::Impl::on_body);
  curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  if (curl().multi_add_handle(t->multi, e) != CURLM_OK) return base::Err("cannot start an HTTP transfer");
  return t;
}

}  // namespace

// Text of a head that ran over the cap (ours, or curl's own per-line limit, which it reports as
// running out of memory).
std::string head_too_large_text() {
  return "response head is larger than " + std::to_string(kMaxResponseHeadBytes) + " bytes";
}

base::Result<Response> send(const Agent& agent, Request req, const StopCheck& stop) {
  // Every request's one bound, the sign-in and the stream included; before libcurl sees it.
  if (req.url.size() > kMaxUrlBytes) return base::Err(url_too_long());
  // check_url loads libcurl on the first request.
  const CheckedUrl first = BASE_TRY(check_url(req.url));
  std::string url = first.url;
  std::string scheme = first.scheme;
  // The body is held once, by every hop that sends it (a 307 or 308 sends it again) and by the
  // reply that may still be sending it.
  std::shared_ptr<const std::string> body;
  if (req.body) body = std::make_shared<const std::string>(std::move(*req.body));
  req.body.reset();
  const Clock::time_point call_start = Clock::now();
  for (int hop = 0;; ++hop) {
    std::unique_ptr<Response::Impl> t = BASE_TRY(start_hop(agent, req, body, url, scheme, hop == 0, call_start));
    bool stopped = false;
    if (stop.stop) t->poll_ms = static_cast<int>(std::clamp<long long>(stop.every.count(), 1, kMaxPollMs));
    if (!t->pump([&] { return t->head.done || (stop.stop && (stopped = stop.stop())); })) return base::Err(t->failure);
    t->poll_ms = kMaxPollMs;
    if (stopped && !t->head.done) return base::Err(std::string(kSendStopped));
    if (!t->head.done && (t->head.too_large || t->result == CURLE_OUT_OF_MEMORY)) {
      // The status line came: a reply whose reading fails. Otherwise no reply at all.
      if (t->head.status < 200) return base::Err(head_too_large_text());
      t->failure = head_too_large_text();
      return Response(std::move(t));
    }
    if (!t->head.done) {
      if (t->result != CURLE_OK) return base::Err(t->curl_error());
      return base::Err("the connection closed before a complete response head");
    }
    std::optional<std::string> location = redirect_location(t->head);
    if (!location) return Response(std::move(t));
    if (hop + 1 > agent.max_redirects)
      return base::Err("too many redirects (more than " + std::to_string(agent.max_redirects) + ")");
    auto next = check_url(*location, &url);
    if (!next) return base::Err("redirect rejected: " + next.error());
    // Never down from TLS to clear text: what was sent over TLS (the path's names, a body with a
    // password or a configuration's secrets on a 307 or 308) would go to the network as it is.
    if (scheme == "https" && next->scheme == "http") return base::Err(std::string(kHttpsToHttpRefused));
    url = next->url;
    scheme = next->scheme;
    // 303 always, and 301/302 after a POST, continue as a GET without body (what browsers
    // and curl do); 307 and 308 repeat the method and the body.
    const int status = t->head.status;
    if (status == 303 || ((status == 301 || status == 302) && req.method == Method::Post)) {
      req.method = Method::Get;
      body.reset();
      req.content_type.clear();
    }
  }
}

Response::Response(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;
Response::~Response() = default;

int Response::status() const { return impl_->head.status; }

std::optional<std::string> Response::header(std::string_view name) const { return impl_->head.header(name); }

base::Result<std::string> Response::read_all(size_t limit) {
  Impl& t = *impl_;
  if (t.buffered() > limit) {
    t.cap = limit;
    t.over_limit = true;
    return base::Err(t.curl_error());
  }
  t.cap = limit;
  t.cap_is_limit = true;
  // The body is received into one block of the size its head announces (within the limit):
  // grown by doubling, a body of megabytes would be held one and a half times over while each
  // new block takes the old one's bytes, and keep up to its own size unused after.
  t.buf.erase(0, t.pos);
  t.pos = 0;
  if (const std::optional<size_t> length = announced_length(t.head)) t.buf.reserve(std::min(*length, limit));
  t.resume();
  t.pump([] { return false; });
  if (!t.failure.empty() || t.over_limit || t.result != CURLE_OK) return base::Err(t.curl_error());
  // Handed over as it is, not copied: the body is held once while it is decoded.
  std::string out = std::move(t.buf);
  t.buf = std::string();
  return out;
}

base::Result<size_t> Response::read(char* out, size_t n) {
  return read_unless(out, n, [] { return false; }, Millis{kMaxPollMs}).transform([](std::optional<size_t> got) {
    return got.value_or(0);
  });
}

base::Result<std::optional<size_t>> Response::read_unless(char* out, size_t n, const std::function<bool()>& stop,
                                                          Millis check_every) {
  Impl& t = *impl_;
  t.cap = kReadAhead;
  t.cap_is_limit = false;
  if (n == 0) return std::optional<size_t>(0);
  bool stopped = false;
  if (t.buffered() == 0) {
    t.resume();
    t.poll_ms = static_cast<int>(std::clamp<long long>(check_every.count(), 1, kMaxPollMs));
    t.pump([&] { return t.buffered() > 0 || (stopped = stop()); });
    t.poll_ms = kMaxPollMs;
  }
  if (t.buffered() > 0) {
    size_t k = std::min(n, t.buffered());
    std::memcpy(out, t.buf.data() + t.pos, k);
    t.pos += k;
    if (t.pos == t.buf.size()) {
      t.buf.clear();
      t.pos = 0;
    }
    return std::optional<size_t>(k);
  }
  if (!t.failure.empty() || t.result != CURLE_OK) return base::Err(t.curl_error());
  if (stopped && !t.finished) return std::optional<size_t>();
  return std::optional<size_t>(0);
}

}  // namespace quarndesk::api
