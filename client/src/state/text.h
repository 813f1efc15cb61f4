#pragma once
// Small text rules shared by the state routines and the dispatcher: what counts as blank and
// how typed numbers are read. Both follow the base library's White_Space and integer rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/numtext.h"
#include "base/text.h"

namespace quarndesk::state {

// The text without leading and trailing Unicode White_Space (a no-break or ideographic space
// typed into a filter counts too); invalid UTF-8 is never white space and stays.
inline std::string_view trim_space(std::string_view text) { return base::trim_white_space(text); }
// Empty after trimming white space.
inline bool is_blank(std::string_view text) { return trim_space(text).empty(); }

// The sign-in fields are all given: address and user name not blank, the password not empty
// (taken exactly as typed: spaces may be part of it). The dispatcher refuses Connect otherwise,
// and the login button is disabled by the same rule.
inline bool login_fields_given(std::string_view url, std::string_view username, std::string_view password) {
  return !is_blank(url) && !is_blank(username) && !password.empty();
}

// A copy of the text as typed, or none when it is blank.
inline std::optional<std::string> unless_blank(const std::string& text) {
  if (is_blank(text)) return std::nullopt;
  return text;
}

// The trimmed text as a signed 64-bit decimal integer (one optional "+" or "-", then ASCII
// digits only); none for an empty text, a sign alone, any other character or an overflow.
inline std::optional<int64_t> parse_i64(std::string_view text) {
  auto r = base::parse_int<int64_t>(trim_space(text));
  if (!r) return std::nullopt;
  return *r;
}

}  // namespace quarndesk::state
