#pragma once
// The blocks every page shows around its own content.
//
//   status_badge(text, tone)     a coloured dot and text
//   empty_state(title, hint)     a bold title over a muted hint, centred
//   loading_state(message)       a ring spinner over the message in the accent colour
//   failed_state(error)          "failed to load" over the error text as it came (the request
//                                layer cut it once), in a scroll "failed-scroll" of its own that
//                                takes the height the page leaves
//   card()                       a padded section panel in the card colour
//   page_slot_state(slot)        loading for a slot not loaded yet, failed for a failed one,
//                                nothing for a loaded one
//   progress_bar(t, w)           an indeterminate bar, a function of the frame time alone
//   confirm_row(question, asked) "!", the question, then "yes" and "no"; "no" takes the focus
//                                when the row shows and whenever `asked` (the question's number,
//                                AppState::questions_asked) changes under it: a question asked
//                                again, replaced, or shown in place of another. The key or click
//                                that asked never answers yes. "yes" is guarded by "no": only the
//                                user's own key or click moves the focus onto it, while it is
//                                whole and uncovered on screen; a restored focus goes to "no"; a
//                                press on it counts only once this asking has shown it whole,
//                                uncovered and still for half a second, and it is drawn dimmed
//                                until then (so a click or key aimed at what stood there before
//                                the row appeared, moved, came back or took another question
//                                does nothing); and an answer hands the focus back to the button
//                                that asked (ui/runtime/focus.h)
//   pager(key, n, prev, next)    chevrons (key, "prev") and (key, "next") around "page n"

#include <cstdint>
#include <optional>
#include <string_view>

#include "state/loadable.h"
#include "views/widgets.h"

namespace quarndesk::views {

enum class BadgeTone : std::uint8_t { Success = 0, Warning = 1, Error = 2, Muted = 3, Accent = 4 };
enum class ConfirmMsg : std::uint8_t { Yes = 0, No = 1 };

gfx::Rgba tone_colour(const Theme& theme, BadgeTone tone);

El status_badge(Arena& arena, const Theme& theme, std::string_view text, BadgeTone tone);
El empty_state(Arena& arena, const Theme& theme, std::string_view title, std::string_view hint);
El loading_state(Arena& arena, const Theme& theme, std::string_view message);
El failed_state(Arena& arena, const Theme& theme, std::string_view error);
// A section panel: one cell of padding above and below, two at the sides, gap 1, in the
// theme's card colour and corner radius; add its content with .child().
El card(Arena& arena, const Theme& theme);
El progress_bar(Arena& arena, const Theme& theme, float t, float w);
ui::element::Element<ConfirmMsg> confirm_row(Arena& arena, const Theme& theme, std::string_view question,
                                             std::uint64_t asked = 0);
El pager(Arena& arena, const Theme& theme, std::string_view key, std::int64_t page, Action previous, Action next);

inline constexpr std::string_view kLoadingText = "loading...";

template <class T>
std::optional<El> page_slot_state(Arena& arena, const Theme& theme, const state::Loadable<T>& slot) {
  if (slot.is_loaded()) return std::nullopt;
  if (const std::string* error = slot.error()) return failed_state(arena, theme, *error);
  return loading_state(arena, theme, kLoadingText);
}

}  // namespace quarndesk::views
