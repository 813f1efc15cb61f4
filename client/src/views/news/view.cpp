/*
 * Builds the news page as one column: the header with its refresh button, the symbol input beside
 * the pager, then a single body. The body is the slot's loading or failure block, the empty
 * message or the feed, tried in that order, so the feed gets only a loaded list with records in
 * it. State is read and not written here: typing, paging and scrolling yield actions, and a later
 * frame shows what became of them.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "state/config_form.h"
#include "ui/layout/text.h"
#include "ui_components/list_window.h"
#include "views/frame.h"
#include "views/news/news.h"
#include "views/page_states.h"
#include "views/pages.h"

namespace quarndesk::views::news {

namespace el = ui::element;
using NewsAction = state::NewsAction;

std::optional<std::string> age_text(const std::optional<std::string_view>& published_at, std::uint64_t now_ms) {
  if (!published_at) return std::nullopt;
  const std::optional<std::int64_t> published = state::rfc3339_ms(*published_at);
  if (!published) return std::nullopt;
  // Clamped before the cast: a clock value above the signed maximum would otherwise turn negative
  // and put published times after now.
  const auto now = static_cast<std::int64_t>(std::min<std::uint64_t>(now_ms, std::numeric_limits<std::int64_t>::max()));
  std::string age = state::format_age(*published, now);
  if (age != "now") age += " ago";
  return age;
}

namespace {

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

// A muted text that keeps its whole width when the row is short of room.
El muted_whole(Arena& arena, const Theme& theme, std::string_view text, gfx::FontId font) {
  // The width is measured here and then fixed, so `font` must be the one the row is drawn in;
  // another font's measure would cut the text or leave a hole after it.
  return muted(arena, theme, text).width(SizeSpec::fixed(ui::layout::measure_width(text, font)));
}

// A card: padding 1 above and below, the title's line, the gap and the meta row's line.
constexpr float kCardHeight = 4.5f;

// The padding, the gap and the two one-line rows must add up to kCardHeight (1 + 1 + 0.5 + 1 + 1 =
// 4.5), because feed gives the windowed column that height for each card.
El card(Arena& arena, const Theme& theme, const api::ListedWebpage& page, std::uint64_t now_ms, gfx::FontId font) {
  // In a narrow window the badge and the address give way; the age and separator stay whole.
  El meta = el::row<Action>(arena).gap(1).cross_align(CrossAlign::Centre);
  if (page.type) meta = std::move(meta).child(status_badge(arena, theme, *page.type, BadgeTone::Accent));
  // A time that is absent or does not parse only drops the age; the record still gets its card.
  if (auto age = age_text(page.published_at, now_ms)) meta = std::move(meta).child(muted_whole(arena, theme, *age, font));
  meta = std::move(meta)
             .child(muted_whole(arena, theme, "\xC2\xB7", font))
             .child(muted(arena, theme, page.url))
             .child(flex_spacer(arena, SizeSpec::fixed(1)));
  return el::column<Action>(arena)
      .width(SizeSpec::flex(1))
      .padding(Padding{1, 2, 1, 2})
      .gap(0.5f)
      .bg(theme.card)
      .radius(theme.control_radius)
      .child(el::text<Action>(arena, page.title).bold())
      .child(std::move(meta));
}

El feed(Arena& arena, const Theme& theme, const state::AppState& s, const api::RecordList<api::Webpage>& list) {
  const gfx::FontId font = s.ui_font.value_or(gfx::FontId{0});
  // Rows are placed by arithmetic on the card height and the 0.7 gap: card 10 starts at 10 * 5.2 =
  // 52 cells.
  El cards = ui_components::list::windowed_column<Action>(
      arena, {"news-feed-rows", kCardHeight, 0.7f}, list.size(), s.news.feed_in_view,
      [&](std::size_t i) { return card(arena, theme, list[i], s.now_ms, font); },
      [](ui::element::ScrollMetrics m) -> Action { return Action::Global::ListScrolled{state::ListId::NewsFeed, m}; });
  return el::scroll(arena, std::move(cards)).id("news-feed").height(SizeSpec::flex(1));
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  const state::NewsState& n = s.news;
  El filter = el::row<Action>(arena)
                  .gap(1)
                  .cross_align(CrossAlign::Centre)
                  .child(el::text_input<Action>(arena, n.symbol,
                                                [](std::string t) -> Action { return NewsAction::SetSymbol{std::move(t)}; })
                             .id("news-symbol")
                             .width(SizeSpec::flex(1))
                             .placeholder("symbol (optional)"))
                  .child(pager(arena, theme, "news", n.page, NewsAction::Page{-1}, NewsAction::Page{1}));
  El page = el::column<Action>(arena)
                .gap(1)
                .height(SizeSpec::flex(1))
                .child(text_field_row(arena, theme, "news", refresh_button(arena, theme, NewsAction::Search{})))
                .child(std::move(filter));
  // This must come before the dereference below: it returns nothing only for a loaded slot, so
  // past it the list is there.
  if (auto pending = page_slot_state(arena, theme, n.list)) return std::move(page).child(std::move(pending));
  const api::RecordList<api::Webpage>& list = *n.list.value();
  if (list.empty()) return std::move(page).child(empty_state(arena, theme, "no news", "nothing ingested yet"));
  return std::move(page).child(feed(arena, theme, s, list));
}

}  // namespace quarndesk::views::news
