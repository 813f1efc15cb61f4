/*
 * Turns W3C key names into key codes: a linear search through a fixed table comes first, then a
 * parse of the function keys, and a name that fits neither gives nullopt.
 */
#include <array>
#include <string_view>

#include "gfx/input.h"

namespace gfx::window {
namespace {

struct Entry {
  std::string_view w3c;
  NamedKey key;
};

// Several names may share one code, as BrowserBack and GoBack do with Escape. The array size must
// equal the number of rows: a larger one would leave entries with an empty name, which an empty
// value would match.
constexpr std::array<Entry, 22> kNamed = {{
    {"Enter", NamedKey::Enter},
    {"Tab", NamedKey::Tab},
    {"Backspace", NamedKey::Backspace},
    {"Delete", NamedKey::Delete},
    {"Escape", NamedKey::Escape},
    {"BrowserBack", NamedKey::Escape},
    {"GoBack", NamedKey::Escape},
    {"ArrowUp", NamedKey::Up},
    {"ArrowDown", NamedKey::Down},
    {"ArrowLeft", NamedKey::Left},
    {"ArrowRight", NamedKey::Right},
    {"Home", NamedKey::Home},
    {"End", NamedKey::End},
    {"PageUp", NamedKey::PageUp},
    {"PageDown", NamedKey::PageDown},
    {"Insert", NamedKey::Insert},
    {"MediaPlayPause", NamedKey::MediaPlayPause},
    {"MediaPlay", NamedKey::MediaPlayPause},
    {"MediaPause", NamedKey::MediaPlayPause},
    {"MediaTrackNext", NamedKey::MediaNext},
    {"MediaTrackPrevious", NamedKey::MediaPrevious},
    {"MediaStop", NamedKey::MediaStop},
}};

// "F1".."F12" -> 1..12; anything else (F0, F13, F01, F1x) -> 0.
uint8_t function_number(std::string_view v) {
  if (v.size() < 2 || v.size() > 3 || v[0] != 'F') return 0;
  if (v[1] < '1' || v[1] > '9') return 0;
  int n = v[1] - '0';
  if (v.size() == 3) {
    if (v[2] < '0' || v[2] > '9') return 0;
    // F12 gives 1 * 10 + 2 = 12; F13 gives 13, which the limit below turns into 0.
    n = n * 10 + (v[2] - '0');
  }
  return n <= 12 ? static_cast<uint8_t>(n) : 0;
}

}  // namespace

std::optional<NamedKeyCode> named_key_from_w3c(std::string_view value) {
  for (const Entry& e : kNamed)
    if (e.w3c == value) return NamedKeyCode{e.key, 0};
  // Zero means no match, so it falls through to nullopt.
  if (const uint8_t n = function_number(value)) return NamedKeyCode{NamedKey::F, n};
  return std::nullopt;
}

}  // namespace gfx::window
