/*
 * Draws the signed-in window: a top bar with the page tabs and window controls, a divider, and the
 * current page's view underneath. main_frame assembles it all and page_view picks the page. The
 * page table drives the tabs, the shortcut list and the body's id alike, so they agree by
 * position. The tab strip is built first, then measured by tab_span, and only then moved into its
 * scroll container, because the measurement reads the strip's children.
 */
#include "views/frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/element/chrome.h"
#include "ui/layout/layout.h"
#include "views/pages.h"

namespace quarndesk::views {

namespace el = ui::element;
using state::Page;

// An entry's position is its meaning: entry i is the tab that switches to Page value i and is
// listed as ctrl+(i + 1). Reordering entries without the Page enum would make tabs open the wrong
// pages.
const std::array<PageInfo, state::kPageCount> kPages = {{
    {"dashboard", "M3 9l9-7 9 7v11a2 2 0 01-2 2H5a2 2 0 01-2-2zM9 22V12h6v10"},
    {"strategies", "M4 4h16v16H4zM9 9h6v6H9zM9 1v3M15 1v3M9 20v3M15 20v3M20 9h3M20 15h3M1 9h3M1 15h3"},
    {"backtest", "M5 3l14 9-14 9V3z"},
    {"symbols",
     "M15 5A3 3 0 1021 5A3 3 0 1015 5M3 12A3 3 0 109 12A3 3 0 103 12M15 19A3 3 0 1021 19A3 3 0 1015 19M8.6 "
     "13.5L15.4 17.5M15.4 6.5L8.6 10.5"},
    {"executions", "M4 17l6-6-6-6M12 19h8"},
    {"events", "M13 2L3 14h9l-1 8 10-12h-9l1-8z"},
    {"news", "M2 3h6a4 4 0 014 4v14a3 3 0 00-3-3H2zM22 3h-6a4 4 0 00-4 4v14a3 3 0 013-3h7z"},
    {"training", "M4 21v-7M4 10V3M12 21v-9M12 8V3M20 21v-5M20 12V3M1 14h6M9 8h6M17 16h6"},
    {"brokers", "M2 2h20v8H2zM2 14h20v8H2zM6 6h.01M6 18h.01"},
}};

// Called twice per tab by tab_strip, once as a ghost for the pill layer and once as the pressable
// item. Both copies must come out equally wide, so everything that affects size is set before the
// ghost returns.
El tab_item(Arena& arena, const Theme& theme, std::string_view strip, const TabItem& item, bool active, float h,
            bool ghost) {
  const gfx::Rgba colour = active ? theme.accent : theme.text_muted;
  const float a = h - 1.0f;
  // Splits the height left over by the one-cell content, with 0.1 more than half above it. For h =
  // 1.5, a is 0.5, top 0.35 and bottom 0.15; for h = 2 they are 0.6 and 0.4. For h of 1 or less
  // both are 0, never negative.
  const float top = std::fmin(std::fmax(a, 0.0f), std::fmax(a * 0.5f + 0.1f, 0.0f));
  const float bottom = std::fmax(a - top, 0.0f);
  El r = el::row<Action>(arena)
             .height(SizeSpec::fixed(h))
             .padding(Padding{top, 1.0f, bottom, 1.0f})
             .radius(theme.control_radius);
  // An item marked icon_only but without an icon still shows its label, so a tab is never blank.
  const bool icon_only = item.icon_only && item.icon.has_value();
  if (item.icon) {
    r = std::move(r).child(el::icon<Action>(arena, *item.icon, 1.6f)
                               .fg(colour)
                               .width(SizeSpec::fixed(2))
                               .height(SizeSpec::fixed(1))
                               .padding(Padding{0, icon_only ? 0.0f : 0.8f, 0, 0}));
  }
  if (!icon_only) {
    r = std::move(r).child(el::text<Action>(arena, item.label).fg(colour).height(SizeSpec::fixed(1)).bold(active));
  }
  // A ghost carries no id and no press action, so ids stay unique and only the upper layer answers
  // presses.
  if (ghost) return r;
  return std::move(r).id3(strip, "tab", item.label).on_press(item.press);
}

// Adds up the widths of the items before the active one, which is enough because the strip's rows
// have no gap. With widths 10, 12 and 8 and active = 2, x is 22 and w is 8. A gap added in
// tab_strip would have to be counted here too.
TabSpan tab_span(const El& strip, std::size_t active) {
  // The strip is a stack of the pill layer and the layer of pressable items (tab_strip).
  const auto& layers = strip.child_list();
  // An element that is not such a stack yields a zero span instead of an index past the end.
  if (layers.size() < 2) return {};
  const auto& items = layers[1].child_list();
  TabSpan span;
  for (std::size_t i = 0; i < items.size() && i <= active; ++i) {
    const float w = ui::layout::intrinsic_size(items[i].node()).w;
    if (i == active) {
      span.w = w;
    } else {
      span.x += w;
    }
  }
  return span;
}

El tab_strip(Arena& arena, const Theme& theme, std::string_view strip, const std::vector<TabItem>& items,
             std::size_t active, float size) {
  const float h = touch_size(size);
  El pills = el::row<Action>(arena).height(SizeSpec::fixed(h));
  El tabs = el::row<Action>(arena).height(SizeSpec::fixed(h)).layer_exempt();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Every tab gets a ghost, not just the active one: the ghosts before the pill take up the same
    // widths as the real tabs, which puts the pill exactly under its tab.
    El ghost = tab_item(arena, theme, strip, items[i], i == active, h, true);
    // The pill's id depends on the strip and not on the tab, so it remains the same element when
    // the active tab changes and the transition can slide it across.
    if (i == active) {
      ghost = el::column<Action>(arena)
                  .id2(strip, "pill")
                  .bg(theme.raised)
                  .radius(theme.control_radius)
                  .transition(0.15f)
                  .child(std::move(ghost));
    }
    pills = std::move(pills).child(std::move(ghost));
    tabs = std::move(tabs).child(tab_item(arena, theme, strip, items[i], i == active, h, false));
  }
  // The order of the children matters: the pills are drawn beneath the tabs, and tab_span expects
  // the tabs as the second layer.
  return el::stack<Action>(arena).height(SizeSpec::fixed(h)).child(std::move(pills)).child(std::move(tabs));
}

std::vector<TabItem> page_tab_items(bool icon_only) {
  std::vector<TabItem> items;
  items.reserve(kPages.size());
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    items.push_back(TabItem{Action::Global::SwitchPage{static_cast<Page>(i)}, kPages[i].name, kPages[i].icon,
                            icon_only});
  }
  return items;
}

std::vector<std::pair<std::string, std::string>> page_shortcut_rows() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::size_t i = 0; i < kPages.size(); ++i) {
    rows.emplace_back("ctrl+" + std::to_string(i + 1), std::string(kPages[i].name));
  }
  return rows;
}

El with_divider(Arena& arena, El block, const Theme& theme, float h) {
  return el::column<Action>(arena)
      .bg(theme.card)
      .height(SizeSpec::fixed(std::ceil(h + 0.5f)))
      .child(std::move(block))
      .child(el::row<Action>(arena).height(SizeSpec::fixed(0.15f)).bg(theme.raised))
      .child(flex_spacer(arena));
}

El page_scroll(Arena& arena, El content) { return el::scroll(arena, std::move(content)).id("page-scroll"); }

El refresh_button(Arena& arena, const Theme& theme, Action action) {
  return icon_button(arena, theme, "refresh", "M21 12a9 9 0 11-9-9c2.52 0 4.93 1 6.74 2.74L21 8M21 3v5h-6",
                     std::move(action), 1.5f);
}

El drag_area(El element) {
  return std::move(element).on_pointer([](el::PointerEvent e) -> std::optional<Action> {
    // Moves and releases give no action; only the press starts the drag.
    if (e.phase != el::PointerPhase::Press) return std::nullopt;
    return Action::Global::Window{el::WindowCode::Drag};
  });
}

El theme_button(Arena& arena, const Theme& theme, bool light, float h) {
  return icon_button(arena, theme, "theme", light ? kMoonIcon : kSunIcon, Action::Global::ToggleTheme{}, h);
}

El window_buttons(Arena& arena, const Theme& theme, float h) {
  return el::window_chrome(arena, theme, h).map([](el::WindowCode code) -> Action {
    return Action::Global::Window{code};
  });
}

El page_view(Arena& arena, const state::AppState& s, const Theme& theme, float width) {
  const bool narrow = width < kNarrowWidth;
  switch (s.page) {
    case Page::Dashboard: return dashboard::view(arena, s, theme);
    // The strategies view gets the width inside the content padding, which main_frame applies on
    // both sides: a window 100 cells wide leaves 98.
    case Page::Strategies: return strategies::view(arena, s, theme, width - 2.0f * kContentPadding);
    case Page::Backtest: return backtest::view(arena, s, theme);
    case Page::Symbols: return symbols::view(arena, s, theme);
    case Page::Executions: return executions::view(arena, s, theme);
    case Page::Events: return events::view(arena, s, theme);
    case Page::News: return news::view(arena, s, theme);
    case Page::Training: return training::view(arena, s, theme);
    case Page::Brokers: return brokers::view(arena, s, theme, narrow);
  }
  // Reached only if the page value matches no case; the body is then an empty column.
  return el::column<Action>(arena);
}

namespace {
constexpr float kRevealMargin = 1.0f;  // cells shown beyond the active tab when the strip scrolls to it
}  // namespace

El main_frame(Arena& arena, const state::AppState& s, float width, const Theme& theme) {
  const bool narrow = width < kNarrowWidth;
  const float h = narrow ? 2.0f : 1.5f;
  // An out-of-range page falls back to index 0, which keeps the kPages lookup and the active tab
  // within bounds.
  const auto page = static_cast<std::size_t>(s.page) < kPages.size() ? static_cast<std::size_t>(s.page) : 0;

  // The id contains the page's name, so a switch brings in a different element, which enters with
  // its own transition. It starts 6 cells times s.slide to the side, and a slide of 0 starts it in
  // place.
  El body = el::row<Action>(arena)
                .id2("page", kPages[page].name)
                .height(SizeSpec::flex(1))
                .transition(0.18f)
                .slide_from({6.0f * static_cast<float>(s.slide), 0.0f})
                .child(page_view(arena, s, theme, width).width(SizeSpec::flex(1)));
  El content = el::column<Action>(arena)
                   .padding(Padding::all(kContentPadding))
                   .height(SizeSpec::flex(1))
                   .child(std::move(body));

  El bar = el::row<Action>(arena)
               .height(SizeSpec::fixed(h))
               .padding(Padding{0, 0, 0, 1})
               .gap(1)
               .cross_align(CrossAlign::Centre);
  // A narrow window, under 60 cells, drops the title and shows the tabs as icons only, which
  // leaves the room to the strip.
  if (!narrow) {
    bar = std::move(bar).child(
        drag_area(el::text<Action>(arena, "quarnserver").fg(theme.accent).bold().height(SizeSpec::fixed(1))));
  }
  El strip = tab_strip(arena, theme, "page-tabs", page_tab_items(narrow), page, h);
  // The strip is measured below in the font it is drawn in (the root gives the same font to
  // every element that has none).
  if (s.ui_font) strip = std::move(strip).inherit_font(*s.ui_font);
  // Must come before the strip is moved into the scroll container below, and after the font is
  // set, since label widths depend on it.
  const TabSpan active = tab_span(strip, page);
  // Below 130 cells the strip takes a flexible share of the bar and scrolls within it; from 130 up
  // it is as wide as its tabs.
  El tabs = el::scroll(arena, std::move(strip))
                .horizontal()
                .bars_hidden()
                .id("tab-scroll")
                .height(SizeSpec::fixed(h))
                .width(width < 130.0f ? SizeSpec::flex(4) : SizeSpec::content());
  if (s.reveal_tab) {
    // After a page switch the strip scrolls as little as brings the whole active tab into view,
    // with a margin: the offset is rounded to whole pixels, which must not cut the tab's edge,
    // and a little of the next tab shows that the strip goes on. The strip's first scroll
    // report ends the request, so the user's own scrolling is not undone.
    tabs = std::move(tabs)
               .scroll_request(el::ScrollMode::Reveal,
                               gfx::Rect{active.x - kRevealMargin, 0.0f, active.w + 2.0f * kRevealMargin, h})
               .on_scroll([](el::ScrollMetrics) -> std::optional<Action> { return Action::Global::TabStripScrolled{}; });
  }
  bar = std::move(bar)
            .child(std::move(tabs))
            .child(drag_area(flex_spacer(arena, SizeSpec::fixed(1))))
            .child(icon_button(arena, theme, "help", kInfoIcon, Action::Global::ToggleHelp{}, h))
            .child(theme_button(arena, theme, s.light_theme, h));
  // The window buttons are added only when the application draws its own window frame, and last,
  // so they end the bar.
  if (s.custom_chrome) bar = std::move(bar).child(window_buttons(arena, theme, h));

  return el::column<Action>(arena).child(with_divider(arena, std::move(bar), theme, h)).child(std::move(content));
}

}  // namespace quarndesk::views
