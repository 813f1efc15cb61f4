#pragma once
// The application's entry points and the request routines they share. Everything here runs on
// the UI thread and never waits for the network: a request starts one worker thread, whose
// single result message comes back through the results channel.
//
//   default_app_state / new_app_state      the state at start-up (state.cpp)
//   load_page and the request routines     what entering a page or opening an item requests
//   dispatch_action                        one user action (dispatch/dispatch.cpp; one file
//                                          per group in dispatch/, declared in dispatch/groups.h)
//   update / handle_result                 once per frame: time, replies, toasts (update.cpp)

#include <optional>
#include <string>

#include "api/messages.h"
#include "api/workers.h"
#include "state/action.h"
#include "state/app_state.h"

namespace quarndesk::state {

// The defaults: a new results channel of capacity 256, now_ms from the wall clock, everything
// else empty, none, zero or false.
AppState default_app_state();
// The start-up state: the UI font, the saved connection restored (and the dashboard's requests
// started) or else the login form.
AppState new_app_state();

// Requests what a page needs when it is entered; nothing without a connection.
void load_page(AppState& state, Page page);
// A copy of the connection for one request.
api::ApiContext api_context(const api::Connection& connection);

void select_strategy(AppState& state, std::string name);
void reload_strategies(AppState& state, const api::ApiContext& ctx);
void select_symbol(AppState& state, std::string symbol);
void run_symbol_search(AppState& state);
void select_execution(AppState& state, std::string id, std::optional<std::string> symbol);
void request_events(AppState& state, const api::ApiContext& ctx);
// Puts the text on the clipboard and shows "copied", or "copy failed: {}".
void copy_to_clipboard(AppState& state, std::string text);

// Applies one action; true asks the runtime to end the application.
bool dispatch_action(AppState& state, Action action);

// Once per frame, after the frame's actions: the clock, the replies waiting in the results
// channel, the debounced symbol search, the toasts.
void update(AppState& state, float seconds_since_start);
// Applies one reply to the state.
void handle_result(AppState& state, api::ApiMsg msg);

}  // namespace quarndesk::state
