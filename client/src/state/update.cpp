// The per-frame update: the clock, the replies waiting in the results channel, the debounced
// symbol search and the toast clock. It does a fixed small amount of work besides the replies
// it applies, and raises the revision only when something visible changed, so an idle client
// gives the runtime no reason to rebuild its tree.

#include <cstddef>
#include <optional>
#include <utility>

#include "state/config_form.h"
#include "state/state.h"
#include "ui_components/toast.h"

namespace quarndesk::state {

namespace {

// How long the search text must stay unchanged before the search runs: typing a word starts
// one request, not one per key.
constexpr float kSearchDebounceSeconds = 0.25f;

}  // namespace

void update(AppState& state, float seconds_since_start) {
  state.frame_time = seconds_since_start;
  state.now_ms = now_ms();

  // Everything that arrived before this frame, in channel order. What workers post while this
  // runs waits for the next frame: a fast stream refilling the channel cannot hold the frame.
  for (size_t waiting = state.results_rx.pending(); waiting > 0; --waiting) {
    std::optional<api::ApiMsg> msg = state.results_rx.try_receive();
    if (!msg) break;
    handle_result(state, std::move(*msg));
  }

  if (state.symbols.search_pending &&
      seconds_since_start - state.symbols.edited_at >= kSearchDebounceSeconds) {
    state.symbols.search_pending = false;
    run_symbol_search(state);
    ++state.revision;
  }

  ui_components::toast::tick(state.toasts, seconds_since_start);
  // Toasts leave on their own clock: while one is shown the tree is rebuilt every frame, so it
  // disappears in the frame its time runs out.
  if (!state.toasts.toasts.empty()) ++state.revision;
}

}  // namespace quarndesk::state
