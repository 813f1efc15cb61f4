#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf8.h"

#include "state/config_form.h"
#include "ui/layout/text.h"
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

// The columns both rows share. The name is the one flex column of either: it takes what the others
// leave.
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

// The wide row keeps the type, the counts and the capital beside the name only while its name
// column shows every name of the list whole, and the column's title; otherwise the narrow row gives
// the name that room. A name longer than kNameChars characters counts as its first kNameChars and
// the "…" after them: one runaway name neither takes those columns off every row nor shows less
// than that of itself in the wide row. The whole list counts, not the rows in view, so the columns
// stay put while the table scrolls.
constexpr std::size_t kNameChars = 24;
constexpr std::string_view kEllipsis = "\u2026";

// The cells the name column needs for `name`: its width, or, past kNameChars characters, that of
// its first kNameChars and the "…", summed as a drawn text measures itself. Reads no more of it.
float name_room(std::string_view name, gfx::FontId font) {
  float width = -0.0f;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < name.size(); ++chars) {
    if (chars == kNameChars) return width + ui::layout::measure_width(kEllipsis, font);
    const base::Utf8Step step = base::utf8_next(name, at);
    width += ui::layout::char_width(step.scalar, font);
    at += step.length;
  }
  return width;
}

// The widest name_room of the overview's names: measured once for a version of the list and a
// font, and kept in the state for the frames after, so a frame reads only the rows it shows.
float widest_name(const state::StrategiesState& st, const api::RecordList<api::StrategyOverview>& list,
                  gfx::FontId font) {
  state::NamesMeasured& measured = st.names_measured;
  if (measured.version != st.overview.version() || measured.font != font) {
    float widest = 0.0f;
    for (const O& o : list) widest = std::max(widest, name_room(o.name, font));
    measured = {st.overview.version(), font, widest};
  }
  return measured.widest;
}

// Whether the wide row fits the names of the overview, and the name column's title, in a table
// `width` cells wide, drawn in `font`.
bool wide_row_fits(const state::AppState& s, const api::RecordList<api::StrategyOverview>& list, float width,
                   gfx::FontId font, float row_height) {
  const table::TableConfig& wide = strategy_table(false).config();
  // The bar's strip counts whenever the whole list overflows the body: under a filter that
  // leaves too few rows for the bar, the wide row may wait for one cell more than it needs.
  const float room =
      table::flex_room(wide, width, table::body_bar_shows(s.strategies_table.scroll, list.size(), row_height));
  const std::string title = table::header_title(wide, s.strategies_table, 0);
  return ui::layout::measure_width(title, ui::layout::font_with_bold(font, true)) <= room &&
         widest_name(s.strategies, list, font) <= room;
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
  return d.config.is_loaded() && d.form.schema && d.form.schema->all();
}

namespace {

El strategies_list(Arena& arena, const state::AppState& s, const Theme& theme, float width,
                   const api::RecordList<api::StrategyOverview>& list) {
  const table::ViewContext cx{arena, is_touch()};
  const bool wide = wide_row_fits(s, list, width, s.ui_font.value_or(gfx::FontId{0}), cx.row_height());
  const table::RecordTable<O>& t = strategy_table(!wide);
  return table::view(t.config(), cx, theme, s.strategies_table, t.rows(list, s.strategies.overview.version()))
      .map([](table::TableMsg msg) -> Action { return StrategiesAction::Table{std::move(msg)}; });
}

El list_view(Arena& arena, const state::AppState& s, const Theme& theme, float width) {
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
  return std::move(page).child(strategies_list(arena, s, theme, width, list));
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

// `value` is a text (copied into the frame) or a shared text (the raw configuration, a long
// field's value, shown without a copy).
template <class V, class F>
El field(Arena& arena, const Theme& theme, ui::element::ElementId id, std::string_view caption, const V& value,
         F&& change, std::optional<Action> focused = std::nullopt) {
  El input = el::text_input<Action>(arena, value, std::forward<F>(change)).width(SizeSpec::flex(1));
  input.node().id = id;
  if (focused) input = std::move(input).on_focus_gained(std::move(*focused));
  return el::column<Action>(arena)
      .child(el::text<Action>(arena, caption).height(SizeSpec::fixed(1)).fg(theme.text_muted))
      .child(std::move(input));
}

// A text too large to edit in its input, after `out`'s children: its caption, its head (with
// the cut mark), read-only, and why.
El with_read_only(El out, Arena& arena, const Theme& theme, std::string_view caption, std::string_view head,
                  std::string_view why) {
  return std::move(out)
      .child(el::text<Action>(arena, caption).height(SizeSpec::fixed(1)).fg(theme.text_muted))
      .child(el::text_wrapped<Action>(arena, head))
      .child(el::text_wrapped<Action>(arena, why).fg(theme.error));
}

// A long form's fields, each kFieldRow cells high with kFieldGap between, stand in a box of at
// most kFieldBox cells that builds only the fields in view (and the one the focus is in, with
// its neighbours, so that the focus and Tab keep working while it is scrolled away).
constexpr float kFieldRow = 2.0f;
constexpr float kFieldGap = 1.0f;
constexpr float kFieldBox = 15.0f;
// What a long form's row shows of a name or a read-only head, on its one line.
constexpr std::size_t kRowTextBytes = 512;

std::string_view on_one_line(std::string_view text) { return base::utf8_cut(text, kRowTextBytes); }

// Field i of the form: its input, or its head and why when it is read-only. A row of a long
// form is two lines (its caption, with why when read-only, and the input or the head's start)
// and reports the focus it takes.
El field_of(El out, Arena& arena, const Theme& theme, const state::ConfigForm& form, std::size_t i, bool row) {
  const state::Field f = state::field_at(form, i);
  // Property names are the server's: a long one is keyed by a bounded part, and by its
  // position, as two long names may share that part.
  const std::optional<std::size_t> at = f.name.size() > kNameKeyBytes ? std::optional<std::size_t>(i) : std::nullopt;
  const std::string_view caption = row ? on_one_line(f.name) : f.name;
  if (!f.refused.empty() && !row) return with_read_only(std::move(out), arena, theme, caption, f.text, f.refused);
  if (!f.refused.empty()) {
    return std::move(out).child(
        el::column<Action>(arena)
            .child(el::row<Action>(arena)
                       .gap(1)
                       .height(SizeSpec::fixed(1))
                       .child(el::text<Action>(arena, caption).fg(theme.text_muted))
                       .child(el::text<Action>(arena, f.refused).fg(theme.error)))
            .child(el::text<Action>(arena, on_one_line(f.text)).height(SizeSpec::fixed(1))));
  }
  // The handler holds the shared names and a position: a frame copies no name, a change copies
  // it once.
  auto change = [names = form.schema, i](std::string t) -> Action {
    return StrategiesAction::SetField{std::string(names->name(i)), std::move(t)};
  };
  std::optional<Action> focused;
  if (row) focused = StrategiesAction::FieldFocused{i};
  const ui::element::ElementId id = name_key_id("config-field", f.name, at);
  if (f.shared != nullptr) return std::move(out).child(field(arena, theme, id, caption, *f.shared, change, focused));
  return std::move(out).child(field(arena, theme, id, caption, f.text, change, focused));
}

// The fields of a long form in their box: the rows in view (ui_components/list_window.h) and the
// focused one with its neighbours, spacers standing for the rest, so every row sits where it
// sits among all of them.
El long_form(Arena& arena, const Theme& theme, const state::StrategyDetail& d, std::size_t n) {
  namespace list = ui_components::list;
  const list::ListWindow w = list::list_window(d.fields_in_view, n, kFieldRow, kFieldGap);
  std::pair<std::size_t, std::size_t> ranges[2] = {{w.first, w.end}, {0, 0}};
  if (d.focused_field && *d.focused_field < n) {
    const std::size_t f = *d.focused_field;
    std::pair<std::size_t, std::size_t> around{f == 0 ? 0 : f - 1, std::min(n, f + 2)};
    if (around.second < w.first) {
      ranges[1] = ranges[0];
      ranges[0] = around;
    } else if (around.first > w.end) {
      ranges[1] = around;
    } else {
      ranges[0] = {std::min(around.first, w.first), std::max(around.second, w.end)};
    }
  }
  const float stride = kFieldRow + kFieldGap;
  auto spacer = [&](std::size_t rows) {
    return el::spacer<Action>(arena).width(SizeSpec::fixed(0)).height(SizeSpec::fixed(static_cast<float>(rows) * stride - kFieldGap));
  };
  El rows = el::column<Action>(arena).gap(kFieldGap);
  std::size_t placed = 0;  // the rows above the next one built, built or stood for
  for (const auto& [first, end] : ranges) {
    if (first >= end) continue;
    if (first > placed) rows = std::move(rows).child(spacer(first - placed));
    for (std::size_t i = first; i < end; ++i) {
      rows = std::move(rows).child(field_of(el::column<Action>(arena), arena, theme, d.form, i, true)
                                       .height(SizeSpec::fixed(kFieldRow)));
    }
    placed = end;
  }
  if (placed < n) rows = std::move(rows).child(spacer(n - placed));
  // Beside the rows, a probe as tall as all of them reports the part of it the box lets through.
  El probe = el::spacer<Action>(arena)
                 .width(SizeSpec::fixed(0))
                 .height(SizeSpec::fixed(list::list_height(n, kFieldRow, kFieldGap)))
                 .id2("config", "field-rows")
                 .on_scroll([](ui::element::ScrollMetrics m) -> std::optional<Action> {
                   return StrategiesAction::FieldsScrolled{m};
                 });
  El content = el::row<Action>(arena).child(std::move(rows).width(SizeSpec::flex(1))).child(std::move(probe));
  El box = el::scroll<Action>(arena, std::move(content))
               .id2("config", "fields")
               .width(SizeSpec::flex(1))
               .height(SizeSpec::fixed(std::min(list::list_height(n, kFieldRow, kFieldGap), kFieldBox)));
  if (d.reveal_field && d.focused_field && *d.focused_field < n) {
    box = std::move(box).scroll_request(ui::element::ScrollMode::Reveal,
                                        gfx::Rect{0.0f, static_cast<float>(*d.focused_field) * stride, 1.0f, kFieldRow});
  }
  return box;
}

El editor_card(Arena& arena, const Theme& theme, const state::StrategyDetail& d) {
  const state::ConfigForm& form = d.form;
  const api::MadeConfig* made = form.made.get();
  El out = flex_card(arena, theme).child(el::row<Action>(arena).gap(1).child(
      status_badge(arena, theme, d.saving ? "saving..." : "config", BadgeTone::Accent)));
  if (made != nullptr && made->status_head) {
    out = with_read_only(std::move(out), arena, theme, "status", made->status_head->text, *made->status_head->refused);
  } else {
    out = std::move(out).child(field(arena, theme, ui::element::element_id("config", "status"), "status", form.status,
                                     [](std::string t) -> Action { return StrategiesAction::SetStatus{std::move(t)}; }));
  }
  out = std::move(out).child(field(arena, theme, ui::element::element_id("config", "capital"), "capital", form.capital,
                                   [](std::string t) -> Action { return StrategiesAction::SetCapital{std::move(t)}; }));
  if (form.raw_mode && made != nullptr && made->printed.refused && form.raw.same(made->printed.text)) {
    out = with_read_only(std::move(out), arena, theme, "custom_config (raw json)", form.raw, *made->printed.refused);
  } else if (form.raw_mode) {
    out = std::move(out).child(field(arena, theme, ui::element::element_id("config", "raw"), "custom_config (raw json)", form.raw,
                                     [](std::string t) -> Action { return StrategiesAction::SetRaw{std::move(t)}; }));
  } else if (const std::size_t n = state::field_count(form); n > ui_components::list::kBuiltWhole) {
    out = std::move(out).child(long_form(arena, theme, d, n));
  } else {
    for (std::size_t i = 0; i < n; ++i) out = field_of(std::move(out), arena, theme, form, i, false);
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
  // Ids of their own: without them "back" had the id its place in the tree gives it, which the
  // symbol detail's "back" has too, and focus kept for one page's button landed on the other's.
  auto header_button = [&](std::string_view label, Action press) {
    return el::button<Action>(arena, label, std::move(press)).id2("strategy", label);
  };
  El header = text_field_row(arena, theme, d.name, header_button("back", StrategiesAction::CloseDetail{}),
                             header_button("start", StrategiesAction::Start{}),
                             header_button("stop", StrategiesAction::AskStop{}),
                             header_button("delete", StrategiesAction::AskDelete{}));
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

El view(Arena& arena, const state::AppState& s, const Theme& theme, float width) {
  if (s.strategies.detail) return detail_view(arena, theme, *s.strategies.detail);
  return list_view(arena, s, theme, width);
}

}  // namespace quarndesk::views::strategies
