/*
 * Turns a syntax capture's name into a colour style and a priority, for a dark and a light
 * palette. A lookup goes through find, which tries the full name in one table and then the part
 * before the first dot in another, and the row it returns names palette colours that colour()
 * resolves to RGB. The one piece of mutable state is the dark flag, which set_dark writes and the
 * theme_ functions and the one-argument style_for_capture read at the time of the call. Styles
 * already handed out therefore keep the old palette's colours after a switch.
 */
#include "synhl/style.h"

#include <array>
#include <atomic>

namespace synhl::highlight {
namespace {

// Relaxed order is enough because the flag guards no other data: the tables it selects from are
// constants. Two reads in a row may still see different values, so work that must keep to one
// palette should read it once and pass it on.
std::atomic<bool> g_dark{true};

// The enumerators are indices into kPalette, so a new colour needs its entry at the same position
// there.
enum class Colour : std::uint8_t { None, Bg, BgAlt, Fg, Red, Blue, Cyan, Orange, Green, Comment, Purple, Yellow };

struct Pair {
  Rgb dark, light;
};
// Indexed by Colour (None has no entry of its own).
constexpr std::array<Pair, 12> kPalette{{
    {{0, 0, 0}, {0, 0, 0}},
    {{0x0b, 0x0e, 0x16}, {0xe1, 0xe2, 0xe7}},
    {{0x10, 0x13, 0x1d}, {0xe1, 0xe2, 0xe7}},
    {{0xc0, 0xca, 0xf5}, {0x34, 0x3b, 0x58}},
    {{0xf7, 0x76, 0x8e}, {0xf5, 0x2a, 0x65}},
    {{0x7a, 0xa2, 0xf7}, {0x2e, 0x7d, 0xe9}},
    {{0x7d, 0xcf, 0xff}, {0x00, 0x71, 0x97}},
    {{0xff, 0x9e, 0x64}, {0xb1, 0x5c, 0x00}},
    {{0x9e, 0xce, 0x6a}, {0x58, 0x75, 0x39}},
    {{0x4a, 0x52, 0x70}, {0x96, 0x99, 0xa3}},
    {{0xbb, 0x9a, 0xf7}, {0x98, 0x54, 0xf1}},
    {{0xe0, 0xaf, 0x68}, {0x8c, 0x6c, 0x3e}},
}};

// None resolves to the black filler entry, so a caller for which None means "leave unset" has to
// test for it first, as style_for_capture does.
Rgb colour(Colour c, bool dark) {
  const Pair& p = kPalette[static_cast<std::size_t>(c)];
  return dark ? p.dark : p.light;
}

struct Row {
  std::string_view name;
  Colour fg;
  Colour bg;
  bool bold, italic, underline;
  std::uint8_t priority;
  bool styled;  // false: the row only sets a priority (the whole name "none")
};

// These rows match a capture's full name and nothing longer: "text.title" finds its row, but
// "text.title.1" falls through to the segment "text", which has no row, and so gets no style.
constexpr std::array<Row, 11> kWhole{{
    {"none", Colour::None, Colour::None, false, false, false, 0, false},
    {"text.uri", Colour::Blue, Colour::None, false, false, true, 80, true},
    {"diff.plus", Colour::Green, Colour::None, false, false, false, 95, true},
    {"diff.minus", Colour::Red, Colour::None, false, false, false, 95, true},
    {"text.title", Colour::Yellow, Colour::None, true, false, false, 90, true},
    {"text.strong", Colour::None, Colour::None, true, false, false, 80, true},
    {"text.literal", Colour::Orange, Colour::None, false, false, false, 80, true},
    {"text.emphasis", Colour::None, Colour::None, false, true, false, 80, true},
    {"text.reference", Colour::Blue, Colour::None, false, false, false, 80, true},
    {"markup.raw.block", Colour::Cyan, Colour::Bg, false, false, false, 85, true},
    {"markup.raw.inline", Colour::Orange, Colour::BgAlt, false, false, false, 85, true},
}};

// These rows match the part before the first dot, so "function", "function.call" and
// "function.macro" share one row. The names must hold no dot themselves, or they could never
// match.
constexpr std::array<Row, 22> kSegment{{
    {"string", Colour::Green, Colour::None, false, false, false, 100, true},
    {"comment", Colour::Comment, Colour::None, false, true, false, 100, true},
    {"type", Colour::Yellow, Colour::None, false, false, false, 90, true},
    {"keyword", Colour::Purple, Colour::None, false, false, false, 90, true},
    {"function", Colour::Blue, Colour::None, false, false, false, 90, true},
    {"method", Colour::Blue, Colour::None, false, false, false, 90, true},
    {"constructor", Colour::Cyan, Colour::None, false, false, false, 90, true},
    {"number", Colour::Orange, Colour::None, false, false, false, 80, true},
    {"float", Colour::Orange, Colour::None, false, false, false, 80, true},
    {"boolean", Colour::Orange, Colour::None, false, false, false, 80, true},
    {"constant", Colour::Orange, Colour::None, false, false, false, 80, true},
    {"tag", Colour::Red, Colour::None, false, false, false, 70, true},
    {"field", Colour::Cyan, Colour::None, false, false, false, 70, true},
    {"property", Colour::Cyan, Colour::None, false, false, false, 70, true},
    {"attribute", Colour::Yellow, Colour::None, false, false, false, 70, true},
    {"operator", Colour::Cyan, Colour::None, false, false, false, 60, true},
    {"punctuation", Colour::Comment, Colour::None, false, false, false, 60, true},
    {"special", Colour::Blue, Colour::None, false, false, false, 60, true},
    {"label", Colour::Purple, Colour::None, false, false, false, 20, true},
    {"module", Colour::Blue, Colour::None, false, false, false, 20, true},
    {"namespace", Colour::Blue, Colour::None, false, false, false, 20, true},
    {"variable", Colour::Fg, Colour::None, false, false, false, 10, true},
}};

// Given to names without a row. It equals the priority of "label", "module" and "namespace" and
// lies above "variable" (10).
constexpr std::uint8_t kDefaultPriority = 20;

// With for_style set, the "none" row is passed over; as "none" is no segment either, the style
// lookup gives null while the priority lookup gives 0. The pointer refers to a static table and
// stays valid.
const Row* find(std::string_view name, bool for_style) {
  for (const Row& r : kWhole) {
    if (r.name == name && (r.styled || !for_style)) return &r;
  }
  // Without a dot, find gives npos and substr keeps the whole name, so a bare "string" works like
  // "string.escape".
  const std::string_view segment = name.substr(0, name.find('.'));
  for (const Row& r : kSegment) {
    if (r.name == segment) return &r;
  }
  return nullptr;
}

}  // namespace

void set_dark(bool dark) { g_dark.store(dark, std::memory_order_relaxed); }
bool is_dark() { return g_dark.load(std::memory_order_relaxed); }

Rgb theme_bg() { return colour(Colour::Bg, is_dark()); }
Rgb theme_bg_alt() { return colour(Colour::BgAlt, is_dark()); }
Rgb theme_fg() { return colour(Colour::Fg, is_dark()); }
Rgb theme_red() { return colour(Colour::Red, is_dark()); }
Rgb theme_blue() { return colour(Colour::Blue, is_dark()); }
Rgb theme_cyan() { return colour(Colour::Cyan, is_dark()); }
Rgb theme_orange() { return colour(Colour::Orange, is_dark()); }
Rgb theme_green() { return colour(Colour::Green, is_dark()); }
Rgb theme_comment() { return colour(Colour::Comment, is_dark()); }
Rgb theme_purple() { return colour(Colour::Purple, is_dark()); }
Rgb theme_yellow() { return colour(Colour::Yellow, is_dark()); }

// Reads the flag for every call; code that styles many captures should pass one value to the
// two-argument form to keep them in the same palette.
HighlightStyle style_for_capture(std::string_view name) { return style_for_capture(name, is_dark()); }

HighlightStyle style_for_capture(std::string_view name, bool dark) {
  const Row* r = find(name, true);
  HighlightStyle s;
  if (!r) return s;
  // A None colour leaves the field as HighlightStyle sets it by default, so "text.strong" gives
  // bold text without a colour of its own.
  if (r->fg != Colour::None) s.fg = colour(r->fg, dark);
  if (r->bg != Colour::None) s.bg = colour(r->bg, dark);
  s.bold = r->bold;
  s.italic = r->italic;
  s.underline = r->underline;
  return s;
}

// For example, "string.escape" gives 100, "none" gives 0 and an unknown "foo.bar" gives 20.
std::uint8_t capture_priority(std::string_view name) {
  const Row* r = find(name, false);
  return r ? r->priority : kDefaultPriority;
}

}  // namespace synhl::highlight
