// quarn-fake-server: the demo platform server on 127.0.0.1, for running the client locally.
//
//   quarn-fake-server [--port N] [--user NAME] [--password TEXT] [--stream-pause-ms N]
//
// Prints the address it took (port 0 picks a free one) and the credentials, then serves until
// interrupted.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fake_server/server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage(const char* error) {
  if (error) std::fprintf(stderr, "quarn-fake-server: %s\n", error);
  std::fprintf(error ? stderr : stdout,
               "usage: quarn-fake-server [--port N] [--user NAME] [--password TEXT] [--stream-pause-ms N]\n"
               "Serves the demo platform on 127.0.0.1 (port 0: any free port).\n");
  return error ? 2 : 0;
}

bool parse_uint(const char* s, unsigned long max, unsigned long& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(s, &end, 10);
  if (errno || *end || s[0] == '-' || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fake_server::Options opts;
  opts.port = 8090;
  opts.stream_pause = fake_server::Millis{400};
  // Every option takes one value after it.
  for (int i = 1; i < argc; i += 2) {
    std::string_view a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    unsigned long n = 0;
    if (a == "--help" || a == "-h") return usage(nullptr);
    if (a == "--port") {
      if (!parse_uint(v, 65535, n)) return usage("--port needs a number from 0 to 65535");
      opts.port = static_cast<uint16_t>(n);
    } else if (a == "--user") {
      if (!v) return usage("--user needs a name");
      opts.user = v;
    } else if (a == "--password") {
      if (!v) return usage("--password needs a text");
      opts.password = v;
    } else if (a == "--stream-pause-ms") {
      if (!parse_uint(v, 600000, n)) return usage("--stream-pause-ms needs a number of milliseconds");
      opts.stream_pause = fake_server::Millis{static_cast<long>(n)};
    } else {
      return usage(("unknown argument: " + std::string(a)).c_str());
    }
  }
  auto server = fake_server::Server::start(opts);
  if (!server) {
    std::fprintf(stderr, "quarn-fake-server: %s\n", server.error().c_str());
    return 1;
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  // Demo credentials only: this server holds no real data and listens on loopback alone.
  // The last line names the port alone, for scripts that started it with --port 0.
  std::printf("quarn-fake-server: listening on %s\nquarn-fake-server: user %s, password %s\nport %u\n",
              (*server)->base_url().c_str(), opts.user.c_str(), opts.password.c_str(), (*server)->port());
  std::fflush(stdout);
  while (!g_stop) pause();
  (*server)->stop();
  return 0;
}
