#include <string>
#include <string_view>
#include <vector>

#include "state/config_form.h"
#include "ui_components/list_window.h"
#include "ui_components/table_records.h"
#include "ui_components/table_view.h"
#include "views/frame.h"
#include "views/json_block.h"
#include "views/page_states.h"
#include "views/pages.h"
#include "views/strategies/strategies.h"

namespace quarndesk::views::strategies {

namespace el = ui::element;
namespace table = ui_components::table;
using StrategiesAction = state::StrategiesAction;

namespace {

using O = api::ListedOverview;
using W = table::ColumnWidth;

// The columns both widths share.
const table::RecordColumn<O> kName{"name", W::flex(1), [](const O& o) -> std::string_view { return o.name; }};
const table::RecordColumn<O> kStatus{"status", W::fixed(10), [](const O& o) -> std::string_view { return o.status ? std::string_view(*o.status) : std::string_view(); }};
const table::RecordColumn<O> kActive{"active", W::fixed(8),
                                     [](const O& o) { return std::to_string(o.active_executions); }};

const table::RecordTable<O>& strategy_table(bool narrow) {
  static const table::RecordTable<O> kNarrow("strategies", {kName, kStatus, kActive}, table::Suggestions::On);
  static const table::RecordTable<O> kWide(
      "strategies",
      {kName,
       {"type", W::fixed(12), [](const O& o) -> std::string_view { return o.type; }},
       kStatus,
       kActive,
       {"total", W::fixed(8), [](const O& o) { return std::to_string(o.total_executions); }},
       {"symbols", W::fixed(8), [](const O& o) { return std::to_string(o.trading_symbols); }},
       {"capital", W::fixed(12),
        [](const O& o) { return o.capital ? state::format_compact_number(*o.capital) : std::string(); }}},
      table::Suggestions::On);
  return narrow ? kNarrow : kWide;
}

}  // namespace

std::vector<std::string> row_cells(const api::StrategyOverview& o) {
  const api::RecordList<api::StrategyOverview> one{o};
  return strategy_table(true).cells(one[0]);
}

std::vector<std::string> overview_cells(const api::StrategyOverview& o) {
  const api::RecordList<api::StrategyOverview> one{o};
  return strategy_table(false).cells(one[0]);
}

// The form shows one field per property of the schema. It can stand in for the raw text only
// when the configuration filled every one of them: before the configuration (or the schema)
// arrives, or when a property is nested and has no one-line field, switching to it would show
// a partial form.
bool form_offered(const state::StrategyDetail& d) {
  if (!d.config.is_loaded()) return false;
  const auto* schema = d.schema.value();
  if (!schema || !*schema || !(*schema)->properties) return false;
  for (const auto& [name, property] : *(*schema)->properties) {
    if (!d.form.fields.contains(name)) return false;
  }
  return true;
}

namespace {

El strategies_list(Arena& arena, const state::AppState& s, const Theme& theme, bool narrow,
                   const api::RecordList<api::StrategyOverview>& list) {
  const table::RecordTable<O>& t = strategy_table(narrow);
  return table::view(t.config(), table::ViewContext{arena, is_touch()}, theme, s.strategies_table,
                     t.rows(list, s.strategies.overview.version()))
      .map([](table::TableMsg msg) -> Action { return StrategiesAction::Table{std::move(msg)}; });
}

El list_view(Arena& arena, const state::AppState& s, const Theme& theme, bool narrow) {
  El header = text_field_row(
      arena, theme, "strategies", refresh_button(arena, theme, StrategiesAction::Refresh{}),
      el::button<Action>(arena, "stop all", StrategiesAction::AskStopAll{}).id("stop-all"));
  El page = el::column<Action>(arena).gap(1).height(SizeSpec::flex(1)).child(std::move(header));
  if (s.strategies.confirm_stop_all) {
    page = std::move(page).child(confirm_row(arena, theme, "stop every running strategy?", s.strategies.confirm_asked)
                                     .map([](ConfirmMsg m) -> Action {
                                       return StrategiesAction::AnswerStopAll{m == ConfirmMsg::Yes};
                                     }));
  }
  if (auto pending = page_slot_state(arena, theme, s.strategies.overview)) return std::move(page).child(std::move(pending));
  const auto& list = *s.strategies.overview.value();
  if (list.empty()) return std::move(page).child(empty_state(arena, theme, "no strategies", "none configured on the server"));
  return std::move(page).child(strategies_list(arena, s, theme, narrow, list));
}

// The page's cards share the row between them.
El flex_card(Arena& arena, const Theme& theme) { return card(arena, theme).width(SizeSpec::flex(1)); }

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

// A slot's loaded content, "loading..." before it arrives, the error text after a failure.
template <class T, class F>
El slot_content(Arena& arena, const Theme& theme, const state::Loadable<T>& slot, F&& loaded) {
  if (const T* value = slot.value()) return loaded(*value);
  if (const std::string* error = slot.error()) return el::text_wrapped<Action>(arena, *error).fg(theme.error);
  return muted(arena, theme, kLoadingText);
}

El state_card(Arena& arena, const Theme& theme, const state::StrategyDetail& d) {
  El runtime = slot_content(arena, theme, d.state, [&](const json::RawValue& v) {
    return json_block(arena, d.state_text, d.state.version(), v, state::JsonForm::Pretty);
  });
  // Only the names in view are built: a strategy may trade tens of thousands of symbols.
  El symbols = slot_content(arena, theme, d.trading_symbols, [&](const json::StringList& list) {
    if (list.empty()) return muted(arena, theme, "none");
    return ui_components::list::windowed_column<Action>(
        arena, {"trading-symbols", 1.0f, 0.2f}, list.size(), d.symbols_in_view,
        [&](std::size_t i) { return el::text<Action>(arena, list[i]); },
        [](ui::element::ScrollMetrics m) -> Action {
          return Action::Global::ListScrolled{state::ListId::TradingSymbols, m};
        });
  });
  return flex_card(arena, theme)
      .child(label(arena, theme, "runtime state", std::move(runtime)))
      .child(label(arena, theme, "trading symbols", std::move(symbols)));
}

// `value` is a text (copied into the frame) or a shared text (the raw configuration, a field's
// value, shown without a copy).
template <class V, class F>
El field(Arena& arena, const Theme& theme, ui::element::ElementId id, std::string_view caption, const V& value,
         F&& change) {
  El input = el::text_input<Action>(arena, value, std::forward<F>(change)).width(SizeSpec::flex(1));
  input.node().id = id;
  return el::column<Action>(arena)
      .child(el::text<Action>(arena, caption).height(SizeSpec::fixed(1)).fg(theme.text_muted))
      .child(std::move(input));
}

// A text too large to edit in its input, after `out`'s children: its caption, its head (with
// the cut mark), read-only, and why.
El with_read_only(El out, Arena& arena, const Theme& theme, std::string_view caption, const ui::edit::SharedText& head,
                  std::string_view why) {
  return std::move(out)
      .child(el::text<Action>(arena, caption).height(SizeSpec::fixed(1)).fg(theme.text_muted))
      .child(el::text_wrapped<Action>(arena, head))
      .child(el::text_wrapped<Action>(arena, why).fg(theme.error));
}

El editor_card(Arena& arena, const Theme& theme, const state::StrategyDetail& d) {
  const state::ConfigForm& form = d.form;
  El out = flex_card(arena, theme).child(el::row<Action>(arena).gap(1).child(
      status_badge(arena, theme, d.saving ? "saving..." : "config", BadgeTone::Accent)));
  if (form.status_head) {
    out = with_read_only(std::move(out), arena, theme, "status", form.status_head->text, *form.status_head->refused);
  } else {
    out = std::move(out).child(field(arena, theme, ui::element::element_id("config", "status"), "status", form.status,
                                     [](std::string t) -> Action { return StrategiesAction::SetStatus{std::move(t)}; }));
  }
  out = std::move(out).child(field(arena, theme, ui::element::element_id("config", "capital"), "capital", form.capital,
                                   [](std::string t) -> Action { return StrategiesAction::SetCapital{std::move(t)}; }));
  if (form.raw_mode && form.printed.refused) {
    out = with_read_only(std::move(out), arena, theme, "custom_config (raw json)", form.raw, *form.printed.refused);
  } else if (form.raw_mode) {
    out = std::move(out).child(field(arena, theme, ui::element::element_id("config", "raw"), "custom_config (raw json)", form.raw,
                                     [](std::string t) -> Action { return StrategiesAction::SetRaw{std::move(t)}; }));
  } else {
    // Property names are the server's: a long one is keyed by a bounded part, and by its
    // position, as two long names may share that part.
    std::size_t position = 0;
    for (const auto& [key, text] : form.fields) {
      const std::optional<std::size_t> at =
          key.size() > kNameKeyBytes ? std::optional<std::size_t>(position) : std::nullopt;
      ++position;
      if (const auto why = form.read_only.find(key); why != form.read_only.end()) {
        out = with_read_only(std::move(out), arena, theme, key.view(), text, why->second);
        continue;
      }
      // The handler holds the shared name: a frame copies no name, a change copies it once.
      out = std::move(out).child(field(arena, theme, name_key_id("config-field", key, at), key.view(), text,
                                       [name = key](std::string t) -> Action {
                                         return StrategiesAction::SetField{name.str(), std::move(t)};
                                       }));
    }
  }
  // No toggle when the server has no schema; back to the form only when it was filled.
  const auto* schema = d.schema.value();
  const bool no_schema = schema && !*schema;
  if (!no_schema && (!form.raw_mode || form_offered(d))) {
    out = std::move(out).child(
        el::button<Action>(arena, form.raw_mode ? "use form fields" : "edit raw json", StrategiesAction::ToggleRaw{})
            .id("toggle-raw"));
  }
  if (form.error) out = std::move(out).child(el::text_wrapped<Action>(arena, *form.error).fg(theme.error));
  return std::move(out).child(
      el::row<Action>(arena).align(Align::End).child(
          el::button<Action>(arena, "save", StrategiesAction::Save{}).id("save-config").disabled(d.saving)));
}

El detail_view(Arena& arena, const Theme& theme, const state::StrategyDetail& d) {
  El header = text_field_row(arena, theme, d.name, el::button<Action>(arena, "back", StrategiesAction::CloseDetail{}),
                             el::button<Action>(arena, "start", StrategiesAction::Start{}),
                             el::button<Action>(arena, "stop", StrategiesAction::AskStop{}),
                             el::button<Action>(arena, "delete", StrategiesAction::AskDelete{}));
  El page = el::column<Action>(arena).gap(1).child(std::move(header));
  if (d.confirm != state::PendingConfirm::None) {
    const bool stop = d.confirm == state::PendingConfirm::Stop;
    page = std::move(page).child(
        confirm_row(arena, theme, stop ? "stop this strategy?" : "delete this strategy? this cannot be undone.",
                    d.confirm_asked)
            .map([stop](ConfirmMsg m) -> Action {
              const bool yes = m == ConfirmMsg::Yes;
              return stop ? Action(StrategiesAction::AnswerStop{yes}) : Action(StrategiesAction::AnswerDelete{yes});
            }));
  }
  page = std::move(page).child(
      el::row<Action>(arena).gap(1).child(state_card(arena, theme, d)).child(editor_card(arena, theme, d)));
  return page_scroll(arena, std::move(page));
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme, bool narrow) {
  if (s.strategies.detail) return detail_view(arena, theme, *s.strategies.detail);
  return list_view(arena, s, theme, narrow);
}

}  // namespace quarndesk::views::strategies
