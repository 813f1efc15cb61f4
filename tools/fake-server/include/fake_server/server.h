#pragma once
// A platform server on loopback for tests and for running the client without a real server.
//
//   auto srv = fake_server::Server::start({});          // 127.0.0.1, a free port
//   srv->script("GET", "/api/strats/list", Script::reply(500, "boom"));
//   ... point a client at srv->base_url() ...
//   srv->requests();                                     // what arrived, in order
//
// Index:
//   Options            - address port, credentials, TLS, pacing of the demo event stream
//   Script             - a raw reply written byte for byte, with pauses, hangs and early closes
//   LoggedRequest      - one request as the server read it
//   Server             - start/stop, scripted replies, the request log, the connection count
//   make_self_signed() - a throw-away certificate for the TLS listener
//
// The server speaks HTTP/1.1 with one request per connection ("Connection: close"), listens on
// 127.0.0.1 only, and answers every demo route only with the right Basic credentials.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace fake_server {

using Millis = std::chrono::milliseconds;

// A throw-away key pair and certificate (PEM) for 127.0.0.1 and localhost, made on the spot.
struct Certificate {
  std::string cert_pem;
  std::string key_pem;
};
base::Result<Certificate> make_self_signed();

struct Options {
  uint16_t port = 0;               // 0: the system picks a free port; see Server::port()
  std::string user = "demo";
  std::string password = "demo";
  std::optional<Certificate> tls;  // set: the listener speaks TLS with this certificate
  Millis stream_pause{0};          // pause between the demo event stream's runs
};

// A reply written exactly as given. Steps run in order; after the last one the connection is
// closed. Helpers build the common shapes; anything else is raw bytes.
class Script {
 public:
  struct Step {
    enum class Kind { Send, Pause, Hang };
    Kind kind = Kind::Send;
    std::string bytes;  // Send
    Millis pause{0};    // Pause
  };

  // A complete reply with Content-Length.
  static Script reply(int status, std::string_view body,
                      std::string_view content_type = "application/json");
  // Only the status line and headers (the caller adds "\r\n" pairs as it needs), no blank line.
  static Script head(int status, std::vector<std::pair<std::string, std::string>> headers = {});
  // A redirect to the given Location.
  static Script redirect(int status, std::string_view location);
  // Accept the request and never answer (until the server stops).
  static Script silence();

  Script& send(std::string bytes);
  Script& pause(Millis ms);
  Script& hang();  // wait until the server stops, then close
  // The body in pieces of `chunk` bytes with `gap` between them (head must be sent first).
  Script& drip(std::string_view body, size_t chunk, Millis gap);

  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

std::string_view status_reason(int status);

struct LoggedRequest {
  std::string method;
  std::string target;  // as on the request line (absolute form when sent to a proxy)
  std::string path;    // without scheme, host and query
  std::string query;   // after "?", undecoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool tls = false;

  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
  // A query parameter, percent-decoded, if present.
  std::optional<std::string> param(std::string_view name) const;
};

class Server {
 public:
  // Binds 127.0.0.1:port and starts serving on threads of its own.
  static base::Result<std::unique_ptr<Server>> start(Options options);
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  uint16_t port() const;
  // "http://127.0.0.1:PORT" (https with TLS), without a trailing "/".
  std::string base_url() const;
  // The Authorization value the demo routes accept.
  std::string authorization() const;

  // Answers requests for this path (no query; method "" matches any) with the script, before
  // any demo route and without a credentials check. `times` < 0: for ever; else that often.
  void script(std::string method, std::string path, Script script, int times = -1);
  void clear_scripts();

  std::vector<LoggedRequest> requests() const;
  // Connections accepted since the start or the last clear_log(), a request read or not: none
  // means nothing reached the server.
  size_t connections() const;
  void clear_log();  // the requests and the connection count

  // Closes the listener, wakes hanging replies, joins every thread. Idempotent.
  void stop();

  struct Impl;

 private:
  explicit Server(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Percent-decoding of one query value ("+" stays "+": the client encodes spaces as %20).
std::string percent_decode(std::string_view s);

}  // namespace fake_server
