#pragma once
// Operations on every grammar of the language table at once, on the calling thread:
//
//   status_report()   per grammar: its ABI or why it is not usable, and the state of its six
//                     queries; changes nothing
//   preload_all()     loads every grammar, one after the other
//   rebuild_all()     retires the loaded grammars (their languages stay usable), deletes the
//                     home's grammars/ and build/ (never following a symlink out of the home,
//                     and never while a build writes into them), and builds everything again
//   ensure_for_test(id)  seeds and loads one language's grammar

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "synhl/grammar/registry.h"

namespace synhl::grammar {

struct QueryStatus {
  enum class Kind : std::uint8_t { Absent, Invalid, Valid };
  Kind kind = Kind::Absent;
  std::uint32_t patterns = 0;  // Valid
  friend bool operator==(const QueryStatus&, const QueryStatus&) = default;
};

struct GrammarStatus {
  std::string name;
  std::variant<std::uint32_t, std::string> library;  // the ABI version, or the error text
  std::array<QueryStatus, 6> queries;
};

struct PreloadReport {
  std::vector<std::string> loaded;
  std::vector<std::pair<std::string, std::string>> failed;
};

// The distinct grammars of the language table, in table order (24 names).
std::vector<std::string> table_grammars();

std::vector<GrammarStatus> status_report();
PreloadReport preload_all();
PreloadReport rebuild_all();
bool ensure_for_test(lang::LanguageId id);

}  // namespace synhl::grammar
