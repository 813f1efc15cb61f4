#pragma once
// Small pieces shared by the dispatcher's groups (state/dispatch/*.cpp). Internal to them.

#include <cstdint>
#include <limits>

#include "state/app_state.h"
#include "state/requests.h"

namespace quarndesk::state::dispatch {

using requests::context_of;

// The number of a confirmation question being asked now (first shown, asked again or replaced):
// the view gives its "no" the focus when a new number shows, so the key or click that asked
// never lands on "yes" next.
inline uint64_t ask_question(AppState& state) { return ++state.questions_asked; }

// page + step, at least 1; a huge step saturates instead of wrapping.
inline int64_t step_page(int64_t page, int64_t step) {
  int64_t next = 0;
  if (__builtin_add_overflow(page, step, &next)) {
    next = step > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return next < 1 ? 1 : next;
}

}  // namespace quarndesk::state::dispatch
