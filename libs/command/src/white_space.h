#pragma once
// The first word of a text, words being separated by Unicode White_Space characters.

#include <optional>
#include <string_view>

namespace command::detail {

// The first word of text; none when text holds no word (empty or only white space).
// Bytes that are not valid UTF-8 count as word characters.
std::optional<std::string_view> first_word(std::string_view text);

}  // namespace command::detail
