#pragma once
// JSON requests: the request operations of http_request.h followed by decoding the 2xx body as
// the reply type. The whole body must be exactly one value of that type, white space around it
// allowed; anything else fails with "unexpected response shape: {}" and the reader's words.
//
//   auto r = get_json<std::vector<StrategyOverview>>(target, "/api/strats/overview");
//   auto s = put_json<std::string>(target, RequestPath("/api/strats/config?strategy=").value(name), body);

#include <string>
#include <string_view>

#include "api/http_request.h"
#include "json/decode.h"
#include "json/value.h"

namespace quarndesk::api {

// Decodes a 2xx body's text as T.
template <class T>
Reply<T> decode_reply_text(std::string_view text) {
  auto value = json::from_text<T>(text);
  if (!value) return base::Fail{unexpected_shape(value.error())};
  return std::move(*value);
}

// Decodes a 2xx body handed over as T: a raw value that is most of the body (a configuration,
// a strategy's state) keeps the body rather than a copy of itself.
template <class T>
Reply<T> decode_reply_body(std::string text) {
  auto value = json::from_owned_text<T>(std::move(text));
  if (!value) return base::Fail{unexpected_shape(value.error())};
  return std::move(*value);
}

// Decodes a 2xx body as T.
template <class T>
Reply<T> decode_reply(Reply<std::string> body) {
  return std::move(body).and_then([](std::string&& text) { return decode_reply_body<T>(std::move(text)); });
}

template <class T>
Reply<T> get_json(const Target& target, const RequestPath& path) {
  return decode_reply<T>(fetch_reply_body(target, Method::Get, path));
}

// `body` is the request body as the body writers give it (JSON text).
template <class T>
Reply<T> put_json(const Target& target, const RequestPath& path, std::string body) {
  return decode_reply<T>(fetch_reply_body(target, Method::Put, path, std::move(body)));
}

template <class T>
Reply<T> post_json(const Target& target, const RequestPath& path, std::string body) {
  return decode_reply<T>(fetch_reply_body(target, Method::Post, path, std::move(body)));
}

}  // namespace quarndesk::api
