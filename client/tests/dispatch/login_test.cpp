// The login screen's actions: the form's texts, the connect check and the sign-in it starts.

#include <string>
#include <vector>

#include "api/base64.h"
#include "dispatch_fixture.h"

namespace quarndesk::testing {
namespace {

namespace login = state::login;
// One text for all refusals: it does not say which of the three fields was missing.
constexpr const char* kRequired = "url, username, and password are required";

class LoginTest : public DispatchTest {
 protected:
  // The base setup has to run first, as it signs in; sign_out then drops the connection and puts
  // an empty form in place.
  void SetUp() override {
    DispatchTest::SetUp();
    sign_out();
  }
  // Dereferences without a check, so it may be used only while the state holds a login form. The
  // signed-in test below empties it and looks at state.login itself.
  const state::LoginForm& form() const { return *state.login; }
};

TEST_F(LoginTest, texts_are_stored_as_typed) {
  act(state::LoginAction{login::Url{" http://host:8090 "}});
  act(state::LoginAction{login::Username{"\tdemo"}});
  act(state::LoginAction{login::Password{"  pw  "}});
  EXPECT_EQ(form().url, " http://host:8090 ");
  EXPECT_EQ(form().username, "\tdemo");
  EXPECT_EQ(form().password, "  pw  ");
  // Typing neither judges the form nor starts a sign-in.
  EXPECT_TRUE(form().status.idle());
}

struct ConnectCase {
  const char* name;
  const char* url;
  const char* username;
  const char* password;
  bool starts;
};

// The url and the username count as missing when they hold nothing but white space, Unicode spaces
// included. The password is refused only when it is empty, since a space may be part of it: " "
// starts a sign-in.
TEST_F(LoginTest, connect_checks_the_form_before_signing_in) {
  const ConnectCase cases[] = {
      {"all_filled", "http://host", "demo", "pw", true},
      {"password_of_one_space", "http://host", "demo", " ", true},
      {"url_with_spaces_around", "  http://host  ", "demo", "pw", true},
      {"everything_empty", "", "", "", false},
      {"url_of_two_spaces", "  ", "demo", "pw", false},
      {"url_of_unicode_spaces", "\u3000\u00a0", "demo", "pw", false},
      {"username_of_a_tab", "http://host", "\t", "pw", false},
      {"empty_password", "http://host", "demo", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, status included. A case that starts leaves the form connecting,
    // and the next press would then be ignored.
    state.login = state::LoginForm{c.url, c.username, c.password, {}};
    const auto started = started_by([&] { EXPECT_FALSE(act(state::LoginAction{login::Connect{}})); });
    if (c.starts) {
      EXPECT_TRUE(form().status.connecting());
      EXPECT_EQ(started, std::vector<std::string>{"SignedIn"});
    } else {
      // error() gives a null pointer when the status is not an error, so this has to hold before
      // the text is read.
      ASSERT_NE(form().status.error(), nullptr);
      EXPECT_EQ(*form().status.error(), kRequired);
      EXPECT_EQ(started, std::vector<std::string>{});
    }
  }
}

TEST_F(LoginTest, connect_is_ignored_while_connecting_and_drops_an_old_error) {
  state.login = state::LoginForm{"", "", "", {}};
  act(state::LoginAction{login::Connect{}});
  ASSERT_NE(form().status.error(), nullptr);

  // The fields are written directly, which leaves the old error in the status; that it is gone
  // afterwards is then the work of Connect.
  state.login->url = "http://host";
  state.login->username = "demo";
  state.login->password = "pw";
  EXPECT_EQ(started_by([&] { act(state::LoginAction{login::Connect{}}); }), std::vector<std::string>{"SignedIn"});
  EXPECT_TRUE(form().status.connecting());

  // A second press before the reply starts nothing, and even a now-invalid form is not judged.
  state.login->password.clear();
  EXPECT_EQ(started_by([&] { act(state::LoginAction{login::Connect{}}); }), std::vector<std::string>{});
  EXPECT_TRUE(form().status.connecting());
}

TEST_F(LoginTest, login_actions_while_signed_in_change_nothing) {
  // The reverse of sign_out: no form and a live connection, so neither action has a form to work
  // on.
  state.login.reset();
  state.connection = connection_to(*server, state.results_tx);
  EXPECT_EQ(started_by([&] {
              act(state::LoginAction{login::Url{"http://other"}});
              act(state::LoginAction{login::Connect{}});
            }),
            std::vector<std::string>{});
  // The Url action must not bring a form into being just to store its text.
  EXPECT_FALSE(state.login.has_value());
}

// The sign-in reaches the server with the credentials exactly as typed (no connection needed).
TEST_F(LoginTest, connect_signs_in_with_the_typed_credentials) {
  TempHome home;  // a sign-in that succeeded would write the accounts file here
  // The spaces around the password would be lost if any step on the way trimmed it.
  state.login = state::LoginForm{server->base_url(), "demo", " wrong ", {}};
  act(state::LoginAction{login::Connect{}});
  auto msg = next();
  ASSERT_TRUE(msg);
  // Checked before std::get below, which throws when the message is of another kind.
  ASSERT_EQ(message_name(*msg), "SignedIn");
  EXPECT_FALSE(std::get<api::ApiMsg::SignedIn>(msg->v).result) << "wrong password accepted";

  auto check = only_request("/healthcheck");
  ASSERT_TRUE(check);
  // Basic authentication joins name and password with a colon before encoding, here "demo" and "
  // wrong " to "demo: wrong ", with both spaces still in it.
  EXPECT_EQ(check->header("Authorization"), "Basic " + api::base64_encode("demo: wrong "));
}

}  // namespace
}  // namespace quarndesk::testing
