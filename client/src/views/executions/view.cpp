#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/config_form.h"
#include "ui_components/list_window.h"
#include "ui_components/table_records.h"
#include "ui_components/table_view.h"
#include "views/executions/executions.h"
#include "views/frame.h"
#include "views/json_block.h"
#include "views/page_states.h"
#include "views/pages.h"

namespace quarndesk::views::executions {

namespace el = ui::element;
namespace table = ui_components::table;
using Exec = state::ExecutionsAction;

namespace {

using E = api::ListedExecution;

const table::RecordTable<E>& execution_table() {
  using W = table::ColumnWidth;
  static const table::RecordTable<E> kTable(
      "executions",
      {
          {"strategy", W::flex(1), [](const E& e) -> std::string_view { return e.strategy_name; }},
          {"status", W::fixed(12), [](const E& e) -> std::string_view { return e.type ? std::string_view(*e.type) : std::string_view(); }},
          {"capital", W::fixed(12), [](const E& e) { return state::format_compact_number(e.capital); }},
          // Times in the character-cell font: a time longer than its column is cut after the
          // same character in every row, whatever its digits.
          {"start", W::fixed(20), [](const E& e) -> std::string_view { return e.start_time ? std::string_view(*e.start_time) : std::string_view(); }, table::ColumnFont::Cells},
          {"end", W::fixed(20), [](const E& e) -> std::string_view { return e.end_time ? std::string_view(*e.end_time) : std::string_view(); }, table::ColumnFont::Cells},
      });
  return kTable;
}

}  // namespace

std::vector<std::string> row_cells(const api::StrategyExecution& e) {
  const api::RecordList<api::StrategyExecution> one{e};
  return execution_table().cells(one[0]);
}

namespace {

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

El executions_list(Arena& arena, const state::AppState& s, const Theme& theme,
                   const api::RecordList<api::StrategyExecution>& list) {
  const table::RecordTable<E>& t = execution_table();
  return table::view(t.config(), table::ViewContext{arena, is_touch()}, theme, s.executions_table,
                     t.rows(list, s.executions.list.version()))
      .map([](table::TableMsg msg) -> Action { return Exec::Table{std::move(msg)}; });
}

El list_view(Arena& arena, const state::AppState& s, const Theme& theme) {
  const state::ExecutionsState& ex = s.executions;
  // The filter is sent with the next refresh or page change, not on every edit.
  El filter = el::text_input<Action>(arena, ex.filter,
                                     [](std::string text) -> Action { return Exec::SetFilter{std::move(text)}; })
                  .id("exec-filter")
                  .placeholder("filter by strategy name")
                  .width(SizeSpec::flex(1));
  El page = el::column<Action>(arena)
                .gap(1)
                .height(SizeSpec::flex(1))
                .child(text_field_row(arena, theme, "executions", refresh_button(arena, theme, Exec::ApplyFilter{})))
                .child(el::row<Action>(arena)
                           .gap(1)
                           .cross_align(CrossAlign::Centre)
                           .child(std::move(filter))
                           .child(pager(arena, theme, "exec", ex.page, Exec::Page{-1}, Exec::Page{1})));
  if (auto pending = page_slot_state(arena, theme, ex.list)) return std::move(page).child(std::move(*pending));
  const auto& list = *ex.list.value();
  if (list.empty()) return std::move(page).child(empty_state(arena, theme, "no executions", "no execution history yet"));
  return std::move(page).child(executions_list(arena, s, theme, list));
}

El json_text(Arena& arena, const state::PrintedJson& printed, std::uint64_t version, const json::RawValue& value) {
  return json_block(arena, printed, version, value, state::JsonForm::Pretty).width(SizeSpec::flex(1));
}

// Up to this many lines the orders are one text that wraps at the card's width. More (an
// execution with thousands of orders) are shown line by line, only the lines in view, each cut
// at the card's edge: wrapping would give lines heights the window cannot know.
constexpr std::size_t kWrappedOrderLines = 1000;

El orders(Arena& arena, const state::ExecutionsState& ex, const api::ExecutionDetail& detail) {
  const state::PrintedOrders* printed = ex.orders_lines ? &*ex.orders_lines : nullptr;
  if (!printed || printed->execution_id != ex.selected) return json_text(arena, {}, 0, detail.orders);
  const state::TextLines& lines = printed->lines;
  // A text longer than a wrapped text keeps (long lines) is shown line by line too, so a cut
  // print's mark, on its last line, names the whole print.
  if (lines.count() <= kWrappedOrderLines && lines.text().size() <= ui::element::kMaxWrappedTextBytes) {
    return el::text_wrapped<Action>(arena, lines.text()).width(SizeSpec::flex(1));
  }
  return ui_components::list::windowed_column<Action>(
      arena, {"exec-orders", 1.0f, 0.0f}, lines.count(), ex.orders_in_view,
      [&](std::size_t i) { return el::text<Action>(arena, lines.line(i)); },
      [](ui::element::ScrollMetrics m) -> Action {
        return Action::Global::ListScrolled{state::ListId::ExecutionOrders, m};
      });
}

El detail_content(Arena& arena, const Theme& theme, const state::ExecutionsState& ex) {
  El content = el::column<Action>(arena).gap(0.5f);
  const state::Loadable<api::ExecutionDetail>& slot = ex.detail;
  const api::ExecutionDetail* detail = slot.value();
  if (!detail) {
    // A failed fetch shows why, not a status line that loads for ever.
    if (const std::string* error = slot.error())
      return std::move(content).child(el::text_wrapped<Action>(arena, *error).fg(theme.error));
    return std::move(content).child(muted(arena, theme, kLoadingText));
  }
  content = std::move(content)
                .child(el::text<Action>(arena, detail->is_live ? "live" : "finished").fg(theme.accent))
                .child(orders(arena, ex, *detail));
  if (detail->final_summary) {
    content = std::move(content).child(
        json_text(arena, ex.final_summary_text, slot.version(), *detail->final_summary));
  }
  return content;
}

// The summary of the execution's first trading symbol. Opening an execution empties the slot, so
// one opened without a symbol (or whose summary failed) reads "no summary loaded".
El summary_content(Arena& arena, const Theme& theme, const state::ExecutionsState& ex) {
  const state::Loadable<json::RawValue>& slot = ex.summary;
  if (const json::RawValue* summary = slot.value()) return json_text(arena, ex.summary_text, slot.version(), *summary);
  return muted(arena, theme, "no summary loaded");
}

El detail_view(Arena& arena, const state::AppState& s, const Theme& theme) {
  const state::ExecutionsState& ex = s.executions;
  El header = text_field_row(arena, theme, *ex.selected, el::button<Action>(arena, "back", Exec::CloseDetail{}));
  return page_scroll(
      arena,
      el::column<Action>(arena)
          .gap(1)
          .child(std::move(header))
          .child(card(arena, theme).child(label(arena, theme, "detail", detail_content(arena, theme, ex))))
          .child(card(arena, theme).child(
              label(arena, theme, "symbol summary", summary_content(arena, theme, ex)))));
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  return s.executions.selected ? detail_view(arena, s, theme) : list_view(arena, s, theme);
}

}  // namespace quarndesk::views::executions
