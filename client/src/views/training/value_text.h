#pragma once
// The display text of a JSON value on the training page (statuses and similar values).

#include <string>

#include "json/value.h"

namespace quarndesk::views::training {

// A string without quotes; an object with exactly one key shows that key (an enumeration value
// written as an object with one key shows its variant name); anything else its compact JSON.
std::string value_text(const json::Value& value);

}  // namespace quarndesk::views::training
