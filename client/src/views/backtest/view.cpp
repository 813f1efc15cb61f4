/*
 * Builds the backtest page afresh from the application state on each call of view: a card with the
 * sweep's inputs and buttons above a card with the runs received so far. The state is only read
 * here; typing, button presses and scrolling leave as Action values, and the next tree shows what
 * became of them. The running flag ties the two cards together, since it decides which buttons can
 * be pressed and whether the progress bar is there. Run rows and counts come from the stream
 * events the result handler applies.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui_components/list_window.h"
#include "views/backtest/backtest.h"
#include "views/frame.h"
#include "views/page_states.h"
#include "views/pages.h"

namespace quarndesk::views::backtest {

namespace el = ui::element;

El form(Arena& arena, std::vector<El> elements, float nominal_width, float min_column_width, float gap) {
  // The divisor is at least one, so a zero or negative minimum neither divides by zero nor makes
  // the count negative. The form card passes 100 and 30, which gives floor(3.33) = 3 columns, so
  // its six fields fill two rows.
  const float columns_f = std::floor(nominal_width / std::max(min_column_width, 1.0f));
  // NaN and values below one give a single column; a huge count is bounded by the elements.
  const std::size_t columns =
      columns_f >= 1.0f ? static_cast<std::size_t>(std::min(columns_f, 1.0e6f)) : std::size_t{1};
  El grid = el::column<Action>(arena).gap(gap);
  // Seven elements in three columns start rows at 0, 3 and 6, and the last row holds one element
  // and two spacers. Without elements the grid is an empty column.
  for (std::size_t start = 0; start < elements.size(); start += columns) {
    El row = el::row<Action>(arena).gap(gap);
    for (std::size_t k = 0; k < columns; ++k) {
      const std::size_t i = start + k;
      // Spacers complete a short last row so that every column keeps its width.
      El cell = i < elements.size() ? std::move(elements[i]) : el::spacer<Action>(arena).height(SizeSpec::fixed(0));
      // Equal flex weights make the cells of a row share its width evenly, whatever they hold. The
      // builder call hands the row back, so the result must be assigned to keep the new cell.
      row = std::move(row).child(std::move(cell).width(SizeSpec::flex(1)));
    }
    grid = std::move(grid).child(std::move(row));
  }
  return grid;
}

std::string pnl_text(double pnl) {
  // The largest double has 309 digits before the point; with a sign, the point and two decimals
  // that is 313 characters, so the conversion cannot run out of room and its error code needs no
  // check.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, pnl, std::chars_format::fixed, 2);
  return "pnl " + std::string(buf, res.ptr);
}

namespace {

// The run button uses both captions twice: one of them as its present text, and the pair as the
// list of texts it may show.
constexpr std::string_view kRunSweep = "run cartesian sweep";
constexpr std::string_view kStreaming = "streaming...";

// Edit is the action type that carries this field's new text. The input shows the value it is
// given and keeps nothing here: an edit is seen once the state holds it and the page is built
// again.
template <class Edit>
El field(Arena& arena, const Theme& theme, std::string_view id, std::string_view caption, std::string_view value,
         std::string_view placeholder) {
  El input = el::text_input<Action>(arena, value, [](std::string text) -> Action { return Edit{std::move(text)}; })
                 .id(id)
                 .placeholder(placeholder)
                 .width(SizeSpec::flex(1));
  return el::column<Action>(arena)
      .child(el::text<Action>(arena, caption).height(SizeSpec::fixed(1)).fg(theme.text_muted))
      .child(std::move(input));
}

// The form's validation message, in a place of its own under the buttons that is one line tall
// whether or not a message shows: the buttons never move under the pointer when a message comes
// or goes, and nothing moves for a message of one line. A longer one wraps on, uncut, and moves
// only what follows it.
El error_line(Arena& arena, const Theme& theme, const std::optional<std::string>& error) {
  // Zero width keeps the strut from shifting the message, while its height of one holds the row
  // open when there is no message.
  El strut = el::spacer<Action>(arena).width(SizeSpec::fixed(0)).height(SizeSpec::fixed(1));
  El line = el::row<Action>(arena).child(std::move(strut));
  if (!error) return line;
  return std::move(line).child(el::text_wrapped<Action>(arena, *error).fg(theme.error).width(SizeSpec::flex(1)));
}

El form_card(Arena& arena, const state::AppState& s, const Theme& theme) {
  const state::BacktestState& bt = s.backtest;
  namespace bk = state::backtest;
  std::vector<El> fields;
  fields.push_back(field<bk::ChooseStrategy>(arena, theme, "bt-strategy", "strategy", bt.strategy.value_or(""), "hurst"));
  fields.push_back(field<bk::SetDate>(arena, theme, "bt-date", "date", bt.date, "2024-01-02"));
  fields.push_back(field<bk::SetCapital>(arena, theme, "bt-capital", "capital", bt.capital, "100000"));
  fields.push_back(field<bk::SetDataSource>(arena, theme, "bt-data-source", "data source (optional)", bt.data_source,
                                            "shoonya / kite / nse"));
  fields.push_back(field<bk::SetBaseConfig>(arena, theme, "bt-base-config", "base_config (json)", bt.base_config, "{}"));
  fields.push_back(field<bk::SetPathValueOptions>(arena, theme, "bt-path-values", "path_value_options (json)",
                                                  bt.path_value_options, R"([["period",[10,20]]])"));
  El out = card(arena, theme).child(form(arena, std::move(fields), 100.0f, 30.0f, 1.0f));

  // A sweep can start only once the variants are loaded and no other sweep is running. Cancel is
  // the reverse: it can be pressed only during a sweep.
  const bool variants_ready = bt.variants.is_loaded();
  El buttons =
      el::row<Action>(arena)
          .gap(1)
          .child(el::button<Action>(arena, "generate variants", Action::Backtest::GenerateVariants{}).id("gen-variants"))
          .child(steady_button(arena, s.ui_font, bt.running ? kStreaming : kRunSweep, {kRunSweep, kStreaming},
                               Action::Backtest::Run{})
                     .id("run-stream")
                     .disabled(bt.running || !variants_ready))
          .child(el::button<Action>(arena, "cancel", Action::Backtest::Cancel{}).id("cancel-stream").disabled(!bt.running));
  // The error line is added even without an error, because it is what reserves the space under the
  // buttons.
  out = std::move(out).child(std::move(buttons)).child(error_line(arena, theme, bt.error));
  // The count shows only while the slot holds a value; a loaded list with nothing in it reads "0
  // config combinations ready".
  if (const auto* variants = bt.variants.value()) {
    out = std::move(out).child(label(
        arena, theme, "variants",
        el::text<Action>(arena, std::to_string(variants->size()) + " config combinations ready")));
  }
  return out;
}

El run_row(Arena& arena, const Theme& theme, const state::BacktestRunRow& run) {
  // The badge follows the outcome, which the result handler sets from the event's status, and not
  // the presence of an error text. The profit and the error are optional each on its own, so a row
  // may show both, one or neither.
  const bool failed = run.outcome == state::BacktestRunRow::Outcome::Error;
  El row = el::row<Action>(arena)
               .gap(1)
               .cross_align(CrossAlign::Centre)
               .child(el::text<Action>(arena, run.strategy_name).width(SizeSpec::fixed(20)))
               .child(failed ? status_badge(arena, theme, "error", BadgeTone::Error)
                             : status_badge(arena, theme, "done", BadgeTone::Success));
  if (run.pnl) row = std::move(row).child(el::text<Action>(arena, pnl_text(*run.pnl)).fg(theme.text_muted));
  if (run.error) row = std::move(row).child(el::text<Action>(arena, *run.error).fg(theme.error));
  return std::move(row).child(flex_spacer(arena));
}

El runs_card(Arena& arena, const state::AppState& s, const Theme& theme) {
  const state::BacktestState& bt = s.backtest;
  // The list gets the run count and a function that makes one row by index, so rows need not all
  // be built for a long sweep.
  El content = bt.runs.empty()
                   ? empty_state(arena, theme, "no runs yet", "generate variants and start a sweep")
                   : ui_components::list::windowed_column<Action>(
                         arena, {"backtest-runs", 1.0f, 0.3f}, bt.runs.size(), bt.runs_in_view,
                         [&](std::size_t i) { return run_row(arena, theme, bt.runs[i]); },
                         [](ui::element::ScrollMetrics m) -> Action {
                           return Action::Global::ListScrolled{state::ListId::BacktestRuns, m};
                         });
  // These counts are the ones the latest stream event reported, not the length of the list: after
  // an event with completed 3 and total 12 the caption reads "runs (3/12)".
  const std::string caption = "runs (" + std::to_string(bt.completed) + "/" + std::to_string(bt.total) + ")";
  El out = card(arena, theme).child(label(arena, theme, caption, std::move(content)));
  // The bar receives the frame clock and no counts, so it tells that the sweep is alive; how far
  // it has come is read from the caption.
  if (bt.running) out = std::move(out).child(progress_bar(arena, theme, s.frame_time, 40.0f));
  return out;
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  return page_scroll(arena, el::column<Action>(arena)
                                .gap(1)
                                .child(text_field_row(arena, theme, "backtest", std::vector<El>{}))
                                .child(form_card(arena, s, theme))
                                .child(runs_card(arena, s, theme)));
}

}  // namespace quarndesk::views::backtest
