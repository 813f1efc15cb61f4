/*
 * Stacks the window's layers from the state: the login screen or the main frame first, then the
 * help overlay, then the toasts, each over the ones before. The login path turns the form into
 * plain values (fields, a status line, a label, a disabled flag) for login_card, which reads no
 * application state itself. Key bindings belong to their branch: the login screen has its own
 * Enter and Escape, and the window-wide shortcuts wrap the main frame alone. Elements are moved
 * through each builder call, so a changed one must be assigned back before it is used again.
 */
#include "views/root.h"

#include "state/text.h"
#include "ui/element/chrome.h"
#include "ui_components/toast_view.h"
#include "views/frame.h"

namespace quarndesk::views {

namespace el = ui::element;
using gfx::window::NamedKey;
using state::LoginForm;

// The first test holds the button back while an attempt is under way, even with all three fields
// filled.
bool login_disabled(const LoginForm& form) {
  return form.status.connecting() || !state::login_fields_given(form.url, form.username, form.password);
}

// The height goes through touch_size before it is fixed, so a layout should not add up field
// heights from the argument alone.
El login_field(Arena& arena, const Theme& theme, std::string_view label, El input, float height) {
  return el::column<Action>(arena)
      .gap(0.5f)
      .child(el::text<Action>(arena, label).fg(theme.text_muted).height(SizeSpec::fixed(1)))
      .child(std::move(input).width(SizeSpec::flex(1)).height(SizeSpec::fixed(touch_size(height))));
}

// `status.text` is only a view, so its string must live at least until this call returns.
El login_card(Arena& arena, const Theme& theme, std::string_view title, std::string_view subtitle,
              std::array<std::optional<El>, 3> fields, LoginStatusLine status, std::string_view button_label,
              Action press, bool disabled) {
  // The status line keeps its one row while nothing or "connecting..." shows, so the card does
  // not change size; an error (an address that refuses, a server's message) may be longer than
  // the card is wide and goes on over further lines.
  const bool error = status.kind == LoginStatusKind::Error;
  El status_text = error ? el::text_wrapped<Action>(arena, status.text).fg(theme.error)
                         : el::text<Action>(arena, status.text);
  // An error got its colour above, and an idle line has no text to colour, so only the connecting
  // text is left to tint.
  if (status.kind == LoginStatusKind::Connecting) status_text = std::move(status_text).fg(theme.accent);

  El button = el::row<Action>(arena)
                  .padding(Padding{0.5f, 1.5f, 0.5f, 1.5f})
                  .cross_align(CrossAlign::Centre)
                  .radius(theme.control_radius);
  El button_text = el::text<Action>(arena, button_label).bold().height(SizeSpec::fixed(1));
  // A disabled button gets neither the id nor the press handler: it keeps its place and padding in
  // the card, but `press` is dropped and nothing answers to "login-submit".
  if (disabled) {
    button = std::move(button).bg(theme.raised).child(std::move(button_text).fg(theme.text_muted));
  } else {
    button = std::move(button)
                 .bg(theme.accent)
                 .child(std::move(button_text).fg(gfx::Rgba{1, 1, 1, 1}))
                 .id("login-submit")
                 .on_press(std::move(press));
  }

  // Side padding of 3 + 3 leaves the content at most 42 of the 48 cells, which is the width an
  // error wraps to.
  El card = el::column<Action>(arena)
                .width(SizeSpec::fixed(48))
                .padding(Padding{1.5f, 3.0f, 1.5f, 3.0f})
                .gap(1)
                .bg(theme.card)
                .border(theme.raised)
                .radius(theme.control_radius)
                .child(el::text<Action>(arena, title).fg(theme.accent).bold().height(SizeSpec::fixed(1)))
                .child(el::text<Action>(arena, subtitle).fg(theme.text_muted).muted().height(SizeSpec::fixed(1)))
                .children(fields)
                .child(el::column<Action>(arena)
                           .height(error ? SizeSpec::content() : SizeSpec::fixed(1))
                           .child(std::move(status_text)))
                .child(el::row<Action>(arena).align(Align::End).height(SizeSpec::fixed(2)).child(std::move(button)));
  return el::column<Action>(arena)
      .padding(Padding{6, 0, 0, 0})
      .cross_align(CrossAlign::Centre)
      .child(std::move(card));
}

namespace {

template <class Make>
El login_input(Arena& arena, std::string_view id, std::string_view value, std::string_view placeholder, Make make) {
  // `make` is captured by value because the handler runs on a later edit, after this call has
  // returned. Enter in the input sends the same action as the connect button.
  return el::text_input<Action>(arena, value, [make](std::string text) -> Action { return make(std::move(text)); })
      .id(id)
      .placeholder(placeholder)
      .bind_key(NamedKey::Enter, Action::Login::Connect{});
}

El login_screen(Arena& arena, const state::AppState& s, const Theme& theme) {
  // The caller must have checked that `login` is set; root_view does so before it takes this
  // branch.
  const LoginForm& form = *s.login;
  El outer = el::column<Action>(arena);
  if (s.custom_chrome) {
    // The spacer takes the width the buttons leave, which pushes them to the right end and makes
    // the whole empty part of the bar the area that drags the window.
    El bar = el::row<Action>(arena)
                 .height(SizeSpec::fixed(1.5f))
                 .padding(Padding{0, 0, 0, 1})
                 .gap(1)
                 .cross_align(CrossAlign::Centre)
                 .child(drag_area(flex_spacer(arena, SizeSpec::fixed(1))))
                 .child(theme_button(arena, theme, s.light_theme, 1.5f))
                 .child(window_buttons(arena, theme, 1.5f));
    outer = std::move(outer).child(with_divider(arena, std::move(bar), theme, 1.5f));
  }
  El url = login_input(arena, "login-url", form.url, kServerPlaceholder,
                       [](std::string t) { return Action::Login::Url{std::move(t)}; })
               .autofocus();
  El user = login_input(arena, "login-user", form.username, "admin username",
                        [](std::string t) { return Action::Login::Username{std::move(t)}; });
  El pass = login_input(arena, "login-pass", form.password, "password",
                        [](std::string t) { return Action::Login::Password{std::move(t)}; })
                .mask(U'*');
  // The order here is the order on the card, from top to bottom.
  std::array<std::optional<El>, 3> fields{login_field(arena, theme, "server", std::move(url), 2.0f),
                                          login_field(arena, theme, "username", std::move(user), 2.0f),
                                          login_field(arena, theme, "password", std::move(pass), 2.0f)};
  LoginStatusLine status;
  if (form.status.connecting()) status = {LoginStatusKind::Connecting, "connecting..."};
  // Tested after connecting, so an error replaces that line if both hold. The text is viewed in
  // the form, not copied, and the form outlives the login_card call below.
  if (const std::string* error = form.status.error()) status = {LoginStatusKind::Error, *error};
  // Escape quits from this screen, while in the main frame it sends Global::Escape. The flexible
  // height lets the card's column fill what the title bar leaves.
  El card = login_card(arena, theme, "trading platform", "connect to quarnserver", std::move(fields), status,
                       form.status.connecting() ? "connecting..." : "connect", Action::Login::Connect{},
                       login_disabled(form))
                .bind_key(NamedKey::Escape, Action::Global::Quit{})
                .height(SizeSpec::flex(1));
  return std::move(outer).child(std::move(card));
}

El with_window_bindings(El frame) {
  frame = std::move(frame)
              .bind_key(NamedKey::Escape, Action::Global::Escape{})
              .bind_char(U'?', Action::Global::ToggleHelp{})
              .bind_key(el::FunctionKey::F1, Action::Global::ToggleHelp{})
              .bind(el::KeySpec::command_char(U't'), Action::Global::ToggleTheme{})
              .bind(el::KeySpec::command_char(U'r'), Action::Global::Refresh{});
  // The digit follows the page's position: i = 0 binds "1" to the first page and i = 8 binds "9"
  // to the ninth. The sum works for nine pages at most, as the character after "9" is ":".
  // Reordering state::Page moves the shortcuts with it.
  for (int i = 0; i < state::kPageCount; ++i) {
    frame = std::move(frame).bind(el::KeySpec::command_char(static_cast<char32_t>(U'1' + i)),
                                  Action::Global::SwitchPage{static_cast<state::Page>(i)});
  }
  return frame;
}

}  // namespace

// These texts are written by hand, apart from the bindings in with_window_bindings: a key changed
// there must be changed here too, or the help shows the old one.
std::vector<ShortcutSection> root_shortcut_sections() {
  ShortcutSection pages{"pages", {}};
  for (auto& [keys, description] : page_shortcut_rows()) pages.rows.push_back({std::move(keys), std::move(description)});
  ShortcutSection everywhere{"everywhere",
                             {{"ctrl+r", "refresh the current page"},
                              {"ctrl+t", "toggle light/dark theme"},
                              {"esc", "close overlay / detail pane"},
                              {"?", "this help"}}};
  return {std::move(pages), std::move(everywhere)};
}

El root_view(Arena& arena, const state::AppState& s, float width, float /*height*/, const Theme& theme) {
  El root = el::stack<Action>(arena);
  // The help flag is read only in the other branch, so one left set does not put the overlay over
  // the login screen.
  if (s.login) {
    root = std::move(root).child(login_screen(arena, s, theme));
  } else {
    root = std::move(root).child(with_window_bindings(main_frame(arena, s, width, theme)));
    if (s.show_help) {
      // The overlay is the top input layer, where the main frame's bindings do not reach: the
      // keys that opened it are bound again here, so they close it.
      root = std::move(root).child(
          help_overlay(arena, theme, root_shortcut_sections(), width, Action::Global::ToggleHelp{})
              .bind_char(U'?', Action::Global::ToggleHelp{})
              .bind_key(el::FunctionKey::F1, Action::Global::ToggleHelp{}));
    }
  }
  // Added last so that toasts lie over the help overlay as well. The toast view speaks in toast
  // ids, and the map turns each into the action that dismisses that toast.
  if (auto toasts = ui_components::toast::view(arena, s.toasts, theme)) {
    root = std::move(root).child(std::move(*toasts).map([](std::uint64_t id) -> Action {
      return Action::Global::DismissToast{id};
    }));
  }
  // Set on the finished root so that every layer inherits it. Code that measures text, such as the
  // news feed, has to use this same font for its widths to match what is drawn.
  if (s.ui_font) root = std::move(root).inherit_font(*s.ui_font);
  return root;
}

}  // namespace quarndesk::views
