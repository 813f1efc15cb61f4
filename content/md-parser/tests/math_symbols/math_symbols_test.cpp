/*
 * Checks the lookup from math names to Unicode characters, both through chosen examples and by
 * walking the whole table. symbol_for_name answers an unknown name with the name itself, so a miss
 * is no error and has to be recognised by comparing texts.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "base/utf8.h"
#include "math/symbols.h"
#include "md_parser/math.h"

namespace {

using md_parser::math::symbol_for_name;

TEST(MathSymbols, NamesMapToTheirCharacters) {
  struct Case { const char* name; const char* symbol; };
  const Case cases[] = {
      {"alpha", "\u03B1"}, {"Alpha", "\u0391"}, {"phi", "\u03C6"}, {"varphi", "\u03D5"},
      {"epsilon", "\u03B5"}, {"varepsilon", "\u03B5"}, {"leq", "\u2264"}, {"->", "\u2192"},
      {"rightarrow", "\u2192"}, {"Leftrightarrow", "\u21D4"}, {"longmapsto", "\u27FC"},
      {"e", "e"}, {"i", "i"}, {"hbar", "\u210F"}, {"sum", "\u2211"}, {"amalg", "\u2A3F"},
      {"bigcirc", "\u25EF"}, {"perp", "\u22A5"}, {"bot", "\u22A5"}, {"empty", "\u2205"},
      {"nexists", "\u2204"}, {"Omega", "\u03A9"}, {"varsigma", "\u03C2"},
  };
  for (const auto& c : cases) EXPECT_EQ(symbol_for_name(c.name), c.symbol) << c.name;
}

// Near misses show that the whole name must match, with case: "Alphabet" only begins with a known
// name, "alpha " has a space too many, and "->x" goes on after an arrow.
TEST(MathSymbols, OtherNamesComeBackUnchanged) {
  const char* misses[] = {"le", "lt", "neg", "to", "infinity", "Alphabet", "ALPHA", "",
                          "sin", "alpha ", "Sum", "\u03B1", "-", "->x", "zeta2", "\xFF", "~"};
  for (const char* name : misses) EXPECT_EQ(symbol_for_name(name), name) << name;
}

TEST(MathSymbols, TableHoldsOneHundredFiftyNamesForOneHundredFortySixCharacters) {
  const auto table = md_parser::math::symbol_table();
  ASSERT_EQ(table.size(), 150u);
  std::map<std::string, std::set<std::string>> names_of;
  for (const auto& entry : table) {
    EXPECT_GE(entry.name.size(), 1u);
    EXPECT_LE(entry.name.size(), 14u);
    // Counts code points, not bytes: the arrow U+2192 takes three bytes and counts as one.
    EXPECT_EQ(base::utf8_count(entry.symbol), 1u) << entry.name;
    names_of[std::string(entry.symbol)].insert(std::string(entry.name));
    EXPECT_EQ(symbol_for_name(entry.name), entry.symbol) << entry.name;
  }
  // Four characters have two names each and the other 142 have one, which gives 142 + 8 = 150
  // names.
  EXPECT_EQ(names_of.size(), 146u);
  const std::map<std::string, std::set<std::string>> shared = {
      {"\u2192", {"->", "rightarrow"}},
      {"\u22A5", {"bot", "perp"}},
      {"\u2205", {"empty", "emptyset"}},
      {"\u03B5", {"epsilon", "varepsilon"}},
  };
  for (const auto& [symbol, names] : names_of) {
    if (names.size() > 1) {
      // Stops here for an unexpected shared character, since at() below would throw for it.
      ASSERT_TRUE(shared.count(symbol)) << symbol;
      EXPECT_EQ(names, shared.at(symbol));
    }
  }
}

}  // namespace
