#pragma once
// BASE_TRY(expr): the value of a Result expression; on an error, the enclosing function returns
// that error at once. It stands for the two lines every fallible step would otherwise take:
//
//   auto parsed = parse(text);                         auto parsed = BASE_TRY(parse(text));
//   if (!parsed) return base::Err(parsed.error());
//   BASE_TRY(write_all(file, bytes));                  // a Status: only the error matters
//
// The enclosing function returns a Result with the same error type (a text error is passed on
// as base::Err, any other as base::Fail). The value is moved out of the Result, so the macro
// takes the Result by value: give it the call, not a Result that is used again afterwards.
// It is a statement expression (GCC and clang): the one macro of this library that returns
// from its caller, named so that the return is not missed.

#include <string>
#include <type_traits>
#include <utility>

#include "base/result.h"

namespace base::detail {

template <class T, class E>
auto propagated(const Result<T, E>& failed) {
  if constexpr (std::is_same_v<E, std::string>) {
    return Err(failed.error());
  } else {
    return Fail<E>{failed.error()};
  }
}

template <class T, class E>
T tried_value(Result<T, E>&& ok) {
  if constexpr (!std::is_void_v<T>) return std::move(ok).value();
}

}  // namespace base::detail

#define BASE_TRY(...)                                                                  \
  ({                                                                                   \
    auto base_try_result_ = (__VA_ARGS__);                                             \
    if (!base_try_result_) return ::base::detail::propagated(base_try_result_);        \
    ::base::detail::tried_value(std::move(base_try_result_));                          \
  })
