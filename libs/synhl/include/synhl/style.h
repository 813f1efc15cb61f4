#pragma once
// Highlight styles: capture name -> display style and overlap weight, and the eleven-colour
// palette in a dark and a light variant.
//
//   style_for_capture(name)   whole name first ("text.uri"), then the first segment
//                             ("function" of "function.method"), else the plain style
//   capture_priority(name)    0..100, the larger wins where captures overlap; 20 when unknown
//   set_dark(flag)            process-wide palette choice (initially dark); read each time a
//                             colour is chosen, so styles computed earlier keep their colours
//   theme_*()                 the palette colour of the current variant
//
// Callers that must not race with another thread's set_dark (a cache keyed by the variant)
// pass the variant explicitly: style_for_capture(name, dark).

#include <cstdint>
#include <optional>
#include <string_view>

namespace synhl::highlight {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct HighlightStyle {
  std::optional<Rgb> fg;
  std::optional<Rgb> bg;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  friend bool operator==(const HighlightStyle&, const HighlightStyle&) = default;
};

void set_dark(bool dark);
bool is_dark();

Rgb theme_bg();
Rgb theme_bg_alt();
Rgb theme_fg();
Rgb theme_red();
Rgb theme_blue();
Rgb theme_cyan();
Rgb theme_orange();
Rgb theme_green();
Rgb theme_comment();
Rgb theme_purple();
Rgb theme_yellow();

HighlightStyle style_for_capture(std::string_view name);
HighlightStyle style_for_capture(std::string_view name, bool dark);
std::uint8_t capture_priority(std::string_view name);

}  // namespace synhl::highlight
