// The root view: login screen or main frame, window-wide bindings, the help overlay and the
// toasts over either screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/view_tree.h"
#include "ui_components/toast.h"
#include "views/root.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::LoginForm;
using state::LoginStatus;
using test::ViewFrame;
using ui::element::KeySpec;
using ui::element::WindowCode;
using gfx::window::NamedKey;

// Checks the whole view tree built from an AppState, without carrying out any action: a test
// prepares a state, wraps it in a ViewFrame of a given cell size, then finds elements by id and
// compares the Action that a press, edit or key binding would raise. The login field decides the
// screen: this helper starts from the signed-in state and fills in a form, which brings up the
// login card in place of the main frame. The root's children are layers, with the screen first,
// then help if shown, then toasts.
AppState signed_out(LoginForm form = {}) {
  state::AppState s = test::signed_in();
  s.login = std::move(form);
  return s;
}

TEST(LoginScreen, FreshStartShowsEmptyFieldsAndADisabledButtonWithFocusOnTheServer) {
  ViewFrame f(signed_out(), 120, 40);
  const auto t = test::texts(*f.root);
  for (const char* expected : {"trading platform", "connect to quarnserver", "server", "username", "password", "connect"}) {
    EXPECT_NE(std::find(t.begin(), t.end(), expected), t.end()) << expected;
  }
  // A disabled button has no id, so a null lookup here means disabled; its label is still among
  // the texts above.
  EXPECT_EQ(f.find("login-submit"), nullptr);
  const auto* url = f.find("login-url");
  ASSERT_NE(url, nullptr);
  EXPECT_TRUE(url->handlers->autofocus);
  const auto& input = std::get<ui::element::TextInputPayload>(url->node().kind);
  EXPECT_EQ(input.placeholder, views::kServerPlaceholder);
  // The mask is optional: unset leaves the text readable, while the password field below sets '*'.
  EXPECT_FALSE(input.mask);
  const auto* pass = f.find("login-pass");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(std::get<ui::element::TextInputPayload>(pass->node().kind).mask, U'*');
  EXPECT_EQ(std::get<ui::element::TextInputPayload>(f.find("login-user")->node().kind).placeholder, "admin username");
}

TEST(LoginScreen, ButtonFollowsTheDispatchersRule) {
  struct Case {
    const char* url;
    const char* user;
    const char* pass;
    bool connecting;
    bool enabled;
  };
  // Server and user name must keep some text after trimming, while the password only has to be
  // non-empty; connecting disables the button even when the fields are filled in. The last two
  // rows differ in the server alone: text between two Unicode spaces passes, a lone Unicode space
  // does not.
  const Case cases[] = {
      {"http://h:8090", "admin", "secret", false, true},
      {"  ", "admin", "secret", false, false},           // blank server
      {"http://h", " \t", "secret", false, false},       // blank user name
      {"http://h", "admin", "", false, false},           // no password
      {"http://h", "admin", " ", false, true},           // a password of one space counts
      {"http://h", "admin", "secret", true, false},      // connecting
      {"\u3000http://h\u00a0", "admin", "p", false, true},  // Unicode white space is trimmed, not text
      {"\u3000", "admin", "p", false, false},
  };
  for (const Case& c : cases) {
    LoginForm form{c.url, c.user, c.pass, {}};
    if (c.connecting) form.status.v = LoginStatus::Connecting{};
    ViewFrame f(signed_out(form), 120, 40);
    const auto* submit = f.find("login-submit");
    EXPECT_EQ(submit != nullptr, c.enabled) << c.url << "|" << c.user << "|" << c.pass;
    if (submit) {
      EXPECT_EQ(test::press(submit), Action(Action::Login::Connect{}));
    }
  }
}

TEST(LoginScreen, StatusLineAndButtonLabel) {
  LoginForm connecting{"u", "a", "p", {}};
  connecting.status.v = LoginStatus::Connecting{};
  ViewFrame c(signed_out(connecting), 120, 40);
  const auto ct = test::texts(*c.root);
  EXPECT_EQ(std::count(ct.begin(), ct.end(), "connecting..."), 2);  // status line and button
  // This relies on has_text matching a whole text: "connecting..." is on the screen and contains
  // "connect".
  EXPECT_FALSE(test::has_text(*c.root, "connect"));

  LoginForm failed{"u", "a", "p", {}};
  failed.status.v = LoginStatus::Error{"connection refused"};
  ViewFrame e(signed_out(failed), 120, 40);
  EXPECT_TRUE(test::has_text(*e.root, "connection refused"));
  EXPECT_TRUE(test::has_text(*e.root, "connect"));
  EXPECT_NE(e.find("login-submit"), nullptr);  // enabled again after a failure
}

TEST(LoginScreen, InputsRaiseTheirEditsAndEnterConnects) {
  ViewFrame f(signed_out(), 120, 40);
  struct Case {
    const char* id;
    Action expected;
  };
  const Case cases[] = {
      {"login-url", Action::Login::Url{"x y"}},
      {"login-user", Action::Login::Username{"x y"}},
      {"login-pass", Action::Login::Password{"x y"}},
  };
  for (const Case& c : cases) {
    const auto* input = f.find(c.id);
    ASSERT_NE(input, nullptr) << c.id;
    ASSERT_NE(input->on_change(), nullptr);
    // The first dereference goes through the pointer checked above, the second reaches the
    // callable itself. The text passed in comes back unchanged inside the action.
    EXPECT_EQ((**input->on_change())("x y"), c.expected) << c.id;
    // Enter is bound even though this form is blank and its button disabled, so the binding alone
    // does not mean that the form is ready to connect.
    EXPECT_EQ(test::binding(input, KeySpec::named(NamedKey::Enter)), Action(Action::Login::Connect{})) << c.id;
  }
}

TEST(RootView, EscapeQuitsOnTheLoginScreenAndClosesOnTheMainFrame) {
  ViewFrame login(signed_out(), 120, 40);
  // The card carries the login screen's binding; nothing binds '?' or F1 there.
  bool quit = false, help = false;
  // A std::function lets the lambda call itself. It searches the whole tree because the binding
  // sits on the card, not on a child at a known position; only containers are asked for a child
  // list.
  std::function<void(const test::El&)> walk = [&](const test::El& e) {
    if (test::binding(&e, KeySpec::named(NamedKey::Escape)) == Action(Action::Global::Quit{})) quit = true;
    if (test::binding(&e, KeySpec::character(U'?')) || test::binding(&e, KeySpec::named(NamedKey::F, 1))) help = true;
    if (e.node().is_container()) {
      for (const auto& c : e.child_list()) walk(c);
    }
  };
  walk(*login.root);
  EXPECT_TRUE(quit);
  EXPECT_FALSE(help);

  state::AppState s = test::signed_in();
  ViewFrame main(s, 120, 40);
  // The main frame is the root's first layer, and the window-wide bindings are looked up on that
  // element directly, so moving them to the root or to a deeper child fails the cases below.
  const test::El& frame = main.root->child_list()[0];
  struct Case {
    KeySpec key;
    Action action;
  };
  const Case cases[] = {
      {KeySpec::named(NamedKey::Escape), Action::Global::Escape{}},
      {KeySpec::character(U'?'), Action::Global::ToggleHelp{}},
      {KeySpec::named(NamedKey::F, 1), Action::Global::ToggleHelp{}},
      {KeySpec::command_char(U't'), Action::Global::ToggleTheme{}},
      {KeySpec::command_char(U'r'), Action::Global::Refresh{}},
      {KeySpec::command_char(U'1'), Action::Global::SwitchPage{state::Page::Dashboard}},
      {KeySpec::command_char(U'7'), Action::Global::SwitchPage{state::Page::News}},
      {KeySpec::command_char(U'9'), Action::Global::SwitchPage{state::Page::Brokers}},
  };
  for (const Case& c : cases) EXPECT_EQ(test::binding(&frame, c.key), c.action);
  EXPECT_FALSE(test::binding(&frame, KeySpec::named(NamedKey::F, 2)));
  EXPECT_FALSE(test::binding(&frame, KeySpec::command_char(U'0')));
}

TEST(RootView, HelpOverlayOnlyOnTheMainFrame) {
  AppState out = signed_out();
  // The flag is set on the login state as well, to show that the login screen ignores it rather
  // than that it was off.
  out.show_help = true;
  EXPECT_EQ(ViewFrame(out, 120, 40).find("shortcuts-modal"), nullptr);
  AppState in = test::signed_in();
  in.show_help = true;
  ViewFrame f(in, 120, 40);
  ASSERT_EQ(f.root->child_list().size(), 2u);
  EXPECT_NE(f.find("shortcuts-modal"), nullptr);
  EXPECT_EQ(test::press(f.find("shortcuts-modal", "close")), Action(Action::Global::ToggleHelp{}));
  in.show_help = false;
  EXPECT_EQ(ViewFrame(in, 120, 40).root->child_list().size(), 1u);
}

TEST(RootView, TopBarOfTheLoginScreenOnlyWithTheWindowsOwnChrome) {
  AppState s = signed_out();
  EXPECT_EQ(ViewFrame(s, 120, 40).find("theme"), nullptr);
  s.custom_chrome = true;
  ViewFrame f(s, 120, 40);
  EXPECT_EQ(test::press(f.find("theme")), Action(Action::Global::ToggleTheme{}));
  EXPECT_EQ(test::press(f.find("win-close")), Action(Action::Global::Window{WindowCode::Close}));
  EXPECT_EQ(test::press(f.find("win-min")), Action(Action::Global::Window{WindowCode::Minimise}));
}

TEST(RootView, ToastsAreTheLastLayerOnBothScreensAndCloseByTheirId) {
  for (bool login : {true, false}) {
    AppState s = login ? signed_out() : test::signed_in();
    s.show_help = true;
    ui_components::toast::push_str(s.toasts, ui_components::ToastKind::Info, "saved");
    ui_components::toast::push_str(s.toasts, ui_components::ToastKind::Error, "refused");
    ViewFrame f(s, 120, 40);
    const auto& layers = f.root->child_list();
    // Help is requested in both passes, but only the main frame shows it: card and toasts make 2
    // layers; frame, help and toasts make 3.
    ASSERT_EQ(layers.size(), login ? 2u : 3u);
    EXPECT_TRUE(layers[layers.size() - 1].node().style->layer_exempt);
    EXPECT_TRUE(test::has_text(layers[layers.size() - 1], "refused"));
    // Toast ids count from 1 in push order, so the second one, "refused", closes with id 2.
    EXPECT_EQ(test::press(test::find(layers[layers.size() - 1], ui::element::element_id("toast-x", std::uint64_t{2}))),
              Action(Action::Global::DismissToast{2}));
  }
  ViewFrame none(signed_out(), 120, 40);
  EXPECT_EQ(none.root->child_list().size(), 1u);
}

TEST(RootView, UiFontReachesEveryNodeWithoutOne) {
  state::AppState s = test::signed_in();
  s.ui_font = gfx::FontId{3};
  ViewFrame f(s, 120, 40);
  std::size_t nodes = 0, without = 0;
  std::function<void(const ui::element::Node&)> walk = [&](const ui::element::Node& n) {
    ++nodes;
    if (n.style->font != gfx::FontId{3}) ++without;
    for (std::size_t i = 0; i < n.child_count(); ++i) walk(n.child_node(i));
  };
  walk(*f.root);
  // Guards against an empty pass: zero nodes without the font would also be true of a tree that
  // was hardly built.
  EXPECT_GT(nodes, 50u);
  EXPECT_EQ(without, 0u);
  ViewFrame plain(test::signed_in(), 120, 40);
  EXPECT_FALSE(plain.root->node().style->font);
}

TEST(RootView, IsPure) {
  state::AppState s = test::signed_in();
  s.show_help = true;
  ui_components::toast::push_str(s.toasts, ui_components::ToastKind::Success, "done");
  // Two separate frames from one unchanged state must give the same texts in the same order;
  // colours and sizes are not compared.
  EXPECT_EQ(test::texts(*ViewFrame(s, 90, 30).root), test::texts(*ViewFrame(s, 90, 30).root));
}

TEST(LoginScreen, CardIsFortyEightWideCentredSixCellsDown) {
  ViewFrame f(signed_out(), 120, 40);
  test::Lowered l = test::lowered(*f.root, 120, 40);
  const auto g = test::grid(l.scene, 120, 40);
  // Card left edge (120 - 48) / 2 = 36, plus padding 3; top 6, plus padding 1.5; one cell
  // lines with a gap of one between them.
  EXPECT_EQ(g[7].substr(39, 16), "trading platform") << g[7];
  // The first text line starts at 6 + 1.5 = 7.5 and falls in grid row 7. Each further line lies
  // one cell plus a gap of one lower, so the next two land in rows 9 and 11.
  EXPECT_EQ(g[9].substr(39, 22), "connect to quarnserver") << g[9];
  EXPECT_EQ(g[11].substr(39, 6), "server") << g[11];
  EXPECT_EQ(g[7].substr(0, 39), std::string(39, '.'));
}

TEST(LoginScreen, ScreenshotsOfItsStates) {
  LoginForm empty;
  LoginForm connecting{"http://127.0.0.1:8090", "admin", "secret", {}};
  connecting.status.v = LoginStatus::Connecting{};
  LoginForm failed{"http://127.0.0.1:8090", "admin", "secret", {}};
  failed.status.v = LoginStatus::Error{"invalid credentials"};
  const std::pair<const char*, LoginForm> shots[] = {
      {"views_login_empty.png", empty}, {"views_login_connecting.png", connecting}, {"views_login_error.png", failed}};
  for (const auto& [name, form] : shots) {
    AppState s = signed_out(form);
    // Turns on the top bar, so the pictures include the theme and window buttons.
    s.custom_chrome = true;
    ViewFrame f(s, 100, 32);
    test::Lowered l = test::lowered(*f.root, 100, 32);
    // EXPECT rather than ASSERT, so a picture that fails does not keep the others from being
    // written.
    EXPECT_TRUE(test::write_screenshot(l.scene, 100, 32, name)) << name;
  }
}

}  // namespace
}  // namespace quarndesk
