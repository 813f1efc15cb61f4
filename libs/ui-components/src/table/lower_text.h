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
//   lower_ascii_word(w)         the ASCII capitals among the 8 bytes of a word lowered, whatever
//                               their order; bytes beyond ASCII left as they are

#include <cstdint>
#include <string>
#include <string_view>

namespace ui_components::table {

void append_lowered(std::string& out, std::string_view text);
bool is_own_lower(std::string_view text);

// Each byte is its own lane, so no carry crosses into the next: a byte below 0x80 is a capital
// when adding 0x3F carries it past 0x7F ('A' and above) and adding 0x25 does not ('Z' and
// below); a byte of 0x80 and above is left alone.
constexpr uint64_t lower_ascii_word(uint64_t w) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F, kHigh = 0x8080808080808080;
  const uint64_t low = w & kLow7;
  const uint64_t capitals = (low + 0x3F3F3F3F3F3F3F3F) & ~(low + 0x2525252525252525) & ~w & kHigh;
  return w | (capitals >> 2);
}

}  // namespace ui_components::table
