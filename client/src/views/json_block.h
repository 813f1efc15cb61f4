#pragma once
// A JSON value a page shows as a text that wraps: the text printed for the slot's content when
// its reply was read (state/printed_json.h), so a frame copies no more than the text element
// keeps and prints nothing. A slot filled any other way (a test's state) has no such text, and
// its value's head is printed here.
//
//   json_block(arena, printed, slot.version(), value, form)

#include <cstdint>

#include "json/raw.h"
#include "state/printed_json.h"
#include "views/widgets.h"

namespace quarndesk::views {

El json_block(Arena& arena, const state::PrintedJson& printed, std::uint64_t version, const json::RawValue& value,
              state::JsonForm form);

}  // namespace quarndesk::views
