#pragma once
// The window of a signed-in user and the page shell the pages share.
//
//   kPages                        the nine pages' names and icons, in tab order
//   TabItem / tab_strip / tab_item   a pill tab strip: a sliding pill (strip, "pill") under a
//                                 layer of pressable tabs (strip, "tab", label)
//   tab_span(strip, active)       where the active tab lies along a built strip, in its font
//   page_tab_items(icon_only)     the nine page tabs
//   page_shortcut_rows()          ("ctrl+1", "dashboard") ... ("ctrl+9", "brokers")
//   with_divider(block, h)        the block over a hairline, ceil(h + 0.5) high in all
//   page_scroll(content)          the page's vertical scroll container "page-scroll"
//   refresh_button(action)        the header's circular-arrow button "refresh"
//   main_frame(state, width)      top bar, divider and the current page's body
//   page_view(state, width)       the current page's own view in a window `width` cells wide

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "state/app_state.h"
#include "views/widgets.h"

namespace quarndesk::views {

struct PageInfo {
  std::string_view name;
  std::string_view icon;
};
extern const std::array<PageInfo, state::kPageCount> kPages;

inline constexpr std::string_view kSunIcon =
    "M12 8a4 4 0 100 8 4 4 0 000-8zM12 1v2M12 21v2M4.22 4.22l1.42 1.42M18.36 18.36l1.42 1.42M1 12h2M21 12h2M4.22 "
    "19.78l1.42-1.42M18.36 5.64l1.42-1.42";
inline constexpr std::string_view kMoonIcon = "M21 12.79A9 9 0 1111.21 3 7 7 0 0021 12.79z";
inline constexpr std::string_view kInfoIcon = "M12 2A10 10 0 1012 22 10 10 0 0012 2zM12 16v-4M12 8h.01";
inline constexpr float kNarrowWidth = 60.0f;
// Cells between the window's edges and the page's body, on every side.
inline constexpr float kContentPadding = 1.0f;

struct TabItem {
  Action press;
  std::string_view label;
  std::optional<std::string_view> icon;
  bool icon_only = false;
};

El tab_strip(Arena& arena, const Theme& theme, std::string_view strip, const std::vector<TabItem>& items,
             std::size_t active, float size);
El tab_item(Arena& arena, const Theme& theme, std::string_view strip, const TabItem& item, bool active, float h,
            bool ghost);
// The active item's distance from the strip's left end and its width, in cells, as layout
// places the items of a strip made by tab_strip (measured in the fonts its elements carry;
// width 0 for an index past the items).
struct TabSpan {
  float x = 0.0f;
  float w = 0.0f;
};
TabSpan tab_span(const El& strip, std::size_t active);
std::vector<TabItem> page_tab_items(bool icon_only);
std::vector<std::pair<std::string, std::string>> page_shortcut_rows();
El with_divider(Arena& arena, El block, const Theme& theme, float h);
El page_scroll(Arena& arena, El content);
El refresh_button(Arena& arena, const Theme& theme, Action action);

// A drag area of the window: a pointer press on it starts moving the window.
El drag_area(El element);
// The theme button "theme": the sun in the dark theme, the moon in the light one.
El theme_button(Arena& arena, const Theme& theme, bool light, float h);
// The window's own minimise, maximise and close buttons as actions.
El window_buttons(Arena& arena, const Theme& theme, float h);

El page_view(Arena& arena, const state::AppState& s, const Theme& theme, float width);
El main_frame(Arena& arena, const state::AppState& s, float width, const Theme& theme);

}  // namespace quarndesk::views
