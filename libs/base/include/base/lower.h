#pragma once
// Lower-casing for comparisons that ignore letter case.
//
//   to_lower(s)         the full Unicode lower-case mapping of the whole string (context rules
//                       included: final sigma, U+0130 to "i" + U+0307); ASCII text takes a
//                       byte loop. Bytes that are not valid UTF-8 are copied unchanged, so a
//                       byte search in the result still finds them.
//   append_lower(o, s)  the same, appended to o (keeps o's capacity for per-row loops).
//   ascii_equal_fold(a, b)  equal under ASCII case folding only: same length, A..Z equal a..z,
//                       every other byte identical.

#include <string>
#include <string_view>

namespace base {

std::string to_lower(std::string_view s);
void append_lower(std::string& out, std::string_view s);
bool ascii_equal_fold(std::string_view a, std::string_view b);

}  // namespace base
