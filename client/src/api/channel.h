#pragma once
// A bounded channel for many senders and one receiver: the results channel of the request
// workers.
//
//   auto [tx, rx] = make_channel<Msg>(256);
//   tx.send(msg);      // waits while `capacity` messages are pending; gives the message back
//                      // when the receiver is gone
//   rx.try_receive();  // never waits
//
// The state is shared and reference-counted: a detached worker that still holds a sender may
// outlive the receiver and everything else without touching freed memory.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quarndesk::api {

namespace detail {
template <class T>
struct ChannelState {
  explicit ChannelState(size_t cap) : capacity(cap) {}
  std::mutex mutex;
  std::condition_variable not_full;
  std::deque<T> queue;
  size_t capacity;
  size_t senders = 0;
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  Sender() = default;  // connected to nothing: every send hands the message back
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) { attach(); }
  Sender(const Sender& o) : s_(o.s_) { attach(); }
  Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
  Sender& operator=(Sender o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~Sender() {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    --s_->senders;
  }

  // Waits while the channel is full. Gives the message back when no receiver will take it.
  std::optional<T> send(T msg) const {
    if (!s_) return msg;
    std::unique_lock lock(s_->mutex);
    s_->not_full.wait(lock, [&] { return !s_->receiver_alive || s_->queue.size() < s_->capacity; });
    if (!s_->receiver_alive) return msg;
    s_->queue.push_back(std::move(msg));
    return std::nullopt;
  }

  // Queues without waiting, past the bound if need be. Only for the receiver's own thread,
  // which must never wait on itself; gives the message back when no receiver will take it.
  std::optional<T> send_now(T msg) const {
    if (!s_) return msg;
    std::lock_guard lock(s_->mutex);
    if (!s_->receiver_alive) return msg;
    s_->queue.push_back(std::move(msg));
    return std::nullopt;
  }

  bool connected() const { return s_ != nullptr; }

 private:
  void attach() {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    ++s_->senders;
  }
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& o) noexcept {
    close();
    s_ = std::move(o.s_);
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // The oldest pending message, or none when nothing is pending. Never waits.
  std::optional<T> try_receive() {
    if (!s_) return std::nullopt;
    std::optional<T> out;
    {
      std::lock_guard lock(s_->mutex);
      if (s_->queue.empty()) return std::nullopt;
      out.emplace(std::move(s_->queue.front()));
      s_->queue.pop_front();
    }
    s_->not_full.notify_one();
    return out;
  }

  size_t pending() const {
    if (!s_) return 0;
    std::lock_guard lock(s_->mutex);
    return s_->queue.size();
  }
  size_t sender_count() const {
    if (!s_) return 0;
    std::lock_guard lock(s_->mutex);
    return s_->senders;
  }

 private:
  // Wakes every waiting sender, which then hands its message back; drops what is pending.
  void close() {
    if (!s_) return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(s_->mutex);
      s_->receiver_alive = false;
      dropped.swap(s_->queue);
    }
    s_->not_full.notify_all();
    s_.reset();
  }
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(size_t capacity) {
  auto state = std::make_shared<detail::ChannelState<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace quarndesk::api
