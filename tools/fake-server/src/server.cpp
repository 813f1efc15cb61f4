/*
 * Runs a small HTTP/1.1 server on the loopback address, plain or over TLS, that serves at most one
 * request per connection. Server::start binds the socket and launches an acceptor thread, which
 * gives each connection its own worker. A worker reads and logs one request, then picks a Script:
 * a matching scripted one first, else a 401 for wrong credentials, else what Demo returns. It
 * plays the steps of that Script onto the connection and closes it. The threads and the Server's
 * methods share one Impl, so stop() has to join the threads before Impl is freed.
 */
#include "fake_server/server.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "base/try.h"
#include "demo.h"
#include "tls.h"

namespace fake_server {
namespace {

// Limits on what a client may send, so a broken client cannot make the server hold unbounded
// memory. A body has the bound the client reads replies with (10 MiB): what it loaded within
// its cap must save within the server's.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 10 * 1024 * 1024;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only, whatever the locale, which is enough for header names and the Expect
// value.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with padding: three bytes form a 24-bit number that is cut into four 6-bit
// indexes. "a:b" is 0x613A62, giving 24, 19, 41, 34 and so "YTpi". One byte left over yields two
// characters and "==", so "a" becomes "YQ=="; two left over yield three and "=".
std::string base64(std::string_view in) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  if (i + 1 == in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// One accepted connection, plain or TLS.
class Conn {
 public:
  // Takes over both handles and releases them in the destructor. A null ssl means a plain
  // connection.
  Conn(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Conn() {
    if (ssl_) {
      // The TLS goodbye needs the socket still open, so it goes first. SSL_free leaves the
      // descriptor open, because SSL_set_fd does not hand over its ownership, hence the separate
      // close.
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::close(fd_);
  }
  // Bytes read, 0 at end of stream or on error.
  size_t read(char* buf, size_t n) {
    if (ssl_) {
      // SSL_read takes an int length; the 1 MiB cap keeps the cast in range for large buffers.
      // write_all caps its pieces for the same reason and loops over the rest.
      int r = SSL_read(ssl_, buf, static_cast<int>(std::min<size_t>(n, 1 << 20)));
      return r > 0 ? static_cast<size_t>(r) : 0;
    }
    for (;;) {
      ssize_t r = ::recv(fd_, buf, n, 0);
      if (r < 0 && errno == EINTR) continue;
      return r > 0 ? static_cast<size_t>(r) : 0;
    }
  }
  bool write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      if (ssl_) {
        int w = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)));
        if (w <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(w));
      } else {
        // MSG_NOSIGNAL turns a closed peer into an error return here; the TLS branch depends on
        // SIGPIPE being ignored in Server::start.
        ssize_t w = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(w));
      }
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
};

// An empty method matches every method, and a times of 0 or less never runs out; take_script
// applies both rules.
struct ScriptEntry {
  std::string method;
  std::string path;
  Script script;
  int times;
};

}  // namespace

// Decodes "%41b" to "Ab" (4 * 16 + 1 = 65). An incomplete or non-hex escape such as "%4" or "%zz"
// is copied through unchanged, and "+" stays "+".
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = hex_value(s[i + 1]), l = hex_value(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::optional<std::string> LoggedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

// Splits on "&" and "=" before decoding, so an encoded separator stays part of its value:
// "q=a%26b&x" gives "a&b" for q. The first matching key wins. A key without "=", like x here,
// gives an empty string, while a missing key gives nullopt.
std::optional<std::string> LoggedRequest::param(std::string_view name) const {
  std::string_view q = query;
  while (!q.empty()) {
    size_t amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    size_t eq = pair.find('=');
    std::string_view key = pair.substr(0, eq);
    if (percent_decode(key) == name)
      return eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

// ---- Script -------------------------------------------------------------------------------

std::string_view status_reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Keeps the status line complete for codes without an entry: 304 goes out as "304 Status".
    default: return "Status";
  }
}

// Leaves out the blank line that ends the head, so a caller can add more header bytes or stop
// halfway. Whoever wants a complete head must send "\r\n" next, as reply() and redirect() do.
Script Script::head(int status, std::vector<std::pair<std::string, std::string>> headers) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + std::string(status_reason(status)) + "\r\n";
  for (auto& [k, v] : headers) h += k + ": " + v + "\r\n";
  Script s;
  s.send(std::move(h));
  return s;
}

Script Script::reply(int status, std::string_view body, std::string_view content_type) {
  std::vector<std::pair<std::string, std::string>> headers;
  // 204 and 304 responses have no body in HTTP, so neither header describing one is sent.
  if (!content_type.empty() && status != 204 && status != 304)
    headers.emplace_back("Content-Type", std::string(content_type));
  if (status != 204 && status != 304)
    headers.emplace_back("Content-Length", std::to_string(body.size()));
  headers.emplace_back("Connection", "close");
  Script s = head(status, std::move(headers));
  s.send("\r\n");
  if (!body.empty()) s.send(std::string(body));
  return s;
}

Script Script::redirect(int status, std::string_view location) {
  Script s = head(status, {{"Location", std::string(location)},
                           {"Content-Length", "0"},
                           {"Connection", "close"}});
  s.send("\r\n");
  return s;
}

Script Script::silence() {
  Script s;
  s.hang();
  return s;
}

Script& Script::send(std::string bytes) {
  steps_.push_back({Step::Kind::Send, std::move(bytes), Millis{0}});
  return *this;
}
Script& Script::pause(Millis ms) {
  steps_.push_back({Step::Kind::Pause, {}, ms});
  return *this;
}
Script& Script::hang() {
  steps_.push_back({Step::Kind::Hang, {}, Millis{0}});
  return *this;
}
// Pauses go between chunks only: 5 bytes with chunk 2 become sends of 2, 2 and 1 bytes with two
// pauses. A chunk of 0 is raised to 1, since the loop would otherwise not advance. An empty body
// adds no step.
Script& Script::drip(std::string_view body, size_t chunk, Millis gap) {
  if (chunk == 0) chunk = 1;
  for (size_t i = 0; i < body.size(); i += chunk) {
    if (i > 0) pause(gap);
    send(std::string(body.substr(i, chunk)));
  }
  return *this;
}

// ---- Server -------------------------------------------------------------------------------

struct Server::Impl {
  // The fields down to authorization are set in Server::start before the acceptor thread exists
  // and are not changed afterwards, so the threads read them without the lock.
  Options options;
  int listen_fd = -1;
  uint16_t port = 0;
  SSL_CTX* ssl_ctx = nullptr;
  std::unique_ptr<Demo> demo;
  std::string authorization;

  // Guards the fields from stopping to workers. Do not hold it while joining a thread that may
  // still be serving, because a worker needs it to finish.
  mutable std::mutex mu;
  std::condition_variable stop_cv;
  bool stopping = false;
  std::vector<ScriptEntry> scripts;
  std::vector<LoggedRequest> log;
  size_t connections = 0;  // accepted, whatever came over them
  std::vector<int> open_fds;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers;
  std::thread acceptor;

  ~Impl() {
    if (ssl_ctx) SSL_CTX_free(ssl_ctx);
  }

  // Sleeps for the pause, or less when the server stops. False when stopping.
  bool wait(Millis ms) {
    std::unique_lock lock(mu);
    // wait_for returns the predicate's value, so a full timeout gives false and is turned into
    // true here. The predicate also keeps a spurious wakeup from cutting the pause short.
    return !stop_cv.wait_for(lock, ms, [&] { return stopping; });
  }
  void wait_for_stop() {
    std::unique_lock lock(mu);
    stop_cv.wait(lock, [&] { return stopping; });
  }

  void accept_loop();
  void serve(int fd);
  // Drops the fd from the list stop() shuts down; called before the fd is closed, so stop()
  // never touches a number the system has handed out again.
  void forget(int fd) {
    std::lock_guard lock(mu);
    open_fds.erase(std::remove(open_fds.begin(), open_fds.end(), fd), open_fds.end());
  }
  std::optional<Script> take_script(const LoggedRequest& req);
};

namespace {

// A reply of the server's own (no pauses in it) written whole: head, blank line and body.
void write_reply(Conn& conn, const Script& reply) {
  for (const Script::Step& step : reply.steps()) conn.write_all(step.bytes);
}

// Reads one request head and body. Empty optional: the client went away or sent garbage (an
// error reply has then been written already when possible).
std::optional<LoggedRequest> read_request(Conn& conn, bool tls) {
  std::string buf;
  char tmp[8192];
  size_t head_end;
  for (;;) {
    head_end = buf.find("\r\n\r\n");
    if (head_end != std::string::npos) break;
    // Checked only after the search for the end of the head failed, and before the next read, so
    // buf can grow past the limit by at most one read of 8192 bytes.
    if (buf.size() > kMaxHead) {
      write_reply(conn, Script::reply(431, "request head too large", "text/plain"));
      return std::nullopt;
    }
    size_t n = conn.read(tmp, sizeof tmp);
    if (n == 0) return std::nullopt;
    buf.append(tmp, n);
  }
  LoggedRequest req;
  req.tls = tls;
  std::string_view head(buf.data(), head_end);
  size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  size_t sp1 = line.find(' ');
  // The target is what lies between the first and the last space. For "GET /a HTTP/1.1" these are
  // at 3 and 6, which leaves the two characters "/a". A line with fewer than two spaces ends the
  // connection.
  size_t sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) return std::nullopt;
  req.method = std::string(line.substr(0, sp1));
  req.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
  while (!rest.empty()) {
    size_t e = rest.find("\r\n");
    std::string_view h = rest.substr(0, e);
    size_t colon = h.find(':');
    if (colon != std::string_view::npos)
      req.headers.emplace_back(std::string(h.substr(0, colon)), std::string(trim_ows(h.substr(colon + 1))));
    if (e == std::string_view::npos) break;
    rest.remove_prefix(e + 2);
  }
  // A proxy sees the absolute form "http://host:port/path"; route it by its path.
  std::string_view target = req.target;
  // The check of the first character keeps a plain path whose query contains "://" from being
  // taken for the absolute form. The search for the slash starts behind the "://", so it finds the
  // start of the path.
  if (size_t scheme = target.find("://"); scheme != std::string_view::npos && target.front() != '/') {
    size_t slash = target.find('/', scheme + 3);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  size_t qm = target.find('?');
  req.path = std::string(target.substr(0, qm));
  if (qm != std::string_view::npos) req.query = std::string(target.substr(qm + 1));

  size_t length = 0;
  if (auto cl = req.header("Content-Length")) {
    length = std::strtoull(cl->c_str(), nullptr, 10);
    if (length > kMaxBody) {
      // Refused before it is read; the rest is read and dropped (its bytes never held), so that
      // the client is not cut off while it still sends and reads the reply.
      write_reply(conn, Script::reply(413, "request body too large", "text/plain"));
      // Part of the body may have arrived together with the head. With a length of 11,000,000 and
      // 1,000 such bytes in buf, 10,999,000 are left to drain.
      size_t left = length - std::min(length, buf.size() - (head_end + 4));
      while (left > 0) {
        const size_t n = conn.read(tmp, std::min(sizeof tmp, left));
        if (n == 0) break;
        left -= n;
      }
      return std::nullopt;
    }
  } else if (req.header("Transfer-Encoding")) {
    write_reply(conn, Script::reply(501, "chunked request bodies are not supported", "text/plain"));
    return std::nullopt;
  }
  // Comes after the size check, so a client that waits for permission is not invited to send a
  // body that is refused. Without this line such a client would hold its body back while the loop
  // below waits for it.
  if (auto expect = req.header("Expect"); expect && iequals(*expect, "100-continue"))
    conn.write_all("HTTP/1.1 100 Continue\r\n\r\n");
  req.body = buf.substr(head_end + 4);
  while (req.body.size() < length) {
    size_t n = conn.read(tmp, std::min(sizeof tmp, length - req.body.size()));
    if (n == 0) return std::nullopt;
    req.body.append(tmp, n);
  }
  // Drops bytes that came in beyond the declared length. Without a Content-Length the length is 0
  // and the body ends up empty.
  req.body.resize(std::min(req.body.size(), length));
  return req;
}

}  // namespace

std::optional<Script> Server::Impl::take_script(const LoggedRequest& req) {
  std::lock_guard lock(mu);
  // Entries are tried in the order they were added, so an earlier match hides later ones for the
  // same path.
  for (auto it = scripts.begin(); it != scripts.end(); ++it) {
    if (it->path != req.path || (!it->method.empty() && it->method != req.method)) continue;
    // Copied before the erase below destroys the entry. With times 2 the first match leaves 1, and
    // the second reaches 0 and removes it.
    Script s = it->script;
    if (it->times > 0 && --it->times == 0) scripts.erase(it);
    return s;
  }
  return std::nullopt;
}

void Server::Impl::serve(int fd) {
  SSL* ssl = nullptr;
  if (ssl_ctx) {
    ssl = SSL_new(ssl_ctx);
    SSL_set_fd(ssl, fd);
    // The handshake runs on the worker thread, so a slow client does not hold up the acceptor.
    if (SSL_accept(ssl) != 1) {  // e.g. the client refused our certificate
      SSL_free(ssl);
      forget(fd);
      ::close(fd);
      return;
    }
  }
  Conn conn(fd, ssl);
  // Declared after conn and therefore destroyed before it, which puts forget() ahead of the close
  // in Conn's destructor on every return below.
  struct Forget {
    Impl* self;
    int fd;
    ~Forget() { self->forget(fd); }
  } forget_on_exit{this, fd};
  std::optional<LoggedRequest> req = read_request(conn, ssl != nullptr);
  if (!req) return;
  {
    std::lock_guard lock(mu);
    // Logged before any reply byte is sent, so a caller that has received its reply finds the
    // request in requests().
    log.push_back(*req);
  }
  Script reply;
  if (auto scripted = take_script(*req)) {
    // Scripted replies come before the credential check, so they also answer requests without an
    // Authorization header.
    reply = std::move(*scripted);
  } else if (req->header("Authorization") != authorization) {
    reply = Script::head(401, {{"WWW-Authenticate", "Basic realm=\"quarn\""},
                               {"Content-Type", "text/plain"},
                               {"Content-Length", "12"},
                               {"Connection", "close"}});
    reply.send("\r\nunauthorized");
  } else {
    // Runs without mu held, so several workers can be inside handle() at once and Demo has to cope
    // with that.
    reply = demo->handle(*req);
  }
  for (const Script::Step& step : reply.steps()) {
    switch (step.kind) {
      case Script::Step::Kind::Send:
        if (!conn.write_all(step.bytes)) return;
        break;
      case Script::Step::Kind::Pause:
        if (!wait(step.pause)) return;
        break;
      case Script::Step::Kind::Hang:
        wait_for_stop();
        return;
    }
  }
}

void Server::Impl::accept_loop() {
  for (;;) {
    pollfd p{listen_fd, POLLIN, 0};
    // The 50 ms timeout lets the loop notice stopping even when no client connects.
    int r = ::poll(&p, 1, 50);
    {
      std::lock_guard lock(mu);
      if (stopping) return;
    }
    if (r <= 0) continue;
    int fd = ::accept(listen_fd, nullptr, nullptr);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mu);
    // stopping may have been set since the check above. stop() has then already gone through
    // open_fds and would not shut this socket down, so no worker may be started for it.
    if (stopping) {
      ::close(fd);
      return;
    }
    open_fds.push_back(fd);
    ++connections;
    // Join finished connections as we go, so a long-running server keeps no dead threads.
    for (auto it = workers.begin(); it != workers.end();) {
      // Joining under mu works only because done is set after serve() has returned, when the
      // thread no longer needs the lock. Joining an unfinished worker here would deadlock in
      // forget().
      if (it->done->load()) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
    // Shared by the thread and its Worker entry, so the flag stays valid when the vector moves its
    // entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers.push_back({std::thread([this, fd, done] {
                         serve(fd);
                         done->store(true);
                       }),
                       done});
  }
}

Server::Server(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Server::~Server() { stop(); }

// Everything the threads use is set up before the acceptor starts; a failure up to then returns an
// error with no thread to join. Ignoring SIGPIPE applies to the whole process.
base::Result<std::unique_ptr<Server>> Server::start(Options options) {
  // OpenSSL writes through plain write(), which raises SIGPIPE when a client has already hung
  // up (tests do that on purpose); a closed peer must be an ordinary write error instead.
  std::signal(SIGPIPE, SIG_IGN);
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  // User "a" with password "b" gives "Basic YTpi"; serve() compares the header with this text
  // exactly, including case.
  impl->authorization = "Basic " + base64(impl->options.user + ":" + impl->options.password);
  impl->demo = std::make_unique<Demo>(impl->options.stream_pause);
  if (impl->options.tls) {
    impl->ssl_ctx = BASE_TRY(make_server_context(*impl->options.tls));
  }
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return base::Err(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, never all interfaces
  addr.sin_port = htons(impl->options.port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    // The message is built before the close, which could overwrite errno.
    std::string err = std::string("cannot listen on 127.0.0.1:") + std::to_string(impl->options.port) +
                      ": " + std::strerror(errno);
    ::close(fd);
    return base::Err(err);
  }
  // Asks for the bound address, because with port 0 the system has picked the port.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  impl->listen_fd = fd;
  impl->port = ntohs(addr.sin_port);
  // Moving the unique_ptr into the Server leaves the Impl at the same address, so the thread's
  // pointer stays valid.
  Impl* raw = impl.get();
  impl->acceptor = std::thread([raw] { raw->accept_loop(); });
  return std::unique_ptr<Server>(new Server(std::move(impl)));
}

uint16_t Server::port() const { return impl_->port; }

std::string Server::base_url() const {
  return std::string(impl_->ssl_ctx ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string Server::authorization() const { return impl_->authorization; }

void Server::script(std::string method, std::string path, Script script, int times) {
  std::lock_guard lock(impl_->mu);
  impl_->scripts.push_back({std::move(method), std::move(path), std::move(script), times});
}

void Server::clear_scripts() {
  std::lock_guard lock(impl_->mu);
  impl_->scripts.clear();
}

// Returns a copy made under the lock, so the caller can go through it while workers keep
// appending.
std::vector<LoggedRequest> Server::requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log;
}

void Server::clear_log() {
  std::lock_guard lock(impl_->mu);
  impl_->log.clear();
  impl_->connections = 0;
}

size_t Server::connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->connections;
}

// The order matters: the flag is set and the sockets shut down under one lock, then sleeping
// workers are woken, then the acceptor is joined so that no new worker can appear, and only then
// are the workers joined. The listening socket is closed last because the acceptor polls it. A
// repeated call returns at once, so the destructor may follow an explicit stop().
void Server::stop() {
  if (!impl_) return;
  {
    std::lock_guard lock(impl_->mu);
    if (impl_->stopping) return;
    impl_->stopping = true;
    // Wake workers blocked in a read from a client that never sends.
    for (int fd : impl_->open_fds) ::shutdown(fd, SHUT_RDWR);
  }
  impl_->stop_cv.notify_all();
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  std::vector<Impl::Worker> workers;
  {
    std::lock_guard lock(impl_->mu);
    // The list is taken out under the lock but joined without it, since each worker still needs mu
    // in forget().
    workers.swap(impl_->workers);
  }
  for (auto& w : workers) w.thread.join();
  ::close(impl_->listen_fd);
}

}  // namespace fake_server
