#pragma once
// Message mapping: a widget's subtree, built for its own message type, converted into the same
// subtree for the application's message type.
//
//   Element<S>::map(f)             f: S -> T by value, may carry state; gives Element<T>
//   Element<S>::map_with(mapper)   the worker, with a shared MessageMapper<S, T>
//   Handlers<S>::map(mapper)       (handlers.h) the handler record
//
// The result has the same kinds, ids, memo keys, sizes, styles and children in the same order.
// Stored messages (button and toggle messages, key bindings, filled message slots) go through
// the mapper now, children before their parent's own record; callbacks and a text input's
// change callback are wrapped, each wrapper holding one share of the mapper, and convert when
// they fire (a wrapped callback that yields nothing never calls the mapper). Mapping a mapped
// subtree wraps once more, so the first mapping applies, then the second. Texts, spans, paths,
// images, paint and highlight functions are moved, never copied; child lists are new lists in
// the same arena. When the mapper throws, everything built so far and everything of the source
// not yet converted is released and the exception reaches the caller.
//
// This file completes element.h, which includes it.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ui/element/element.h"

namespace ui::element {

template <class Msg>
template <class F>
Element<MappedMessage<F, Msg>> Element<Msg>::map(F f) && {
  using T = MappedMessage<F, Msg>;
  const MessageMapper<Msg, T> mapper = std::make_shared<const std::function<T(Msg)>>(std::move(f));
  return std::move(*this).template map_with<T>(mapper);
}

template <class Msg>
template <class T>
Element<T> Element<Msg>::map_with(const MessageMapper<Msg, T>& mapper) && {
  using Target = Element<T>;
  // The new element's parts are made in place: no part list is moved into it and left behind
  // moved from, to be ended through a switch the compiler cannot follow.
  Target out(std::move(node()));
  typename Target::Parts& parts = out.parts_;
  switch (parts_.index()) {
    case kChildren: {
      ArenaVec<Element>& from = *parts_.template get_if<kChildren>();
      ArenaVec<Target> to(from.arena(), from.size());
      for (Element& c : from) to.push_back(std::move(c).map_with(mapper));
      parts.template emplace<Target::kChildren>(std::move(to));
      break;
    }
    case kMessage:
      parts.template emplace<Target::kMessage>((*mapper)(std::move(*parts_.template get_if<kMessage>())));
      break;
    case kChange: {
      ChangeFn<Msg> inner = std::move(*parts_.template get_if<kChange>());
      parts.template emplace<Target::kChange>(std::make_shared<const std::function<T(std::string)>>(
          [inner = std::move(inner), mapper](std::string edited) -> T {
            return (*mapper)((*inner)(std::move(edited)));
          }));
      break;
    }
    case kScrollChild: {
      std::unique_ptr<Element>& from = *parts_.template get_if<kScrollChild>();
      auto to = std::make_unique<Target>(std::move(*from).map_with(mapper));
      from.reset();
      parts.template emplace<Target::kScrollChild>(std::move(to));
      break;
    }
    default:
      break;
  }
  if (handlers) {
    out.handlers = std::make_unique<Handlers<T>>(std::move(*handlers).template map<T>(mapper));
    handlers.reset();
  }
  return out;
}

}  // namespace ui::element
