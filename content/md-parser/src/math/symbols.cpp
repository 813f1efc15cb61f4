/*
 * Turns a symbol name such as alpha into its Unicode character, using tables built at compile
 * time. kByGroup is the hand-ordered source; it is sorted into kSorted, checked for duplicate
 * names, and indexed by first byte in kFirst. symbol_for_name uses that index to scan one short
 * run of kSorted, while symbol_table hands out the sorted table whole. A new symbol is added to
 * kByGroup alone, with the size raised on both arrays; the order and the index follow from it.
 */
#include "math/symbols.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "md_parser/math.h"

namespace md_parser::math {
namespace {

// The one place where the vocabulary of symbol names lives, grouped as readers look for them.
constexpr std::array<SymbolEntry, 150> kByGroup{{
    // Greek lower case
    {"alpha", "\u03B1"}, {"beta", "\u03B2"}, {"gamma", "\u03B3"}, {"delta", "\u03B4"},
    {"epsilon", "\u03B5"}, {"varepsilon", "\u03B5"}, {"zeta", "\u03B6"}, {"eta", "\u03B7"},
    {"theta", "\u03B8"}, {"vartheta", "\u03D1"}, {"iota", "\u03B9"}, {"kappa", "\u03BA"},
    {"lambda", "\u03BB"}, {"mu", "\u03BC"}, {"nu", "\u03BD"}, {"xi", "\u03BE"},
    {"omicron", "\u03BF"}, {"pi", "\u03C0"}, {"varpi", "\u03D6"}, {"rho", "\u03C1"},
    {"varrho", "\u03F1"}, {"sigma", "\u03C3"}, {"varsigma", "\u03C2"}, {"tau", "\u03C4"},
    {"upsilon", "\u03C5"}, {"phi", "\u03C6"}, {"varphi", "\u03D5"}, {"chi", "\u03C7"},
    {"psi", "\u03C8"}, {"omega", "\u03C9"},
    // Greek upper case
    {"Alpha", "\u0391"}, {"Beta", "\u0392"}, {"Gamma", "\u0393"}, {"Delta", "\u0394"},
    {"Epsilon", "\u0395"}, {"Zeta", "\u0396"}, {"Eta", "\u0397"}, {"Theta", "\u0398"},
    {"Iota", "\u0399"}, {"Kappa", "\u039A"}, {"Lambda", "\u039B"}, {"Mu", "\u039C"},
    {"Nu", "\u039D"}, {"Xi", "\u039E"}, {"Omicron", "\u039F"}, {"Pi", "\u03A0"},
    {"Rho", "\u03A1"}, {"Sigma", "\u03A3"}, {"Tau", "\u03A4"}, {"Upsilon", "\u03A5"},
    {"Phi", "\u03A6"}, {"Chi", "\u03A7"}, {"Psi", "\u03A8"}, {"Omega", "\u03A9"},
    // Letter-like symbols and constants
    {"e", "e"}, {"i", "i"}, {"hbar", "\u210F"}, {"ell", "\u2113"}, {"wp", "\u2118"},
    {"Re", "\u211C"}, {"Im", "\u2111"}, {"aleph", "\u2135"}, {"infty", "\u221E"},
    {"nabla", "\u2207"}, {"partial", "\u2202"}, {"emptyset", "\u2205"}, {"empty", "\u2205"},
    // Big operators and integrals
    {"sum", "\u2211"}, {"prod", "\u220F"}, {"coprod", "\u2210"}, {"int", "\u222B"},
    {"iint", "\u222C"}, {"iiint", "\u222D"}, {"oint", "\u222E"},
    // Operators
    {"pm", "\u00B1"}, {"mp", "\u2213"}, {"times", "\u00D7"}, {"div", "\u00F7"},
    {"ast", "\u2217"}, {"star", "\u22C6"}, {"cdot", "\u22C5"}, {"circ", "\u2218"},
    {"bullet", "\u2022"}, {"oplus", "\u2295"}, {"ominus", "\u2296"}, {"otimes", "\u2297"},
    {"oslash", "\u2298"}, {"odot", "\u2299"}, {"bigcirc", "\u25EF"}, {"diamond", "\u22C4"},
    {"uplus", "\u228E"}, {"sqcap", "\u2293"}, {"sqcup", "\u2294"}, {"cap", "\u2229"},
    {"cup", "\u222A"}, {"wedge", "\u2227"}, {"vee", "\u2228"}, {"setminus", "\u2216"},
    {"amalg", "\u2A3F"}, {"dagger", "\u2020"}, {"ddagger", "\u2021"},
    // Relations
    {"leq", "\u2264"}, {"geq", "\u2265"}, {"neq", "\u2260"}, {"equiv", "\u2261"},
    {"approx", "\u2248"}, {"cong", "\u2245"}, {"sim", "\u223C"}, {"simeq", "\u2243"},
    {"propto", "\u221D"}, {"ll", "\u226A"}, {"gg", "\u226B"}, {"mid", "\u2223"},
    {"parallel", "\u2225"}, {"perp", "\u22A5"}, {"top", "\u22A4"}, {"bot", "\u22A5"},
    {"models", "\u22A8"},
    // Sets and logic
    {"in", "\u2208"}, {"notin", "\u2209"}, {"ni", "\u220B"}, {"notni", "\u220C"},
    {"subset", "\u2282"}, {"supset", "\u2283"}, {"subseteq", "\u2286"}, {"supseteq", "\u2287"},
    {"nsubseteq", "\u2288"}, {"nsupseteq", "\u2289"}, {"forall", "\u2200"},
    {"exists", "\u2203"}, {"nexists", "\u2204"},
    // Arrows
    {"->", "\u2192"}, {"rightarrow", "\u2192"}, {"leftarrow", "\u2190"},
    {"leftrightarrow", "\u2194"}, {"uparrow", "\u2191"}, {"downarrow", "\u2193"},
    {"updownarrow", "\u2195"}, {"Rightarrow", "\u21D2"}, {"Leftarrow", "\u21D0"},
    {"Leftrightarrow", "\u21D4"}, {"Uparrow", "\u21D1"}, {"Downarrow", "\u21D3"},
    {"Updownarrow", "\u21D5"}, {"nearrow", "\u2197"}, {"nwarrow", "\u2196"},
    {"searrow", "\u2198"}, {"swarrow", "\u2199"}, {"mapsto", "\u21A6"},
    {"longmapsto", "\u27FC"},
}};

// string_view compares bytes as unsigned values, so "->" sorts first and capitals come before
// lower case. kFirst relies on this same order.
constexpr bool by_name(const SymbolEntry& a, const SymbolEntry& b) { return a.name < b.name; }

constexpr std::array<SymbolEntry, 150> kSorted = [] {
  auto table = kByGroup;
  std::sort(table.begin(), table.end(), by_name);
  return table;
}();

// adjacent_find compares neighbours only, which is enough because equal names end up side by side
// after the sort. Two names may still share a symbol, as epsilon and varepsilon do.
static_assert(std::adjacent_find(kSorted.begin(), kSorted.end(),
                                 [](const SymbolEntry& a, const SymbolEntry& b) {
                                   return a.name == b.name;
                                 }) == kSorted.end(),
              "symbol names are unique");

// The names that start with byte b are kSorted[kFirst[b], kFirst[b + 1]): a lookup reads a
// handful of entries, and compares the bytes only of those of the same length.
constexpr std::array<std::uint8_t, 257> kFirst = [] {
  // The table size itself is stored as an end position, so it has to fit in a uint8_t.
  static_assert(kSorted.size() < 256);
  std::array<std::uint8_t, 257> t{};
  std::size_t e = 0;
  // e only moves forward, so one pass fills the index. "->" is the one name starting with '-'
  // (45): t[45] is 0 and t[46] is 1. From the byte after 'z' on, each slot holds 150, which gives
  // those bytes an empty range.
  for (std::size_t b = 0; b < t.size(); ++b) {
    while (e < kSorted.size() && static_cast<unsigned char>(kSorted[e].name[0]) < b) ++e;
    t[b] = static_cast<std::uint8_t>(e);
  }
  return t;
}();

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const SymbolEntry> symbol_table() { return kSorted; }

std::string_view symbol_for_name(std::string_view name) {
  // An empty name has no first byte to index with.
  if (name.empty()) return name;
  // char may be signed; without the cast a UTF-8 byte of 0x80 or more could become a negative
  // index.
  const auto b = static_cast<unsigned char>(name[0]);
  // b + 1 is at most 256, which is why kFirst has 257 slots. For "in" the range holds the seven
  // names starting with 'i', and only one of them is two bytes long.
  for (std::size_t i = kFirst[b]; i < kFirst[b + 1]; ++i) {
    if (kSorted[i].name.size() == name.size() && kSorted[i].name == name) return kSorted[i].symbol;
  }
  // An unknown name stands for itself. This view is the caller's own text, not the table's, so it
  // lives only as long as that text.
  return name;
}

}  // namespace md_parser::math
