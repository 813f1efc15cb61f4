#include "loglib/channel.h"

namespace loglib {
namespace detail {

void ChannelQueue::clear() {
  // A burst may have grown the buffers far beyond what a steady stream needs: give such
  // buffers back instead of keeping them for the rest of the process.
  constexpr std::size_t kKeepBytes = std::size_t{1} << 20;
  if (bytes.capacity() > kKeepBytes) std::string().swap(bytes);
  if (entries.capacity() * sizeof(std::size_t) > kKeepBytes) std::vector<std::size_t>().swap(entries);
  bytes.clear();
  entries.clear();
  flushes.clear();
}

}  // namespace detail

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

namespace {

// Queues what push adds unless the receiver is gone.
template <class Push>
base::Status enqueue(detail::ChannelState* s, const Push& push) {
  if (!s) return base::Err(kClosedChannelText);
  bool was_empty = false;
  {
    std::lock_guard lock(s->mu);
    if (!s->receiver_alive) return base::Err(kClosedChannelText);
    was_empty = s->queue.empty();
    push(s->queue);
  }
  // The receiver only waits on an empty queue and takes all of it when it wakes, so only the
  // first message of a batch needs to wake it.
  if (was_empty) s->cv.notify_one();
  return {};
}

}  // namespace

base::Status LogSender::send_line(std::string_view line) const {
  return enqueue(s_.get(), [&](detail::ChannelQueue& q) {
    q.bytes.append(line);
    q.entries.push_back(line.size());
  });
}

base::Status LogSender::send(LogMessage&& message) const {
  if (auto* line = std::get_if<LineMessage>(&message)) return send_line(line->line);
  return enqueue(s_.get(), [&](detail::ChannelQueue& q) {
    q.flushes.push_back(std::move(std::get<FlushMessage>(message).ack));
    q.entries.push_back(detail::ChannelQueue::kFlushEntry);
  });
}

LogReceiver::~LogReceiver() {
  if (!s_) return;
  detail::ChannelQueue dropped;
  {
    std::lock_guard lock(s_->mu);
    s_->receiver_alive = false;
    std::swap(dropped, s_->queue);
  }
  // dropped and batch_ go out of scope here, outside the lock: pending flush waiters are
  // released.
}

std::optional<ReceivedMessage> LogReceiver::next() {
  if (entry_ == batch_.entries.size()) {
    batch_.clear();
    entry_ = byte_ = flush_ = 0;
    std::unique_lock lock(s_->mu);
    s_->cv.wait(lock, [&] { return !s_->queue.empty() || s_->senders == 0; });
    if (s_->queue.empty()) return std::nullopt;
    // The emptied buffers go back to the senders, so neither side allocates in a steady stream.
    std::swap(batch_, s_->queue);
  }
  const std::size_t n = batch_.entries[entry_++];
  if (n == detail::ChannelQueue::kFlushEntry) return ReceivedMessage{{}, &batch_.flushes[flush_++]};
  const std::string_view line(batch_.bytes.data() + byte_, n);
  byte_ += n;
  return ReceivedMessage{line, nullptr};
}

std::optional<LogMessage> LogReceiver::recv() {
  std::optional<ReceivedMessage> m = next();
  if (!m) return std::nullopt;
  if (m->flush) return LogMessage{FlushMessage{std::move(*m->flush)}};
  return LogMessage{LineMessage{std::string(m->line)}};
}

std::pair<LogSender, LogReceiver> make_log_channel() {
  auto state = std::make_shared<detail::ChannelState>();
  return {LogSender(state), LogReceiver(state)};
}

}  // namespace loglib
