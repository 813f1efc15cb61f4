#pragma once
// Result<T>: a value or a human-readable error text.
//
//   base::Result<int> parse(std::string_view s);
//   if (!r) return base::Err(r.error());      // propagate
//   int v = *r;                               // or r.value()
//   base::Result<Port> p = parse(s).transform(to_port);       // a value step that cannot fail
//   base::Result<Conn> c = parse(s).and_then(connect_to);     // a step that can fail
//
// Errors are plain sentences in the system's own form ("request failed: {}"); there are no
// error codes. Reading the value of an error result is a broken invariant and stops the program.
// A component whose error is a small record of its own (a parser's expected/found/position)
// names it as the second argument, Result<T, E>, and fails with base::Fail{e}, or by returning
// the record itself: a value that only the error can be made from becomes the error. A text
// error always goes through base::Err, so a string is never taken for an error by accident.
//
// transform(f) and and_then(f) run f on the value and pass an error on untouched: transform
// wraps what f returns (a void f gives a Result<void, E>), and_then returns f's own Result,
// whose error type must be E. On an rvalue Result the value is moved into f.
//
// Result<void, E> (Status for Result<void>): nothing or an error.
//
// A text error may come in a type of its own made of a std::string (a text with something
// beside it): base::Err converts into it as into std::string, and a Result converts into the
// same Result with the other text type (the value moved over, the text kept, what stood beside
// it dropped when the target is a plain std::string).

#include <functional>
#include <optional>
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
class Result;

namespace detail {

template <class R>
struct IsResult : std::false_type {};
template <class T, class E>
struct IsResult<Result<T, E>> : std::true_type {};

// A value a Result<T, E> takes as its error without base::Fail: E is a record of its own
// (not a text), the value converts to it, and the value could not have been a T.
template <class U, class T, class E>
concept ImplicitError =
    !std::is_same_v<E, std::string> && std::is_convertible_v<U&&, E> &&
    !std::is_same_v<std::remove_cvref_t<U>, Err> && !std::is_same_v<std::remove_cvref_t<U>, Fail<E>> &&
    !IsResult<std::remove_cvref_t<U>>::value && (std::is_void_v<T> || !std::is_constructible_v<T, U&&>);

// A text error type: std::string, or a type made of one.
template <class E>
concept TextError = std::is_base_of_v<std::string, E>;

// Two different text error types.
template <class E, class E2>
concept OtherText = !std::is_same_v<E, E2> && TextError<E> && TextError<E2>;

// What f returns on the value, as a plain type: transform's new value, and_then's Result.
template <class F, class... Args>
using Returned = std::remove_cvref_t<std::invoke_result_t<F, Args...>>;

// and_then's f returns a Result with the caller's error type.
template <class R, class E>
struct ChainsWith : std::false_type {};
template <class T, class E>
struct ChainsWith<Result<T, E>, E> : std::true_type {};

}  // namespace detail

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Err e)  // NOLINT
    requires detail::TextError<E>
      : v_(std::in_place_index<1>, E(std::move(e.message))) {}
  Result(Fail<E> f) : v_(std::in_place_index<1>, std::move(f.error)) {}  // NOLINT
  template <class E2>
    requires(detail::OtherText<E, E2> && std::is_constructible_v<E, E2 &&>)
  Result(Result<T, E2>&& o)  // NOLINT
      : v_(o.ok() ? std::variant<T, E>(std::in_place_index<0>, std::get<0>(std::move(o.v_)))
                  : std::variant<T, E>(std::in_place_index<1>, E(std::get<1>(std::move(o.v_))))) {}
  template <class E2>
    requires(detail::OtherText<E, E2> && std::is_constructible_v<E, const E2&>)
  Result(const Result<T, E2>& o)  // NOLINT
      : v_(o.ok() ? std::variant<T, E>(std::in_place_index<0>, std::get<0>(o.v_))
                  : std::variant<T, E>(std::in_place_index<1>, E(std::get<1>(o.v_)))) {}
  // Another Result is never taken for a value: a Result<bool> would otherwise be made from any
  // Result through its explicit operator bool, and an error would become the value false.
  template <class U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, T> &&
             !std::is_same_v<std::decay_t<U>, Err> && !std::is_same_v<std::decay_t<U>, Fail<E>> &&
             !detail::IsResult<std::decay_t<U>>::value)
  Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT
  template <class U>
    requires detail::ImplicitError<U, T, E>
  Result(U&& error) : v_(std::in_place_index<1>, E(std::forward<U>(error))) {}  // NOLINT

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

  template <class F>
  auto transform(F&& f) & { return transform_of(*this, std::forward<F>(f)); }
  template <class F>
  auto transform(F&& f) const& { return transform_of(*this, std::forward<F>(f)); }
  template <class F>
  auto transform(F&& f) && { return transform_of(std::move(*this), std::forward<F>(f)); }

  template <class F>
  auto and_then(F&& f) & { return and_then_of(*this, std::forward<F>(f)); }
  template <class F>
  auto and_then(F&& f) const& { return and_then_of(*this, std::forward<F>(f)); }
  template <class F>
  auto and_then(F&& f) && { return and_then_of(std::move(*this), std::forward<F>(f)); }

 private:
  void check_ok() const {
    if (!ok()) fatal("Result::value on an error");
  }

  // Self is this Result as &, const& or &&; its value and error are forwarded the same way.
  template <class Self, class F>
  static auto transform_of(Self&& self, F&& f) {
    using V = decltype(std::get<0>(std::forward<Self>(self).v_));
    using U = detail::Returned<F, V>;
    if (!self.ok()) return Result<U, E>(Fail<E>{std::get<1>(std::forward<Self>(self).v_)});
    if constexpr (std::is_void_v<U>) {
      std::invoke(std::forward<F>(f), std::get<0>(std::forward<Self>(self).v_));
      return Result<U, E>();
    } else {
      return Result<U, E>(std::invoke(std::forward<F>(f), std::get<0>(std::forward<Self>(self).v_)));
    }
  }
  template <class Self, class F>
  static auto and_then_of(Self&& self, F&& f) {
    using V = decltype(std::get<0>(std::forward<Self>(self).v_));
    using R = detail::Returned<F, V>;
    static_assert(detail::ChainsWith<R, E>::value, "and_then needs a function returning a Result with the same error type");
    if (!self.ok()) return R(Fail<E>{std::get<1>(std::forward<Self>(self).v_)});
    return std::invoke(std::forward<F>(f), std::get<0>(std::forward<Self>(self).v_));
  }

  template <class, class>
  friend class Result;

  std::variant<T, E> v_;
};

// Result of an operation that has no value on success.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  Result(Err e)  // NOLINT
    requires detail::TextError<E>
      : err_(E(std::move(e.message))) {}
  Result(Fail<E> f) : err_(std::move(f.error)) {}  // NOLINT
  template <class E2>
    requires(detail::OtherText<E, E2> && std::is_constructible_v<E, E2 &&>)
  Result(Result<void, E2>&& o) {  // NOLINT
    if (!o.ok()) err_.emplace(std::move(*o.err_));
  }
  template <class E2>
    requires(detail::OtherText<E, E2> && std::is_constructible_v<E, const E2&>)
  Result(const Result<void, E2>& o) {  // NOLINT
    if (!o.ok()) err_.emplace(*o.err_);
  }
  template <class U>
    requires detail::ImplicitError<U, void, E>
  Result(U&& error) : err_(E(std::forward<U>(error))) {}  // NOLINT

  bool ok() const { return !err_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& error() const {
    if (ok()) fatal("Result::error on a value");
    return *err_;
  }

  template <class F>
  auto transform(F&& f) const& { return transform_of(*this, std::forward<F>(f)); }
  template <class F>
  auto transform(F&& f) && { return transform_of(std::move(*this), std::forward<F>(f)); }

  template <class F>
  auto and_then(F&& f) const& { return and_then_of(*this, std::forward<F>(f)); }
  template <class F>
  auto and_then(F&& f) && { return and_then_of(std::move(*this), std::forward<F>(f)); }

 private:
  template <class Self, class F>
  static auto transform_of(Self&& self, F&& f) {
    using U = detail::Returned<F>;
    if (!self.ok()) return Result<U, E>(Fail<E>{*std::forward<Self>(self).err_});
    if constexpr (std::is_void_v<U>) {
      std::invoke(std::forward<F>(f));
      return Result<U, E>();
    } else {
      return Result<U, E>(std::invoke(std::forward<F>(f)));
    }
  }
  template <class Self, class F>
  static auto and_then_of(Self&& self, F&& f) {
    using R = detail::Returned<F>;
    static_assert(detail::ChainsWith<R, E>::value, "and_then needs a function returning a Result with the same error type");
    if (!self.ok()) return R(Fail<E>{*std::forward<Self>(self).err_});
    return std::invoke(std::forward<F>(f));
  }

  template <class, class>
  friend class Result;

  std::optional<E> err_;  // empty = success
};

using Status = Result<void>;

}  // namespace base
