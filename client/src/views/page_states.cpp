#include "views/page_states.h"

#include <string>

#include "ui/element/overlay.h"
#include "ui/paint/paint.h"

namespace quarndesk::views {

namespace el = ui::element;

gfx::Rgba tone_colour(const Theme& theme, BadgeTone tone) {
  switch (tone) {
    case BadgeTone::Success: return theme.success;
    case BadgeTone::Warning: return theme.amber;
    case BadgeTone::Error: return theme.error;
    case BadgeTone::Muted: return theme.text_muted;
    case BadgeTone::Accent: return theme.accent;
  }
  return theme.text_muted;
}

El status_badge(Arena& arena, const Theme& theme, std::string_view text, BadgeTone tone) {
  const gfx::Rgba colour = tone_colour(theme, tone);
  return el::row<Action>(arena)
      .gap(0.5f)
      .cross_align(CrossAlign::Centre)
      .child(el::canvas<Action>(arena, ui::paint::dot(colour)).width(SizeSpec::fixed(0.6f)).height(SizeSpec::fixed(1)))
      .child(el::text<Action>(arena, text).fg(colour));
}

namespace {
// A column of a bold title over a muted hint, centred on both axes. A hint wider than the
// column goes on over further lines rather than running past its edge.
El title_over_hint(Arena& arena, const Theme& theme, std::string_view title, std::string_view hint) {
  return el::column<Action>(arena)
      .gap(1)
      .align(Align::Centre)
      .cross_align(CrossAlign::Centre)
      .child(el::text<Action>(arena, title).bold())
      .child(el::text_wrapped<Action>(arena, hint).fg(theme.text_muted));
}
}  // namespace

El empty_state(Arena& arena, const Theme& theme, std::string_view title, std::string_view hint) {
  return title_over_hint(arena, theme, title, hint);
}

El failed_state(Arena& arena, const Theme& theme, std::string_view error) {
  // The error came cut once, where the request layer read it, with the mark naming what the
  // server sent; it is shown as it is, wrapped over as many lines as it needs. The block scrolls
  // by itself in the height the page leaves it, so its end can be reached while the page's
  // header stays put; it starts at the top of that height, where a short error always stood.
  return el::scroll(arena, title_over_hint(arena, theme, "failed to load", error).align(Align::Start))
      .id("failed-scroll")
      .height(SizeSpec::flex(1));
}

El card(Arena& arena, const Theme& theme) {
  return el::column<Action>(arena).padding(Padding{1, 2, 1, 2}).gap(1).bg(theme.card).radius(theme.control_radius);
}

El loading_state(Arena& arena, const Theme& theme, std::string_view message) {
  return el::column<Action>(arena)
      .gap(1)
      .align(Align::Centre)
      .cross_align(CrossAlign::Centre)
      .child(el::spinner<Action>(arena, theme, 2.0f))
      .child(el::text<Action>(arena, message).fg(theme.accent));
}

El progress_bar(Arena& arena, const Theme& theme, float t, float w) {
  return el::activity_bar<Action>(arena, theme, t, w);
}

el::Element<ConfirmMsg> confirm_row(Arena& arena, const Theme& theme, std::string_view question, std::uint64_t asked) {
  using M = ConfirmMsg;
  return el::row<M>(arena)
      .padding(Padding::all(1))
      .gap(1)
      .bg(theme.card)
      .border(theme.amber)
      .radius(theme.control_radius)
      .child(el::text<M>(arena, "!").bold().fg(theme.amber).height(SizeSpec::fixed(1)))
      .child(el::text<M>(arena, question))
      .child(el::spacer<M>(arena).width(SizeSpec::flex(1)).height(SizeSpec::fixed(1)))
      .child(el::button<M>(arena, "yes", M::Yes)
                 .id("confirm-yes")
                 .guard_focus(el::element_id("confirm-no"), asked)
                 .fg(theme.error)
                 .height(SizeSpec::flex(1)))
      .child(el::button<M>(arena, "no", M::No)
                 .id("confirm-no")
                 .height(SizeSpec::flex(1))
                 .autofocus()
                 .focus_token(asked));
}

El pager(Arena& arena, const Theme& theme, std::string_view key, std::int64_t page, Action previous, Action next) {
  return el::row<Action>(arena)
      .gap(0.5f)
      .cross_align(CrossAlign::Centre)
      .child(icon_button(arena, theme, IdKey(key, "prev"), "M15 19l-7-7 7-7", std::move(previous), 1.5f))
      .child(el::text<Action>(arena, "page " + std::to_string(page)).fg(theme.text_muted))
      .child(icon_button(arena, theme, IdKey(key, "next"), "M9 5l7 7-7 7", std::move(next), 1.5f));
}

}  // namespace quarndesk::views
