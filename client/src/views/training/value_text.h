#pragma once
// The display text of a JSON value on the training page (statuses and similar values), made
// where the tables' rows are made.

#include "state/training_rows.h"

namespace quarndesk::views::training {

using state::value_text;

}  // namespace quarndesk::views::training
