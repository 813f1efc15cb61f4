#pragma once
// The training page's helpers beside its view (views/pages.h).
//
//   form_field(label, input)   a labelled field of the create forms: the muted label, one
//                              cell high, over the input
//   dataset_cells(d) / job_cells(j) / model_cells(m)   one table row of each tab

#include <string>
#include <string_view>
#include <vector>

#include "api/records_training.h"
#include "state/training_rows.h"
#include "views/widgets.h"

namespace quarndesk::views::training {

El form_field(Arena& arena, const Theme& theme, std::string_view label, El input);

using state::dataset_cells;
using state::job_cells;
using state::model_cells;

}  // namespace quarndesk::views::training
