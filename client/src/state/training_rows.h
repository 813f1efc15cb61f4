#pragma once
// The display text of a JSON value on the training page (statuses and similar values).
//
//   value_text(v)   a status or similar value as the page shows it

#include <string>

#include "json/value.h"

namespace quarndesk::state {

// A string without quotes; an object with exactly one key shows that key (an enumeration value
// written as an object with one key shows its variant name); anything else its compact JSON.
std::string value_text(const json::Value& value);

}  // namespace quarndesk::state
