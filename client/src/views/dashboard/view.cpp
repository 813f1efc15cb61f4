#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/utf8.h"
#include "state/config_form.h"
#include "ui_components/list_window.h"
#include "views/dashboard/dashboard.h"
#include "views/frame.h"
#include "views/page_states.h"
#include "views/pages.h"

namespace quarndesk::views::dashboard {

namespace el = ui::element;

std::vector<api::ListedOverview> active_rows(const api::RecordList<api::StrategyOverview>& list) {
  std::vector<api::ListedOverview> out;
  for (const std::uint32_t i : api::summarise_active(list).running) out.push_back(list[i]);
  return out;
}

ui::element::ElementId stop_button_id(std::string_view name, std::optional<std::size_t> position) {
  return name_key_id("stop", name, position);
}

namespace {

constexpr std::string_view kStopIcon = "M7 7h10v10H7z";

El muted(Arena& arena, const Theme& theme, std::string_view text) {
  return el::text<Action>(arena, text).fg(theme.text_muted);
}

// A broker's name and its status badge, which leads to the brokers page. A status that has
// not arrived, or whose request failed, reads "unknown".
template <class Status>
void broker_badge(Arena& arena, const Theme& theme, El& row, std::string_view name,
                  const state::Loadable<Status>& status) {
  const Status* s = status.value();
  El badge = !s            ? status_badge(arena, theme, "unknown", BadgeTone::Warning)
             : s->connected ? status_badge(arena, theme, "connected", BadgeTone::Success)
                            : status_badge(arena, theme, "disconnected", BadgeTone::Error);
  row = std::move(row)
            .child(muted(arena, theme, name))
            .child(std::move(badge).id2("broker-badge", name).on_press(Action::Global::SwitchPage{state::Page::Brokers}));
}

El counts_row(Arena& arena, const Theme& theme, const state::AppState& s,
              const api::RecordList<api::StrategyOverview>& list, const api::ActiveSummary& summary) {
  const std::size_t active = summary.running.size();
  const double deployed = summary.deployed;
  El row = el::row<Action>(arena)
               .height(SizeSpec::fixed(1))
               .gap(1)
               .cross_align(CrossAlign::Centre)
               .child(el::text<Action>(arena, std::to_string(list.size()) + " strategies").bold())
               .child(muted(arena, theme, "\xC2\xB7"))
               .child(el::text<Action>(arena, std::to_string(active) + " active").fg(theme.success))
               .child(muted(arena, theme, "\xC2\xB7"))
               .child(muted(arena, theme, state::format_compact_number(deployed) + " deployed"))
               .child(flex_spacer(arena));
  broker_badge(arena, theme, row, "kite", s.dashboard.kite_status);
  broker_badge(arena, theme, row, "shoonya", s.dashboard.shoonya_status);
  return row;
}

El strategy_rows(Arena& arena, const Theme& theme, const state::ListInView& in_view,
                 const state::Loadable<api::RecordList<api::StrategyOverview>>& slot,
                 const std::vector<std::uint32_t>& rows) {
  const api::RecordList<api::StrategyOverview>& list = *slot.value();
  // Names are not unique on the server: a name met again gets its row position in the stop
  // button's id, so no two buttons share one. A long list builds only the rows in view and
  // cannot tell a name met again without reading every row above, so there every stop button
  // carries its row position. Ids and actions read a bounded part of a name, never all of it.
  const bool long_list = rows.size() > ui_components::list::kBuiltWhole;
  std::unordered_map<ui::element::ElementId, std::size_t> seen;
  return ui_components::list::windowed_column<Action>(
      arena, {"active-rows", touch_size(1.0f), 0.5f}, rows.size(), in_view,
      [&](std::size_t i) {
        const api::ListedOverview o = list[rows[i]];
        El stop = icon_button(arena, theme, IdKey("stop"), kStopIcon,
                              Action::Dashboard::AskStop{slot.version(), rows[i]}, 1.0f);
        const ui::element::ElementId id = stop_button_id(o.name);
        stop.node().id = long_list || seen[id]++ > 0 ? stop_button_id(o.name, i) : id;
        return el::row<Action>(arena)
            .gap(1)
            .cross_align(CrossAlign::Centre)
            .child(el::text<Action>(arena, o.name).width(SizeSpec::fixed(24)).bold())
            .child(status_badge(arena, theme, std::to_string(o.active_executions) + " running", BadgeTone::Success))
            .child(muted(arena, theme, state::format_compact_number(o.capital.value_or(0.0))).width(SizeSpec::fixed(10)))
            .child(std::move(stop))
            .child(flex_spacer(arena));
      },
      [](ui::element::ScrollMetrics m) -> Action {
        return Action::Global::ListScrolled{state::ListId::ActiveStrategies, m};
      });
}

}  // namespace

El view(Arena& arena, const state::AppState& s, const Theme& theme) {
  El page = el::column<Action>(arena).gap(1).child(
      text_field_row(arena, theme, "dashboard", refresh_button(arena, theme, Action::Dashboard::Refresh{})));
  // A failed or loading block takes the page's height below the header and scrolls by itself.
  if (auto pending = page_slot_state(arena, theme, s.dashboard.active)) {
    return std::move(page).height(SizeSpec::flex(1)).child(std::move(pending));
  }
  const api::RecordList<api::StrategyOverview>& list = *s.dashboard.active.value();
  // The summary the reply's message brought, unless the list came into the slot some other way.
  const bool made = s.dashboard.summary_of == s.dashboard.active.version();
  const api::ActiveSummary walked = made ? api::ActiveSummary{} : api::summarise_active(list);
  const api::ActiveSummary& summary = made ? s.dashboard.summary : walked;
  const std::vector<std::uint32_t>& rows = summary.running;
  El content = rows.empty() ? empty_state(arena, theme, "nothing running", "no active strategy executions")
                            : strategy_rows(arena, theme, s.dashboard.rows_in_view, s.dashboard.active, rows);
  El card = el::column<Action>(arena)
                .padding(Padding{1, 2, 1, 2})
                .gap(1)
                .bg(theme.card)
                .radius(theme.control_radius)
                .child(label(arena, theme, "active strategies", std::move(content)));
  if (const auto& name = s.dashboard.confirm_stop) {
    // The question's one line keeps at most kMaxTextBytes, so no more of the name is copied.
    std::string question = "stop all executions of '";
    question += base::utf8_cut(*name, ui::element::kMaxTextBytes);
    question += "'?";
    card = std::move(card).child(
        confirm_row(arena, theme, question, s.dashboard.confirm_asked).map([](ConfirmMsg m) -> Action {
          return Action::Dashboard::AnswerStop{m == ConfirmMsg::Yes};
        }));
  }
  return page_scroll(arena, std::move(page).child(counts_row(arena, theme, s, list, summary)).child(std::move(card)));
}

}  // namespace quarndesk::views::dashboard
