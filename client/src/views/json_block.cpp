/*
 * Text printed earlier for this version of the slot is preferred; the value is printed here only
 * when `printed` holds none.
 */
#include "views/json_block.h"

#include <string>

namespace quarndesk::views {

El json_block(Arena& arena, const state::PrintedJson& printed, std::uint64_t version, const json::RawValue& value,
              state::JsonForm form) {
  if (const std::string* text = printed.text_for(version)) return ui::element::text_wrapped<Action>(arena, *text);
  return ui::element::text_wrapped<Action>(arena, state::printed_json(value, form));
}

}  // namespace quarndesk::views
