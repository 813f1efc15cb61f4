#pragma once
// Result<T>: a value or a human-readable error text.
//
//   base::Result<int> parse(std::string_view s);
//   if (!r) return base::Err(r.error());      // propagate
//   int v = *r;                               // or r.value()
//
// Errors are plain sentences in the system's own form ("request failed: {}"); there are no
// error codes. Reading the value of an error result is a broken invariant and stops the program.
// A component whose error is a small record of its own (a parser's expected/found/position)
// names it as the second argument, Result<T, E>, and fails with base::Fail{e}.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/fatal.h"

namespace base {

// The error side of a Result. Implicitly converts into any Result<T>.
struct Err {
  std::string message;
  explicit Err(std::string m) : message(std::move(m)) {}
};

// The error side of a Result<T, E> whose error is not a text.
template <class E>
struct Fail {
  E error;
};
template <class E>
Fail(E) -> Fail<E>;

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Err e)  // NOLINT
    requires std::is_same_v<E, std::string>
      : v_(std::in_place_index<1>, std::move(e.message)) {}
  Result(Fail<E> f) : v_(std::in_place_index<1>, std::move(f.error)) {}  // NOLINT
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, Err> && !std::is_same_v<std::decay_t<U>, Fail<E>> &&
             !std::is_same_v<std::decay_t<U>, Result>)
  Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { check_ok(); return std::get<0>(v_); }
  const T& value() const& { check_ok(); return std::get<0>(v_); }
  T&& value() && { check_ok(); return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error; only valid when !ok().
  const E& error() const {
    if (ok()) fatal("Result::error on a value");
    return std::get<1>(v_);
  }

  T value_or(T fallback) const& { return ok() ? std::get<0>(v_) : std::move(fallback); }

 private:
  void check_ok() const {
    if (!ok()) fatal("Result::value on an error");
  }
  std::variant<T, E> v_;
};

// Result of an operation that has no value on success.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Err e) : err_(std::move(e.message)), failed_(true) {}  // NOLINT
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const {
    if (ok()) fatal("Result::error on a value");
    return err_;
  }

 private:
  std::string err_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace base
