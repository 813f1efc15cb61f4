#pragma once
// A page's data slot: nothing yet (never requested, or a request under way), the decoded
// reply, or the error text of a failed request. Request routines empty it; only the result
// handler fills it.
//
// The content changes only by putting a new slot in its place (or emptying it), and every new
// content gets a new version number, process-wide; copies keep theirs. So two slots with the
// same version hold the same content, and a view may keep what it worked out from one (a
// table's order and texts) while the version stays.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "base/result.h"

namespace quarndesk::state {

// One count for the slots of every type.
inline std::atomic<std::uint64_t> loadable_versions{0};

template <class T>
class Loadable {
 public:
  struct Empty {};
  struct Failed { std::string error; };

  Loadable() = default;
  Loadable(const Loadable&) = default;
  Loadable& operator=(const Loadable&) = default;
  // What is left behind holds other content (moved from), so it takes a new version.
  Loadable(Loadable&& o) noexcept : v_(std::move(o.v_)), version_(o.version_) { o.version_ = next_version(); }
  Loadable& operator=(Loadable&& o) noexcept {
    v_ = std::move(o.v_);
    version_ = o.version_;
    o.version_ = next_version();
    return *this;
  }
  ~Loadable() = default;
  static Loadable loaded(T value) { return Loadable(std::in_place_index<1>, std::move(value)); }
  static Loadable failed(std::string error) {
    return Loadable(std::in_place_index<2>, Failed{std::move(error)});
  }
  // A reply: the value, or the error text.
  static Loadable from(base::Result<T> r) {
    if (r) return loaded(std::move(*r));
    return failed(r.error());
  }

  bool is_empty() const { return v_.index() == 0; }
  bool is_loaded() const { return v_.index() == 1; }
  bool is_failed() const { return v_.index() == 2; }

  void set_empty() {
    v_.template emplace<0>();
    version_ = next_version();
  }

  // The value when loaded, else null. Read only: a new value comes as a new slot.
  const T* value() const { return std::get_if<1>(&v_); }
  // The error text when failed, else null.
  const std::string* error() const {
    const Failed* f = std::get_if<2>(&v_);
    return f ? &f->error : nullptr;
  }

  std::uint64_t version() const { return version_; }

 private:
  template <size_t I, class V>
  Loadable(std::in_place_index_t<I> i, V&& v) : v_(i, std::forward<V>(v)) {}
  static std::uint64_t next_version() { return loadable_versions.fetch_add(1, std::memory_order_relaxed) + 1; }

  std::variant<Empty, T, Failed> v_;
  std::uint64_t version_ = next_version();
};

}  // namespace quarndesk::state
