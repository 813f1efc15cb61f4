#pragma once
// The toast queue: short status notices, at most five, each shown for five seconds from the
// first frame tick that sees it. The queue lives in the application state and is touched only
// on the UI thread.
//
// A toast keeps at most kMaxToastBytes of its text and at most kMaxToastLines lines of it; a
// longer text is cut with base::cut_text's mark "… [cut from N bytes]" naming its whole length.
// A text that was cut where it arrived comes with the size of the whole it was cut from
// (`cut_from`) and ends in the mark naming it: it is cut once only, its head shortened and that
// mark kept, so the toast names the size of what arrived. Only `cut_from` makes a mark: a text
// that merely ends in something that reads like one is text like any other.
// So a card (at most 56 cells wide) stays within a window of the default size whatever a server
// put into the text, and a toast never holds more than a kilobyte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui_components::toast {

enum class ToastKind : uint8_t { Info = 0, Success = 1, Error = 2 };

struct Toast {
  std::string text;
  std::optional<float> deadline;  // frame-clock seconds; unset until the first tick after the push
  uint64_t id = 0;
  ToastKind kind = ToastKind::Info;
};

struct Toasts {
  std::vector<Toast> toasts;  // push order, oldest first
  uint64_t next_id = 0;
};

inline constexpr size_t kMaxToasts = 5;
inline constexpr float kToastSeconds = 5.0f;
inline constexpr size_t kMaxToastBytes = 768;
inline constexpr size_t kMaxToastLines = 8;

// The text a toast keeps of `text`: the text itself within both limits; else its head up to
// kMaxToastBytes or to the end of its kMaxToastLines-th line, whichever comes first, and the mark
// naming the text's length. With `cut_from` (not 0) and a text ending in base::cut_mark(cut_from),
// the head is that of the text before the mark, and the mark is that one.
std::string kept_text(std::string_view text, size_t cut_from = 0);

// Appends a toast with the next id (the counter is raised first, so the first toast is 1) and
// the text it keeps (kept_text); a sixth toast pushes out the oldest at once.
void push(Toasts& toasts, ToastKind kind, std::string text, size_t cut_from = 0);
void push_str(Toasts& toasts, ToastKind kind, std::string_view text, size_t cut_from = 0);
// The same as push of head and tail joined (with no cut_from), without joining: a long head (a
// name the server sent) is read no further than what the toast keeps.
void push(Toasts& toasts, ToastKind kind, std::string_view head, std::string_view tail);

// Starts the five seconds of every toast that has no deadline yet, then removes every toast
// whose deadline is not later than now.
void tick(Toasts& toasts, float now);

// Removes every toast with this id; an unknown id changes nothing.
void dismiss(Toasts& toasts, uint64_t id);

}  // namespace ui_components::toast

namespace ui_components {
using toast::Toast;
using toast::ToastKind;
using toast::Toasts;
}  // namespace ui_components
