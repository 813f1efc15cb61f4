#include "views/pages.h"

namespace quarndesk::views::brokers {

// The page is not drawn yet: an empty body.
El view(Arena& arena, const state::AppState&, const Theme&, bool) { return ui::element::column<Action>(arena); }

}  // namespace quarndesk::views::brokers
