// The login screen: its three fields and Connect, which signs in on a worker.

#include <utility>
#include <variant>

#include "api/workers.h"
#include "base/overloaded.h"
#include "state/dispatch/groups.h"
#include "state/text.h"

namespace quarndesk::state::dispatch {

// Applies an edit or a Connect press to the login form in the state, and drops the action when
// there is no form. Connect checks the fields, marks the form as connecting and only then hands
// the fields and the results channel to the worker.
bool login(AppState& state, LoginAction action) {
  if (!state.login) return false;
  LoginForm& form = *state.login;
  std::visit(base::Overloaded{
                 [&](login::Url& a) { form.url = std::move(a.text); },
                 [&](login::Username& a) { form.username = std::move(a.text); },
                 [&](login::Password& a) { form.password = std::move(a.text); },
                 [&](login::Connect&) {
                   // A second press during an attempt must not start a second worker.
                   if (form.status.connecting()) return;
                   if (!login_fields_given(form.url, form.username, form.password)) {
                     form.status.v = LoginStatus::Error{"url, username, and password are required"};
                     return;
                   }
                   // Replaces any earlier error too, since the status holds one alternative.
                   form.status.v = LoginStatus::Connecting{};
                   api::spawn_sign_in(state.results_tx, form.url, form.username, form.password);
                 },
             },
             static_cast<LoginAction::variant&>(action));
  return false;
}

}  // namespace quarndesk::state::dispatch
