#pragma once
// Shared function objects: how elements, hit records and message mapping hold callbacks.
//
//   SharedFn<Sig>          an immutable callable under shared ownership (null = absent)
//   share_fn<Sig>(f)       moves a callable into a new share; a SharedFn<Sig> passes through
//   MessageMapper<S, T>    the function that turns a widget's message S into the application's T
//
// Several holders (the element, its hit record, wrapped callbacks of a mapped tree) keep shares
// of one callback; the last share released destroys it with everything it captured. Callbacks
// run on the UI thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ui::element {

template <class Sig>
using SharedFn = std::shared_ptr<const std::function<Sig>>;

template <class Sig, class F>
SharedFn<Sig> share_fn(F&& f) {
  if constexpr (std::is_same_v<std::remove_cvref_t<F>, SharedFn<Sig>>) {
    return std::forward<F>(f);
  } else {
    return std::make_shared<const std::function<Sig>>(std::forward<F>(f));
  }
}

// A callable that share_fn<Sig> accepts: a SharedFn<Sig> itself or anything std::function<Sig>
// can hold.
template <class F, class Sig>
concept SharedFnSource =
    std::is_same_v<std::remove_cvref_t<F>, SharedFn<Sig>> ||
    (!std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> && std::is_constructible_v<std::function<Sig>, F &&>);

// The mapper receives each source message by value (moved in) and gives the target message.
template <class S, class T>
using MessageMapper = SharedFn<T(S)>;

}  // namespace ui::element
