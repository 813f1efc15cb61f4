#pragma once
// The log channel: unbounded, many senders, one receiver. Sending never waits.
//
//   auto [tx, rx] = loglib::make_log_channel();
//   tx.send_line("...")                      copies the line into the queue; fails with
//                                            "sending on a closed channel" once the receiver
//                                            is gone
//   tx.send(LogMessage{LineMessage{"..."}})  the same for a message (a line or a flush)
//   rx.next()                                blocks; none once every sender is gone and the
//                                            queue is empty. Takes everything queued in one
//                                            hand-over and answers it in order, so a busy
//                                            writer locks once per batch, not per line
//   rx.recv()                                the same as an owned message
//
// Queued lines sit back to back in one byte buffer; the receiver swaps it for the one it has
// just emptied, so a steady stream of lines allocates nothing on either side.
// When the receiver goes away, queued messages are dropped; a dropped Flush releases its waiter.

#include <condition_variable>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace loglib {

struct LineMessage {
  std::string line;  // one serialised record line, without line feed
};
struct FlushMessage {
  std::promise<void> ack;  // set once the writer has flushed; dropping it releases the waiter too
};
using LogMessage = std::variant<LineMessage, FlushMessage>;

inline constexpr const char* kClosedChannelText = "sending on a closed channel";

namespace detail {

// Messages in the order they were sent: each entry is the length of the next line in bytes,
// or kFlushEntry for the next flush.
struct ChannelQueue {
  static constexpr std::size_t kFlushEntry = static_cast<std::size_t>(-1);
  std::string bytes;
  std::vector<std::size_t> entries;
  std::vector<std::promise<void>> flushes;

  bool empty() const { return entries.empty(); }
  void clear();
};

struct ChannelState {
  std::mutex mu;
  std::condition_variable cv;
  ChannelQueue queue;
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

  base::Status send_line(std::string_view line) const;
  // Takes the message only when it is queued; a refused one is left with the caller.
  base::Status send(LogMessage&& message) const;

 private:
  void release();
  std::shared_ptr<detail::ChannelState> s_;
};

// One message as the receiver hands it out: a line (valid until the next call of next or
// recv), or a flush to answer through *flush.
struct ReceivedMessage {
  std::string_view line;
  std::promise<void>* flush = nullptr;
};

class LogReceiver {
 public:
  explicit LogReceiver(std::shared_ptr<detail::ChannelState> s) : s_(std::move(s)) {}
  LogReceiver(LogReceiver&& other) noexcept = default;
  LogReceiver& operator=(LogReceiver&&) = delete;
  LogReceiver(const LogReceiver&) = delete;
  ~LogReceiver();

  std::optional<ReceivedMessage> next();
  std::optional<LogMessage> recv();

 private:
  std::shared_ptr<detail::ChannelState> s_;
  detail::ChannelQueue batch_;  // taken from the queue; answered up to the cursors below
  std::size_t entry_ = 0;
  std::size_t byte_ = 0;
  std::size_t flush_ = 0;
};

std::pair<LogSender, LogReceiver> make_log_channel();

}  // namespace loglib
