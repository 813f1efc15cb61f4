// The executions page: the filter, paging and opening one execution.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/dispatch/shared.h"
#include "state/requests.h"
#include "state/state.h"
#include "ui_components/table.h"

namespace quarndesk::state::dispatch {

namespace {

// Applying the filter and stepping the page both change the state first and then request the list
// through this one helper, while typing in the filter only stores the text. Opening a row or an id
// goes to select_execution instead.
void fetch_executions(AppState& state) {
  auto ctx = context_of(state);
  if (!ctx) return;
  requests::executions(state, *ctx);
}

}  // namespace

bool executions(AppState& state, ExecutionsAction action) {
  ExecutionsState& e = state.executions;
  std::visit(base::Overloaded{
                 [&](executions::SetFilter& a) { e.filter = std::move(a.text); },
                 [&](executions::ApplyFilter&) {
                   // The old page number counted pages of the previous filter's results, so a new
                   // filter starts from the first.
                   e.page = 1;
                   fetch_executions(state);
                 },
                 [&](executions::Table& a) {
                   auto opened = ui_components::table::update(state.executions_table, std::move(a.msg));
                   const auto* list = e.list.value();
                   // The table may report no opened row, the list may not be loaded, and index 4
                   // in a list of 4 is out of range.
                   if (opened && list && *opened < list->size()) {
                     const api::ListedExecution row = (*list)[*opened];
                     std::optional<std::string> symbol;
                     // Calling front() on an empty list is undefined, so such a row passes no
                     // symbol.
                     if (!row.trading_symbols.empty()) symbol = std::string(row.trading_symbols.front());
                     select_execution(state, std::string(row.id), std::move(symbol));
                   }
                 },
                 [&](executions::Open& a) { select_execution(state, std::move(a.id), std::nullopt); },
                 [&](executions::Page& a) {
                   // The new page number stays even if no context is available and nothing is
                   // fetched.
                   e.page = step_page(e.page, a.step);
                   fetch_executions(state);
                 },
                 [&](executions::CloseDetail&) { e.selected.reset(); },
             },
             static_cast<ExecutionsAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
