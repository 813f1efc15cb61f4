#pragma once
// Small text rules shared by the state routines and the dispatcher: what counts as blank and
// how typed numbers are read.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarndesk::state {

// The text without leading and trailing white space (the Unicode White_Space characters, so
// a no-break or ideographic space typed into a filter counts as blank too). Invalid UTF-8 is
// never white space and stays.
std::string_view trim_space(std::string_view text);
// Empty after trimming white space.
bool is_blank(std::string_view text);

// The text trimmed of white space and read as a signed 64-bit decimal integer: one optional
// leading "+" or "-", then ASCII digits only. None for an empty text, a sign alone, any other
// character or a value outside the 64-bit range.
std::optional<int64_t> parse_i64(std::string_view text);

}  // namespace quarndesk::state
