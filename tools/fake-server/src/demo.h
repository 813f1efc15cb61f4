#pragma once
// The demo platform: every REST route of the client with in-memory data that actions change.

#include <chrono>
#include <memory>

#include "fake_server/server.h"

namespace fake_server {

class Demo {
 public:
  explicit Demo(Millis stream_pause);
  ~Demo();
  // The reply to a request whose credentials were already checked.
  Script handle(const LoggedRequest& req);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Small JSON text helpers for the demo replies (writing only).
std::string json_string(std::string_view s);

}  // namespace fake_server
