#pragma once
// A page's data slot: nothing yet (never requested, or a request under way), the decoded
// reply, or the error text of a failed request. Request routines empty it; only the result
// handler fills it.

#include <string>
#include <utility>
#include <variant>

#include "base/result.h"

namespace quarndesk::state {

template <class T>
class Loadable {
 public:
  struct Empty {};
  struct Failed { std::string error; };

  Loadable() = default;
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

  void set_empty() { v_.template emplace<0>(); }

  // The value when loaded, else null.
  const T* value() const { return std::get_if<1>(&v_); }
  T* value() { return std::get_if<1>(&v_); }
  // The error text when failed, else null.
  const std::string* error() const {
    const Failed* f = std::get_if<2>(&v_);
    return f ? &f->error : nullptr;
  }

 private:
  template <size_t I, class V>
  Loadable(std::in_place_index_t<I> i, V&& v) : v_(i, std::forward<V>(v)) {}
  std::variant<Empty, T, Failed> v_;
};

}  // namespace quarndesk::state
