#pragma once
// The symbol table behind symbol_for_name, for tests that check it whole.

#include <span>
#include <string_view>

namespace md_parser::math {

struct SymbolEntry {
  std::string_view name;
  std::string_view symbol;  // one character, UTF-8
};

// All 150 entries, sorted by name (byte order).
std::span<const SymbolEntry> symbol_table();

}  // namespace md_parser::math
