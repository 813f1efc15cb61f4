/*
 * Gives each thread a number and a label such as "main#1", or "7#7" without a name, cached both
 * plain and as a JSON string. The data is thread-local, so only the counter is shared: info()
 * draws the number on first use, and labelled() builds the texts again after set_thread_name()
 * clears ready.
 */
#include "loglib/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "json/write.h"

namespace loglib {
namespace {

std::atomic<std::uint64_t> next_id{1};

struct ThreadInfo {
  std::uint64_t id = 0;
  std::string name;
  std::string label;
  std::string label_json;
  bool ready = false;
};

ThreadInfo& info() {
  thread_local ThreadInfo t;
  if (t.id == 0) {
    // Relaxed order is enough, since the numbers only have to differ.
    t.id = next_id.fetch_add(1, std::memory_order_relaxed);
    // The process's first thread is the one whose kernel thread id equals the process id.
    if (static_cast<pid_t>(syscall(SYS_gettid)) == getpid()) t.name = "main";
  }
  return t;
}

ThreadInfo& labelled() {
  ThreadInfo& t = info();
  if (!t.ready) {
    const std::string id = std::to_string(t.id);
    t.label = (t.name.empty() ? id : t.name) + "#" + id;
    t.label_json.clear();
    json::write_string(t.label_json, t.label);
    t.ready = true;
  }
  return t;
}

}  // namespace

const std::string& thread_label() { return labelled().label; }
const std::string& thread_label_json() { return labelled().label_json; }

void set_thread_name(std::string_view name) {
  ThreadInfo& t = info();
  t.name = std::string(name);
  t.ready = false;
  // Linux refuses thread names over 15 bytes; the label keeps the full name.
  const std::string system_name(name.substr(0, 15));
  pthread_setname_np(pthread_self(), system_name.c_str());
}

}  // namespace loglib
