#pragma once
// The client's own window chrome (the window has no system decorations): the minimise,
// maximise and close buttons and a title bar to drag the window by. Their message is the
// one-byte window code of ui/window_chrome.h (0 drag, 1 minimise, 2 maximise, 3 close); the
// application maps the codes into its own actions and hands them to push_pressed_code.
//
//   window_button(arena, id, path, code, h, theme)   a 1.5-wide pressable row with an icon
//   window_chrome(arena, theme, h)       the three buttons "win-min", "win-max", "win-close"
//   window_chrome_default(arena, theme)  the same with h = 1
//   title_bar(arena, theme, title, subtitle)   a 1-high bar: the drag row (code 0 on a press
//                                        anywhere on it), then the buttons
//   title_bar_from(arena, theme, texts)  title_bar with a TitleBarText's two texts

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/element/element.h"
#include "ui/runtime/theme.h"
#include "ui/window_chrome.h"

namespace ui::element {

inline constexpr std::uint8_t kDragCode = 0;
inline constexpr std::uint8_t kMinimiseCode = 1;
inline constexpr std::uint8_t kMaximiseCode = 2;

// Icon path data in 24 x 24 units.
inline constexpr std::string_view kMinimiseIcon = "M19 9l-7 7-7-7";  // chevron down
inline constexpr std::string_view kMaximiseIcon = "M5 15l7-7 7 7";   // chevron up
inline constexpr std::string_view kCloseIcon = "M18 6L6 18M6 6l12 12";  // cross

struct TitleBarText {
  std::string title;
  std::string subtitle;
};

Element<std::uint8_t> window_button(Arena& arena, std::string_view id, std::string_view icon_path_data,
                                    std::uint8_t code, float h, const runtime::Theme& theme);
Element<std::uint8_t> window_chrome(Arena& arena, const runtime::Theme& theme, float h);
Element<std::uint8_t> window_chrome_default(Arena& arena, const runtime::Theme& theme);
Element<std::uint8_t> title_bar(Arena& arena, const runtime::Theme& theme, std::string_view title,
                                std::string_view subtitle);
Element<std::uint8_t> title_bar_from(Arena& arena, const runtime::Theme& theme, const TitleBarText& texts);

}  // namespace ui::element
