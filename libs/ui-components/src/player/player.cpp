// The media player screen: loading, failure and the layered player.
#include "ui_components/player.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/floats.h"
#include "base/utf8.h"
#include "ui/density/density.h"
#include "ui/paint/paint.h"

namespace ui_components::player {
namespace {

using ui::element::Align;
using ui::element::Arena;
using ui::element::CrossAlign;
using ui::element::Padding;
using ui::element::SizeSpec;
using ui::runtime::Theme;

constexpr const char* kTurnBack = "M1 4v6h6M3.51 15a9 9 0 1 0 2.13-9.36L1 10";
constexpr const char* kTurnForward = "M23 4v6h-6M20.49 15a9 9 0 1 1-2.12-9.36L23 10";
constexpr const char* kPlayGlyph = "M5 3l14 9-14 9V3z";
constexpr const char* kPauseGlyph = "M6 4h4v16H6zM14 4h4v16h-4z";
constexpr const char* kBackArrow = "M15 19l-7-7 7-7";
constexpr const gfx::Rgba kPillShade{0.0f, 0.0f, 0.0f, 0.7f};

// A layer of the whole player area; fmax turns a negative or NaN size into 0.
PlayerElement full_layer(Arena& a, float S, float H) {
  return ui::element::column<PlayerMsg>(a).width(SizeSpec::fixed(std::fmax(S, 0.0f))).height(
      SizeSpec::fixed(std::fmax(H, 0.0f)));
}

// Takes the element by value and moves it back out, so it can wrap an element in the middle of a
// builder chain; a child added afterwards is centred too.
PlayerElement centred(PlayerElement e) { return std::move(e).align(Align::Centre).cross_align(CrossAlign::Centre); }

PlayerElement spinner_canvas(Arena& a, const Theme& theme, float w, float h) {
  return ui::element::canvas<PlayerMsg>(a, ui::paint::spinner(theme.raised, theme.accent))
      .still(false)
      .width(SizeSpec::fixed(w))
      .height(SizeSpec::fixed(h));
}

PlayerElement icon(Arena& a, std::string_view path, float stroke, float w, float h) {
  return ui::element::icon<PlayerMsg>(a, path, stroke).width(SizeSpec::fixed(w)).height(SizeSpec::fixed(h));
}

PlayerElement pill(Arena& a, Padding padding) {
  return ui::element::row<PlayerMsg>(a).padding(padding).gap(0.5f).cross_align(CrossAlign::Centre).bg(kPillShade);
}

PlayerElement line(Arena& a, std::string_view text) {
  return ui::element::text<PlayerMsg>(a, text).height(SizeSpec::fixed(1));
}

PlayerElement loading_screen(Arena& a, const Theme& theme, const Loading& s) {
  // nearbyint follows the current rounding mode; in the default one, halves go to the even second,
  // so 2.5 shows 2s and 3.5 shows 4s. A plain cast would be undefined for NaN or a value outside
  // the int64_t range, hence sat_i64.
  const int64_t secs = base::sat_i64(std::nearbyint(static_cast<double>(s.elapsed_secs)));
  return with_header(a, centred(ui::element::column<PlayerMsg>(a).gap(1).width(SizeSpec::flex(1)))
                            .child(spinner_canvas(a, theme, 4, 2))
                            .child(line(a, s.title).bold())
                            .child(line(a, s.detail).fg(theme.accent))
                            .child(line(a, std::to_string(secs) + "s elapsed").fg(theme.text_muted)));
}

PlayerElement failure_screen(Arena& a, const Theme& theme, const Failed& s) {
  PlayerElement col =
      centred(ui::element::column<PlayerMsg>(a).gap(1).width(SizeSpec::flex(1)))
          .child(icon(a, "M12 2A10 10 0 1012 22 10 10 0 0012 2zM15 9l-6 6M9 9l6 6", 1.8f, 1.5f, 1).fg(theme.error))
          .child(line(a, s.title).bold())
          .child(ui::element::text_wrapped<PlayerMsg>(a, s.message).width(SizeSpec::fixed(60)).fg(theme.text_muted));
  // with_header puts a Back button on this screen in either case, so the second one beside Retry
  // carries an id of its own.
  if (s.can_retry) {
    col = std::move(col).child(
        ui::element::row<PlayerMsg>(a)
            .gap(2)
            .child(labeled_button(a, "M21 12a9 9 0 11-9-9c2.52 0 4.93 1 6.74 2.74L21 8M21 3v5h-6", "Retry", msg::Retry{},
                                  "player-retry"))
            .child(labeled_button(a, kBackArrow, "Back", msg::Back{}, "player-back-2")));
  }
  return with_header(a, std::move(col));
}

// Shows the current frame, or an ellipsis while there is none. The last argument of seek_bar is
// true while the chrome is hidden, so each hover then raises Activity; with the chrome shown, a
// hover does so only when more than a second has passed since last_activity.
PlayerElement video_area(Arena& a, const Theme& theme, const Ready& s, float S, float H, float now) {
  PlayerElement area = full_layer(a, S, H);
  if (s.video_frame) {
    area = std::move(area).child(
        ui::element::image<PlayerMsg>(a, *s.video_frame).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)));
  } else {
    area = std::move(area).child(centred(ui::element::column<PlayerMsg>(a))
                                     .child(ui::element::text<PlayerMsg>(a, "\xE2\x80\xA6").fg(theme.text_muted)));
  }
  return std::move(area).on_pointer(seek_bar(S, s.last_activity, now, !s.chrome_visible));
}

PlayerElement subtitle_layer(Arena& a, const Ready& s, std::string_view text, float S, float H) {
  // With the chrome shown the text is lifted by 5, enough for the chrome's lower padding of 1, a
  // control row of up to 1.5 and a progress area of up to 2.5.
  const float bottom = s.chrome_visible ? 5.0f : 2.0f;
  // S - 8 leaves out the side padding of 4 on both sides, and the result is held between 20 and
  // 80: S = 100 gives 80, S = 50 gives 42, S = 24 gives 20.
  const float width = std::fmax(std::fmin(S - 8.0f, 80.0f), 20.0f);
  return full_layer(a, S, H)
      .padding(Padding{0, 4, bottom, 4})
      .align(Align::End)
      .cross_align(CrossAlign::Centre)
      .layer_exempt()
      .child(ui::element::column<PlayerMsg>(a)
                 .width(SizeSpec::fixed(width))
                 .padding(Padding{0, 1, 0, 1})
                 .bg(kPillShade)
                 .child(ui::element::text_wrapped<PlayerMsg>(a, text).bold()));
}

// Turns a jump in milliseconds into signed whole seconds, dropping the remainder: -10000 gives
// -10s, 1999 gives +1s, and 0 gives +0s.
std::string seek_text(int64_t delta) {
  // Unsigned arithmetic: the most negative delta has no positive counterpart.
  const uint64_t magnitude = delta < 0 ? uint64_t{0} - static_cast<uint64_t>(delta) : static_cast<uint64_t>(delta);
  std::string out(1, delta < 0 ? '-' : '+');
  out += std::to_string(magnitude / 1000);
  out += 's';
  return out;
}

std::optional<PlayerElement> seek_feedback(Arena& a, const Theme& theme, const Ready& s, float S, float H, float now) {
  if (!s.seek_feedback) return std::nullopt;
  const auto [delta, at] = *s.seek_feedback;
  const float t = now - at;
  // The negated comparison also ends the feedback when t is NaN, which `t > 1.2f` would let
  // through.
  if (!(t <= 1.2f)) return std::nullopt;
  // Fully opaque up to t = 0.7, then a linear fade that reaches 0 at 1.2: t = 0.95 gives 1 - 0.25
  // / 0.5 = 0.5. Before 0.7 the formula exceeds 1, so the clamp is needed there.
  const float opacity = base::clamp_f(1.0f - (t - 0.7f) / 0.5f, 0.0f, 1.0f);
  return centred(full_layer(a, S, H))
      .layer_exempt()
      .opacity(opacity)
      .child(pill(a, Padding{1, 2, 1, 2})
                 .child(icon(a, delta >= 0 ? kTurnForward : kTurnBack, 1.6f, 1.4f, 1).fg(theme.accent))
                 .child(ui::element::text<PlayerMsg>(a, seek_text(delta)).bold().fg(theme.accent)));
}

// The top padding of 2 places the pill just under the chrome's title bar, which takes 1 of padding
// and 1 of height.
PlayerElement seeking_indicator(Arena& a, const Theme& theme, float S, float H) {
  return full_layer(a, S, H)
      .padding(Padding{2, 2, 0, 0})
      .align(Align::Start)
      .cross_align(CrossAlign::End)
      .layer_exempt()
      .child(pill(a, Padding{0, 1, 0, 1})
                 .child(spinner_canvas(a, theme, 1.6f, 0.8f))
                 .child(ui::element::text<PlayerMsg>(a, "seeking\xE2\x80\xA6").fg(theme.accent)));
}

PlayerElement progress_control(Arena& a, const Theme& theme, const Ready& s, float S, float now, bool touch) {
  // Without a duration above 0 a press cannot be mapped to a time and the division below has no
  // valid divisor, so this draws a bar at 0 with no pointer callback.
  if (!s.duration_ms || *s.duration_ms == 0) {
    return ui::element::column<PlayerMsg>(a)
        .height(SizeSpec::fixed(2.0f))
        .align(Align::Centre)
        .child(progress_bar(a, theme, std::fmax(S - 6.0f, 0.0f), 0.0));
  }
  const uint64_t duration = *s.duration_ms;
  // S - 6 is what remains after the chrome's side padding of 2 and the 1 added by padded, both
  // taken twice. The bar and scrub_bar must get the same W, or a press would seek to a different
  // place than the one under the pointer: with W = 100 and a duration of 60000, x = 25 seeks to
  // 15000. The minimum of 1 keeps the divisor in scrub_index above 0.
  const float W = std::fmax(S - 6.0f, 1.0f);
  const double played = static_cast<double>(std::max<int64_t>(s.position_ms, 0));
  // A negative position counts as 0 and one past the end as 1, so the bar stays within its track.
  const double f = std::fmin(played / static_cast<double>(duration), 1.0);
  return ui::element::column<PlayerMsg>(a)
      .height(SizeSpec::fixed(touch ? 2.5f : 2.0f))
      .align(Align::Centre)
      .cursor(gfx::window::CursorKind::Pointer)
      .on_pointer(scrub_bar(hover_bar(s.last_activity, now), duration, W))
      .child(progress_bar(a, theme, W, f));
}

// control_row shows the hint only from S = 60 up, so the short form serves widths from 60 to just
// under 70. Without a next item the hint leaves out n, though key_bindings binds that key
// regardless.
const char* key_hint(float S, bool has_next) {
  if (S < 70.0f) return "space pause \xC2\xB7 esc back";
  return has_next ? "space pause \xC2\xB7 arrow keys seek \xC2\xB7 n next \xC2\xB7 f chrome \xC2\xB7 c subs \xC2\xB7 esc back"
                  : "space pause \xC2\xB7 arrow keys seek \xC2\xB7 f chrome \xC2\xB7 c subs \xC2\xB7 esc back";
}

PlayerElement control_row(Arena& a, const Theme& theme, const Ready& s, float S, bool touch) {
  // Rows narrower than 60 are 1.5 high, wider ones 1, and touch raises the height to at least 1.5:
  // S = 80 gives 1 with a mouse and 1.5 with touch.
  float h = S >= 60.0f ? 1.0f : 1.5f;
  if (touch) h = std::fmax(h, 1.5f);
  const float r = theme.control_radius;
  PlayerElement row = ui::element::row<PlayerMsg>(a)
                          .height(SizeSpec::fixed(h))
                          .gap(1)
                          .cross_align(CrossAlign::Centre)
                          .child(control_button(a, r, kTurnBack, msg::SeekBy{-10000}, "player-back10", h, 4.0f, touch))
                          .child(control_button(a, r, s.paused ? kPlayGlyph : kPauseGlyph, msg::TogglePause{},
                                                "player-toggle", h, 4.0f, touch))
                          .child(control_button(a, r, kTurnForward, msg::SeekBy{10000}, "player-fwd10", h, 4.0f, touch));
  if (s.has_next) {
    row = std::move(row).child(control_button(a, r, "M5 4l10 8-10 8V4zM19 5v14", msg::Next{}, "player-next", h, 4.0f, touch));
  }
  // An unknown duration shows dashes, whereas a known duration of 0 is formatted as 0:00.
  const std::string duration =
      s.duration_ms ? format_time(base::sat_i64(static_cast<double>(*s.duration_ms))) : std::string("--:--");
  // The flexible spacer takes the free width and so pushes the key hint to the right end.
  row = std::move(row)
            .child(ui::element::text<PlayerMsg>(a, format_time(s.position_ms) + " / " + duration).fg(theme.text_muted))
            .child(ui::element::spacer<PlayerMsg>(a).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)));
  if (S >= 60.0f) row = std::move(row).child(ui::element::text<PlayerMsg>(a, key_hint(S, s.has_next)).fg(theme.text_muted));
  return row;
}

// Cuts a title to at most budget code points, the ellipsis included: a title of 12 with a budget
// of 8 keeps 7 and adds the ellipsis. Stepping by utf8_next rather than by bytes keeps the cut
// from splitting a character.
std::string shortened_title(std::string_view title, size_t budget) {
  if (base::utf8_count(title) <= budget) return std::string(title);
  size_t pos = 0;
  // Written as i + 1 < budget because budget - 1 would wrap around for a budget of 0.
  for (size_t i = 0; i + 1 < budget && pos < title.size(); ++i) pos += base::utf8_next(title, pos).length;
  return std::string(title.substr(0, pos)) + "\xE2\x80\xA6";
}

PlayerElement chrome(Arena& a, const Theme& theme, const Ready& s, float S, float H, float now, bool touch) {
  // The status text has to be complete before the title bar is built, since its length reduces the
  // room given to the title.
  std::string status = s.paused ? "paused" : "playing";
  if (s.detail) status += " \xC2\xB7 " + std::string(*s.detail);
  const float last = s.last_activity;
  PlayerElement title_bar =
      ui::element::row<PlayerMsg>(a)
          .height(SizeSpec::fixed(1))
          .padding(Padding{0, 1, 0, 1})
          .gap(2)
          .bg(gfx::Rgba{0.0f, 0.0f, 0.0f, 0.6f})
          .child(back_button(a))
          .child(ui::element::text<PlayerMsg>(a, shortened_title(s.title, title_budget(S, status.size()))).bold())
          .child(ui::element::spacer<PlayerMsg>(a).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)))
          .child(ui::element::row<PlayerMsg>(a)
                     .gap(0.5f)
                     .cross_align(CrossAlign::Centre)
                     .child(icon(a, s.paused ? kPauseGlyph : kPlayGlyph, 1.2f, 1, 1).fg(theme.accent))
                     .child(ui::element::text<PlayerMsg>(a, status).fg(theme.accent)));
  PlayerElement middle = centred(ui::element::column<PlayerMsg>(a).width(SizeSpec::flex(1)).height(SizeSpec::flex(1)));
  if (s.paused) {
    middle = std::move(middle).child(center_toggle(a, theme));
  } else {
    middle = std::move(middle).child(ui::element::spacer<PlayerMsg>(a).width(SizeSpec::fixed(1)).height(SizeSpec::flex(1)));
  }
  // The middle is S - 4 wide, the layer less its side padding of 2 on both sides, so a release is
  // measured against that width and not against S. The chrome is on screen here, so hovering
  // reports activity at the limited rate.
  middle = std::move(middle).on_pointer(seek_bar(S - 4.0f, last, now, false));
  auto padded = [&a](PlayerElement e) {
    return ui::element::column<PlayerMsg>(a).padding(Padding{0, 1, 0, 1}).child(std::move(e));
  };
  PlayerElement bottom = ui::element::column<PlayerMsg>(a)
                             .child(padded(progress_control(a, theme, s, S, now, touch)))
                             .child(padded(control_row(a, theme, s, S, touch)));
  // The title bar and the controls keep their own heights and the flexible middle takes the rest,
  // which holds the controls at the bottom edge.
  PlayerElement layer = full_layer(a, S, H)
                            .padding(Padding{1, 2, 1, 2})
                            .cross_align(CrossAlign::Stretch)
                            .on_pointer(hover_bar(last, now))
                            .child(std::move(title_bar))
                            .child(std::move(middle))
                            .child(std::move(bottom));
  return key_bindings(std::move(layer));
}

// The order of the child calls is the order of the layers: video, subtitles, seek feedback, then
// the chrome or the lone centre button, and the seeking indicator last.
PlayerElement player_screen(Arena& a, const Theme& theme, const Ready& s, float S, float H, float now, bool touch) {
  PlayerElement stack = ui::element::stack<PlayerMsg>(a).height(SizeSpec::flex(1)).child(video_area(a, theme, s, S, H, now));
  if (s.subtitle) stack = std::move(stack).child(subtitle_layer(a, s, *s.subtitle, S, H));
  // seek_feedback yields no element once its time is over, so this child call is given an
  // optional.
  stack = std::move(stack).child(seek_feedback(a, theme, s, S, H, now));
  // While paused, chrome puts the centre button in its own middle. This branch supplies it only
  // when the chrome is hidden, so the button and its id occur once per frame.
  if (s.paused && !s.chrome_visible) {
    stack = std::move(stack).child(centred(full_layer(a, S, H)).layer_exempt().child(center_toggle(a, theme)));
  } else if (s.chrome_visible) {
    stack = std::move(stack).child(chrome(a, theme, s, S, H, now, touch));
  }
  if (s.seeking) stack = std::move(stack).child(seeking_indicator(a, theme, S, H));
  return stack;
}

}  // namespace

// Formats milliseconds as m:ss, or h:mm:ss from one hour up, dropping parts of a second: 65000
// gives 1:05, 3599999 gives 59:59 and 3600000 gives 1:00:00. Negative input gives 0:00.
std::string format_time(int64_t ms) {
  const uint64_t v = ms > 0 ? static_cast<uint64_t>(ms) : 0;
  const uint64_t s = v / 1000;
  // The largest int64_t gives 13 digits of hours, so the text needs at most 19 characters and the
  // terminator.
  char buf[64];
  if (ms > 3599999) {
    std::snprintf(buf, sizeof buf, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, v / 3600000, (s % 3600) / 60, s % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%" PRIu64 ":%02" PRIu64, (s % 3600) / 60, s % 60);
  }
  return buf;
}

// The room for the title is S less 22 and the status length, but at least 8: S = 100 with
// "playing" gives 71, and S = 30 gives 8 instead of 1. The status is counted in bytes, so the
// middle dot before a detail takes two. fmax also turns a NaN into 8.
size_t title_budget(float S, size_t status_bytes) {
  const double v = static_cast<double>(S) - 22.0 - static_cast<double>(status_bytes);
  return base::sat_size(std::fmax(v, 8.0));
}

// Draws the bar as three pieces in a row: the played part, a round knob and the remaining track.
PlayerElement progress_bar(Arena& a, const Theme& theme, float W, double f) {
  const float width = std::fmax(W, 0.0f);  // NaN and negative widths take no room
  // NaN needs its own test: fmin(NaN, 1.0) returns 1.0, which would show a full bar.
  const double fraction = std::isnan(f) ? 0.0 : std::fmax(std::fmin(f, 1.0), 0.0);
  // The played part gets its share of the width less the knob's 0.7 and the track flexes into the
  // rest, so from a width of 0.7 up the knob stays inside at both ends. A width of 100.7 at 0.5
  // gives 50, 0.7 and 50.
  return ui::element::row<PlayerMsg>(a)
      .width(SizeSpec::fixed(width))
      .gap(0)
      .cross_align(CrossAlign::Centre)
      .child(ui::element::spacer<PlayerMsg>(a)
                 .width(SizeSpec::fixed(static_cast<float>(std::fmax(width - 0.7, 0.0) * fraction)))
                 .height(SizeSpec::fixed(0.25f))
                 .radius(0.125f)
                 .bg(theme.accent))
      .child(ui::element::spacer<PlayerMsg>(a)
                 .width(SizeSpec::fixed(0.7f))
                 .height(SizeSpec::fixed(0.7f))
                 .radius(0.35f)
                 .bg(theme.accent))
      .child(ui::element::spacer<PlayerMsg>(a)
                 .width(SizeSpec::flex(1))
                 .height(SizeSpec::fixed(0.25f))
                 .radius(0.125f)
                 .bg(theme.raised));
}

PlayerElement labeled_button(Arena& a, std::string_view icon_path, std::string_view label, PlayerMsg m,
                             std::string_view id) {
  return ui::element::row<PlayerMsg>(a)
      .padding(Padding{0, 1, 0, 1})
      .gap(0.5f)
      .cross_align(CrossAlign::Centre)
      .child(icon(a, icon_path, 1.2f, 1, 1))
      .child(ui::element::text<PlayerMsg>(a, label))
      .on_press(std::move(m))
      .id(id);
}

PlayerElement back_button(Arena& a) { return labeled_button(a, kBackArrow, "Back", msg::Back{}, "player-back"); }

// Puts a one-line bar with the Back button above the content, which flexes into the remaining
// height. The loading and failure screens use it; the player's own Back button is part of the
// chrome.
PlayerElement with_header(Arena& a, PlayerElement content) {
  return ui::element::column<PlayerMsg>(a)
      .child(ui::element::row<PlayerMsg>(a).height(SizeSpec::fixed(1)).padding(Padding{0, 1, 0, 1}).child(back_button(a)))
      .child(std::move(content).height(SizeSpec::flex(1)));
}

// Without touch the icon itself, 1.5 by 1, is the press area, and radius, width and height have no
// effect. With touch the whole width by height box takes the press and the icon grows with it: a
// width of 4 gives an icon 3.4 wide.
PlayerElement control_button(Arena& a, float radius, std::string_view icon_path, PlayerMsg m, std::string_view id,
                             float height, float width, bool touch) {
  if (!touch) return icon(a, icon_path, 1.8f, 1.5f, 1).on_press(std::move(m)).id(id);
  return centred(ui::element::column<PlayerMsg>(a))
      .width(SizeSpec::fixed(width))
      .height(SizeSpec::fixed(height))
      .radius(radius)
      .child(icon(a, icon_path, 2.4f, std::fmax(width - 0.6f, 0.0f), 1))
      .on_press(std::move(m))
      .id(id);
}

// Attaches the player's keys to an element; view uses it on the root and chrome on its layer, so
// both carry the same set. The arrow keys' step of 10000 ms is the same as that of the buttons in
// control_row, so a new step has to be set in both places.
PlayerElement key_bindings(PlayerElement e) {
  using gfx::window::NamedKey;
  return std::move(e)
      .bind_key(NamedKey::Escape, msg::Back{})
      .bind_char(U' ', msg::TogglePause{})
      .bind_key(NamedKey::Left, msg::SeekBy{-10000})
      .bind_key(NamedKey::Right, msg::SeekBy{10000})
      .bind_char(U'f', msg::ToggleChrome{})
      .bind_char(U'c', msg::ToggleSubtitles{})
      .bind_char(U'n', msg::Next{})
      .bind(ui::element::KeySpec::command_char(U'q'), msg::Quit{});
}

// Both callers add this button only while playback is paused, which is why it shows the play glyph
// without looking at the state.
PlayerElement center_toggle(Arena& a, const Theme& theme) {
  return centred(ui::element::column<PlayerMsg>(a))
      .width(SizeSpec::fixed(7))
      .height(SizeSpec::fixed(4))
      .bg(gfx::Rgba{0.0f, 0.0f, 0.0f, 0.55f})
      .radius(1.0f)
      .child(icon(a, kPlayGlyph, 4.0f, 5, 2).fg(theme.accent))
      .on_press(msg::TogglePause{})
      .id("player-center-toggle");
}

PlayerElement view(Arena& a, const Theme& theme, const PlayerState& state, float S, float H, float now, bool touch) {
  PlayerElement screen = [&]() -> PlayerElement {
    if (const auto* l = std::get_if<Loading>(&state)) return loading_screen(a, theme, *l);
    if (const auto* f = std::get_if<Failed>(&state)) return failure_screen(a, theme, *f);
    // std::get throws std::bad_variant_access for any other alternative, so a new state type needs
    // its own branch above this line.
    return player_screen(a, theme, std::get<Ready>(state), S, H, now, touch);
  }();
  // Binding the keys on the root lets the loading and failure screens, and a player with its
  // chrome hidden, carry them too.
  return key_bindings(ui::element::column<PlayerMsg>(a)
                          .width(SizeSpec::content())
                          .height(SizeSpec::content())
                          .bg(gfx::Rgba{0.0f, 0.0f, 0.0f, 1.0f})
                          .child(std::move(screen).height(SizeSpec::flex(1))));
}

// Takes the touch setting from ui::density at each call; the overload above lets a caller choose
// it.
PlayerElement view(Arena& a, const Theme& theme, const PlayerState& state, float S, float H, float now) {
  return view(a, theme, state, S, H, now, ui::density::is_touch());
}

}  // namespace ui_components::player
