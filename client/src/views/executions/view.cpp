#include "views/executions/view.h"

#include "json/write.h"
#include "state/config_form.h"
#include "ui_components/table_view.h"
#include "views/frame.h"
#include "views/page_states.h"
#include "views/pages.h"
#include "views/symbols/card.h"

namespace quarndesk::views::executions {
namespace {

namespace el = ui::element;
namespace table = ui_components::table;
using Exec = Action::Executions;

const ui_components::TableConfig& table_config() {
  using ui_components::ColumnWidth;
  static const ui_components::TableConfig config{
      {{"strategy", ColumnWidth::flex(1)},
       {"status", ColumnWidth::fixed(12)},
       {"capital", ColumnWidth::fixed(12)},
       {"start", ColumnWidth::fixed(20)},
       {"end", ColumnWidth::fixed(20)}},
      "executions",
      false,
      false};
  return config;
}

El list_body(Arena& arena, const state::AppState& s, const Theme& theme) {
  const auto& list = s.executions.list;
  if (auto block = page_slot_state(arena, theme, list)) return std::move(*block);
  if (list.value()->empty()) return empty_state(arena, theme, "no executions", "no execution history yet");
  std::vector<ui_components::Row> rows;
  rows.reserve(list.value()->size());
  for (const auto& e : *list.value()) rows.push_back(row_cells(e));
  return table::view(table_config(), table::ViewContext{arena, is_touch()}, theme, s.executions_table, rows)
      .map([](ui_components::TableMsg m) -> Action { return Exec::Table{std::move(m)}; });
}

El list_view(Arena& arena, const state::AppState& s, const Theme& theme) {
  El filter = el::text_input<Action>(arena, s.executions.filter,
                                     [](std::string text) -> Action { return Exec::SetFilter{std::move(text)}; })
                  .id("exec-filter")
                  .placeholder("filter by strategy name")
                  .width(SizeSpec::flex(1));
  return el::column<Action>(arena)
      .gap(1)
      .child(text_field_row(arena, theme, "executions", refresh_button(arena, theme, Exec::ApplyFilter{})))
      .child(el::row<Action>(arena)
                 .gap(1)
                 .cross_align(CrossAlign::Centre)
                 .child(std::move(filter))
                 .child(pager(arena, theme, "exec", s.executions.page, Exec::Page{-1}, Exec::Page{1})))
      .child(list_body(arena, s, theme));
}

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

El json_block(Arena& arena, const json::Value& value) {
  return el::text_wrapped<Action>(arena, json::to_pretty(value)).width(SizeSpec::flex(1));
}

El detail_content(Arena& arena, const state::AppState& s, const Theme& theme) {
  El content = el::column<Action>(arena).gap(0.5f);
  const api::ExecutionDetail* detail = s.executions.detail.value();
  if (!detail) return std::move(content).child(muted(arena, theme, kLoadingText));
  content = std::move(content)
                .child(el::text<Action>(arena, detail->is_live ? "live" : "finished").fg(theme.accent))
                .child(json_block(arena, detail->orders));
  if (detail->final_summary) content = std::move(content).child(json_block(arena, *detail->final_summary));
  return content;
}

El detail_view(Arena& arena, const state::AppState& s, const Theme& theme) {
  const json::Value* summary = s.executions.summary.value();
  El summary_content = summary ? json_block(arena, *summary) : muted(arena, theme, "no summary loaded");
  return page_scroll(
      arena,
      el::column<Action>(arena)
          .gap(1)
          .child(text_field_row(arena, theme, *s.executions.selected, el::button<Action>(arena, "back", Exec::CloseDetail{})))
          .child(card(arena, theme, label(arena, theme, "detail", detail_content(arena, s, theme))))
          .child(card(arena, theme, label(arena, theme, "symbol summary", std::move(summary_content)))));
}

}  // namespace

std::vector<std::string> row_cells(const api::StrategyExecution& e) {
  return {e.strategy_name, e.type.value_or(""), state::format_compact_number(e.capital), e.start_time.value_or(""),
          e.end_time.value_or("")};
}

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  return s.executions.selected ? detail_view(arena, s, theme) : list_view(arena, s, theme);
}

}  // namespace quarndesk::views::executions
