#pragma once
// The nine pages' own views, one namespace per page (views/<page>/). The main frame shows the
// current page's view as its body; strategies also gets the body's width in cells (its table
// chooses its row by it), brokers the narrow flag (a window narrower than kNarrowWidth cells).

#include "state/app_state.h"
#include "views/widgets.h"

namespace quarndesk::views {

namespace dashboard { El view(Arena& arena, const state::AppState& s, const Theme& theme); }
namespace strategies { El view(Arena& arena, const state::AppState& s, const Theme& theme, float width); }
namespace backtest { El view(Arena& arena, const state::AppState& s, const Theme& theme); }
namespace symbols { El view(Arena& arena, const state::AppState& s, const Theme& theme); }
namespace executions { El view(Arena& arena, const state::AppState& s, const Theme& theme); }
namespace events { El view(Arena& arena, const state::AppState& s, const Theme& theme); }
namespace news { El view(Arena& arena, const state::AppState& s, const Theme& theme); }
namespace training { El view(Arena& arena, const state::AppState& s, const Theme& theme); }
namespace brokers { El view(Arena& arena, const state::AppState& s, const Theme& theme, bool narrow); }

}  // namespace quarndesk::views
