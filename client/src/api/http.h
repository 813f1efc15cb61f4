#pragma once
// The HTTP/1.1 client under every server request: agents with time limits, sending, and
// reading the reply. Blocking; one agent and one connection per request, nothing shared.
//
// Index:
//   TimeLimits / ordinary_limits() / streaming_limits()  - the two profiles
//   ProxySettings / proxy_from_env()                       - proxies from the environment
//   Agent / AgentTweaks / make_agent()                     - settings of one request
//   Request, Method                                        - what to send
//   StopCheck                                              - gives up waiting for a response head
//   send()                                                 - sends; gives the Response or why none came
//   Response                                               - status, then the body: whole or in pieces,
//                                                            or in pieces until told to stop
//
// Errors here are the client's own descriptions ("timed out after 60000 ms waiting for the
// response head"); the request operations (http_request.h) put them into the four texts the
// pages show. No text made here ever holds the Authorization value or the URL (which may hold
// a user name and password).

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/http_head.h"
#include "base/result.h"

namespace quarndesk::api {

using Millis = std::chrono::milliseconds;

// Time limits of one agent. Zero means "no limit of its own".
struct TimeLimits {
  Millis whole_call{0};     // from opening the connection to the end of the body
  Millis connect{0};        // establishing the connection (TCP and TLS)
  Millis request_head{0};   // sending the request head, once connected
  Millis response_head{0};  // receiving the response head, once the request was sent
  Millis body{0};           // reading the body, once the head arrived
};
TimeLimits ordinary_limits();   // 120 s whole call, 10 s connect, 10 s request head, 60 s response head
TimeLimits streaming_limits();  // no whole-call limit, 10 s, 10 s, 60 s, 1800 s body

// Proxies, as curl takes them: "host:port" or "scheme://host:port"; empty means direct.
struct ProxySettings {
  std::string http;      // for http:// URLs
  std::string https;     // for https:// URLs
  std::string no_proxy;  // comma-separated hosts and domains that go direct; "*" = all
  bool operator==(const ProxySettings&) const = default;
};
// From http_proxy, https_proxy, all_proxy and no_proxy, each in lower case first, then upper
// case (HTTP_PROXY too, which curl itself ignores). A scheme's own variable wins over all_proxy.
// Empty values count as unset. `getenv` is injectable for tests.
ProxySettings proxy_from_env(const std::function<const char*(const char*)>& getenv);
ProxySettings proxy_from_env();

// Overrides of the agent profiles, for one server. Tests shorten the limits or trust their own
// certificate; the program leaves everything unset.
struct AgentTweaks {
  std::optional<TimeLimits> ordinary;
  std::optional<TimeLimits> streaming;
  std::optional<ProxySettings> proxy;  // unset: from the environment
  std::string ca_file;                 // PEM bundle to trust instead of the system's; "" = system
};

struct Agent {
  TimeLimits limits;
  ProxySettings proxy;
  int max_redirects = 10;  // followed by hand, never carrying the Authorization header
  std::string ca_file;     // "" = the system's CA bundle
};
// A new agent with the profile's limits (streaming off: ordinary requests and the sign-in).
Agent make_agent(bool streaming, const AgentTweaks& tweaks = {});

enum class Method { Get, Post, Put, Delete };

struct Request {
  Method method = Method::Get;
  std::string url;
  std::string authorization;        // "Authorization" value; sent to this URL only, never to a redirect target
  std::optional<std::string> body;  // POST and PUT; a POST without body sends an empty one
  std::string content_type;         // of the body; "" sends none
  std::vector<std::pair<std::string, std::string>> headers;  // further headers, e.g. Accept
};

// A caller's reason to stop waiting before the response head arrives (a cancelled sweep): asked
// at least every `every` while connecting, sending and waiting for the head.
struct StopCheck {
  std::function<bool()> stop;  // empty: never
  Millis every{100};
};
// The error of a send() that gave up because its StopCheck said so.
inline constexpr std::string_view kSendStopped = "stopped before the response head arrived";

// A response whose head has arrived. Move-only; owns the connection until destroyed.
class Response {
 public:
  Response(Response&&) noexcept;
  Response& operator=(Response&&) noexcept;
  ~Response();

  int status() const;
  // The first header of that name (case-insensitive).
  std::optional<std::string> header(std::string_view name) const;

  // The rest of the body, at most `limit` bytes; more is an error and stops the transfer.
  base::Result<std::string> read_all(size_t limit);
  // Up to `n` bytes into `buf`; 0 at the end of the body.
  base::Result<size_t> read(char* buf, size_t n);
  // Like read(), but gives up waiting for data once `stop()` holds, which is asked at least
  // every `check_every` while nothing arrives: then none, with the transfer left as it is.
  // Lets a long-lived stream notice a cancellation while the server is silent.
  base::Result<std::optional<size_t>> read_unless(char* buf, size_t n, const std::function<bool()>& stop,
                                                  Millis check_every);

  struct Impl;

 private:
  friend base::Result<Response> send(const Agent&, Request, const StopCheck&);
  explicit Response(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The error of a send() told to follow a redirect from an https URL to an http one: refused,
// whatever the method and the status, so that nothing sent over TLS goes on in clear.
inline constexpr std::string_view kHttpsToHttpRefused = "redirect from https to http refused";

// Sends the request and waits for the head of the final response, following redirects (at most
// max_redirects, to http or https, never from https to http). Any status comes back as a
// response. The error says why no response came; a URL over kMaxUrlBytes (http_path.h) is not
// sent at all.
base::Result<Response> send(const Agent& agent, Request request, const StopCheck& stop = {});

}  // namespace quarndesk::api
