#pragma once
// The client's own window chrome (the window has no system decorations): the minimise,
// maximise and close buttons and a title bar to drag the window by. Their message is a
// WindowCode; the application maps the codes into its own actions and hands them to
// push_pressed_code.
//
//   WindowCode                           drag, minimise, toggle maximise, close (one byte)
//   push_pressed_code(queue, code)       a pressed code as a window command, or quit for close
//   window_button(arena, id, path, code, h, theme)   a 1.5-wide pressable row with an icon
//   window_chrome(arena, theme, h)       the three buttons "win-min", "win-max", "win-close"
//   window_chrome_default(arena, theme)  the same with h = 1
//   title_bar(arena, theme, title, subtitle)   a 1-high bar: the drag row (Drag on a press
//                                        anywhere on it), then the buttons
//   title_bar_from(arena, theme, texts)  title_bar with a TitleBarText's two texts

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/window_command.h"
#include "ui/element/element.h"
#include "ui/runtime/theme.h"

namespace ui::element {

// The code of a window control. The values are the kinds of the window commands they become
// (gfx::window::WindowCommand::Kind), except Close, which asks the application to quit.
enum class WindowCode : std::uint8_t {
  Drag = 0,      // drag the window by the title bar
  Minimise = 1,
  Maximise = 2,  // toggle maximised
  Close = 3,
};

// Close asks to quit (true) and queues nothing; any other code is queued as a window command
// of that kind while fewer than 8 are queued (a full queue drops it).
bool push_pressed_code(std::vector<gfx::window::WindowCommand>& queue, WindowCode code);

// Icon path data in 24 x 24 units.
inline constexpr std::string_view kMinimiseIcon = "M19 9l-7 7-7-7";  // chevron down
inline constexpr std::string_view kMaximiseIcon = "M5 15l7-7 7 7";   // chevron up
inline constexpr std::string_view kCloseIcon = "M18 6L6 18M6 6l12 12";  // cross

struct TitleBarText {
  std::string title;
  std::string subtitle;
};

Element<WindowCode> window_button(Arena& arena, std::string_view id, std::string_view icon_path_data,
                                  WindowCode code, float h, const runtime::Theme& theme);
Element<WindowCode> window_chrome(Arena& arena, const runtime::Theme& theme, float h);
Element<WindowCode> window_chrome_default(Arena& arena, const runtime::Theme& theme);
Element<WindowCode> title_bar(Arena& arena, const runtime::Theme& theme, std::string_view title,
                              std::string_view subtitle);
Element<WindowCode> title_bar_from(Arena& arena, const runtime::Theme& theme, const TitleBarText& texts);

}  // namespace ui::element
