#pragma once
// The log channel: unbounded, many senders, one receiver. Sending never waits.
//
//   auto [tx, rx] = loglib::make_log_channel();
//   tx.send(LogMessage{LineMessage{"..."}})   fails with "sending on a closed channel" once the
//                                            receiver is gone
//   rx.recv()                                blocks; none once every sender is gone and the
//                                            queue is empty. Takes everything queued in one
//                                            hand-over and answers it in order, so a busy
//                                            writer locks once per batch, not per line
//
// When the receiver goes away, queued messages are dropped; a dropped Flush releases its waiter.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/result.h"

namespace loglib {

struct LineMessage {
  std::string line;  // one serialised record, without line feed
};
struct FlushMessage {
  std::promise<void> ack;  // set once the writer has flushed; dropping it releases the waiter too
};
using LogMessage = std::variant<LineMessage, FlushMessage>;

inline constexpr const char* kClosedChannelText = "sending on a closed channel";

namespace detail {
struct ChannelState {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<LogMessage> queue;
  std::size_t senders = 0;
  bool receiver_alive = true;
};
}  // namespace detail

class LogSender {
 public:
  LogSender() = default;
  explicit LogSender(std::shared_ptr<detail::ChannelState> s);
  LogSender(const LogSender& other);
  LogSender(LogSender&& other) noexcept : s_(std::move(other.s_)) {}
  LogSender& operator=(LogSender other) noexcept;
  ~LogSender();

  // Takes the message only when it is queued; a refused one is left with the caller.
  base::Status send(LogMessage&& message) const;

 private:
  void release();
  std::shared_ptr<detail::ChannelState> s_;
};

class LogReceiver {
 public:
  explicit LogReceiver(std::shared_ptr<detail::ChannelState> s) : s_(std::move(s)) {}
  LogReceiver(LogReceiver&& other) noexcept = default;
  LogReceiver& operator=(LogReceiver&&) = delete;
  LogReceiver(const LogReceiver&) = delete;
  ~LogReceiver();

  std::optional<LogMessage> recv();

 private:
  std::shared_ptr<detail::ChannelState> s_;
  std::deque<LogMessage> batch_;  // taken from the queue, not answered yet
};

std::pair<LogSender, LogReceiver> make_log_channel();

}  // namespace loglib
