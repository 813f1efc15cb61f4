#pragma once
// The whole window: the login screen while signed out, else the main frame with the window-wide
// key bindings and, when asked for, the keyboard-shortcuts overlay; the toasts over either.
//
//   root_view(arena, state, w, h, theme)   the window's tree
//   login_card(...)                      the sign-in card, six cells down, centred
//   login_field(label, input, h)         a muted label over the input

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "state/app_state.h"
#include "views/help.h"
#include "views/widgets.h"

namespace quarndesk::views {

enum class LoginStatusKind : std::uint8_t { None = 0, Connecting = 1, Error = 2 };

struct LoginStatusLine {
  LoginStatusKind kind = LoginStatusKind::None;
  std::string_view text;
};

El root_view(Arena& arena, const state::AppState& s, float width, float height, const Theme& theme);

El login_card(Arena& arena, const Theme& theme, std::string_view title, std::string_view subtitle,
              std::array<std::optional<El>, 3> fields, LoginStatusLine status, std::string_view button_label,
              Action press, bool disabled);
El login_field(Arena& arena, const Theme& theme, std::string_view label, El input, float height);

// Whether the connect button is disabled for the form: connecting, or a field missing by the
// dispatcher's own rule (state::login_fields_given).
bool login_disabled(const state::LoginForm& form);

// The two sections of the shortcuts overlay: "pages" and "everywhere".
std::vector<ShortcutSection> root_shortcut_sections();

inline constexpr std::string_view kServerPlaceholder = "http://127.0.0.1:8090";

}  // namespace quarndesk::views
