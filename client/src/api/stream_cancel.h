#pragma once
// The cancel flag of one backtest sweep: a boolean shared by the UI thread, which sets it, and
// the stream's worker, which reads it before the first line and after every line (and while
// waiting for the server). Copies share one flag; whoever holds it last frees it. A fresh flag
// is made for every sweep.
//
//   CancelFlag flag = make_cancel_flag();   // false
//   request_cancel(flag);                   // from the UI thread
//   cancel_requested(flag);                 // from the worker
//
// Relaxed ordering is enough: the worker only needs to see the change eventually, and nothing
// else is published through the flag. An empty pointer is a flag that is never set.

#include <atomic>
#include <memory>

namespace quarndesk::api {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

inline CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }
inline void request_cancel(const CancelFlag& flag) {
  if (flag) flag->store(true, std::memory_order_relaxed);
}
inline bool cancel_requested(const CancelFlag& flag) { return flag && flag->load(std::memory_order_relaxed); }

}  // namespace quarndesk::api
