#pragma once
// The table's lower-casing of cells. It gives the same text as base::append_lower (the full
// Unicode lower-case mapping of ICU's root locale with its context rule for a final sigma;
// bytes that are not valid UTF-8 copied as they are, each ending the stretch the rule looks
// at), in one pass over the text with no allocation but the output: a long cell costs its
// length once, where the general conversion would cost several copies of it.
//
//   append_lowered(out, text)   appends the lower-cased text to out
//   is_own_lower(text)          no capital ASCII letter and no byte beyond ASCII: the text is
//                               its own lower-cased form (most cells are)

#include <string>
#include <string_view>

namespace ui_components::table {

void append_lowered(std::string& out, std::string_view text);
bool is_own_lower(std::string_view text);

}  // namespace ui_components::table
