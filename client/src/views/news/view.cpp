#include "views/pages.h"

namespace quarndesk::views::news {

// The page is not drawn yet: an empty body.
El view(Arena& arena, const state::AppState&, const Theme&) { return ui::element::column<Action>(arena); }

}  // namespace quarndesk::views::news
