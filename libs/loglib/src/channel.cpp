#include "loglib/channel.h"

namespace loglib {

LogSender::LogSender(std::shared_ptr<detail::ChannelState> s) : s_(std::move(s)) {
  if (s_) {
    std::lock_guard lock(s_->mu);
    ++s_->senders;
  }
}

LogSender::LogSender(const LogSender& other) : LogSender(other.s_) {}

LogSender& LogSender::operator=(LogSender other) noexcept {
  release();
  s_ = std::move(other.s_);
  return *this;
}

LogSender::~LogSender() { release(); }

void LogSender::release() {
  if (!s_) return;
  {
    std::lock_guard lock(s_->mu);
    --s_->senders;
  }
  s_->cv.notify_all();
  s_.reset();
}

base::Status LogSender::send(LogMessage&& message) const {
  if (!s_) return base::Err(kClosedChannelText);
  bool was_empty = false;
  {
    std::lock_guard lock(s_->mu);
    if (!s_->receiver_alive) return base::Err(kClosedChannelText);
    was_empty = s_->queue.empty();
    s_->queue.push_back(std::move(message));
  }
  // The receiver only waits on an empty queue and takes all of it when it wakes, so only the
  // first message of a batch needs to wake it.
  if (was_empty) s_->cv.notify_one();
  return {};
}

LogReceiver::~LogReceiver() {
  if (!s_) return;
  std::deque<LogMessage> dropped;
  {
    std::lock_guard lock(s_->mu);
    s_->receiver_alive = false;
    dropped.swap(s_->queue);
  }
  // dropped goes out of scope here, outside the lock: pending flush waiters are released.
}

std::optional<LogMessage> LogReceiver::recv() {
  if (batch_.empty()) {
    std::unique_lock lock(s_->mu);
    s_->cv.wait(lock, [&] { return !s_->queue.empty() || s_->senders == 0; });
    if (s_->queue.empty()) return std::nullopt;
    batch_.swap(s_->queue);
  }
  LogMessage m = std::move(batch_.front());
  batch_.pop_front();
  return m;
}

std::pair<LogSender, LogReceiver> make_log_channel() {
  auto state = std::make_shared<detail::ChannelState>();
  return {LogSender(state), LogReceiver(state)};
}

}  // namespace loglib
