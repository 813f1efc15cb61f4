#pragma once
// A cell read whole as a decimal number: optional sign, digits with an optional point and
// exponent, or inf, infinity, nan in any letter case; untrimmed. Shared by the filter's
// comparisons and the table's sort.

#include <string_view>

#include "base/numtext.h"

namespace ui_components::table {

// Most cells are words: a cheap look at the first byte keeps them off the number reader.
inline bool read_cell_number(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char c = s[0];
  const bool may_be = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'i' || c == 'I' ||
                      c == 'n' || c == 'N';
  if (!may_be) return false;
  auto r = base::parse_f64(s);
  if (!r) return false;
  out = *r;
  return true;
}

}  // namespace ui_components::table
