#pragma once
// The training page's helpers beside its view (views/pages.h).
//
//   form_field(label, input)   a labelled field of the create forms: the muted label, one
//                              cell high, over the input
//   dataset_cells(d) / job_cells(j) / model_cells(m)   one table row of each tab

#include <string>
#include <string_view>
#include <vector>

#include "api/records_listed.h"
#include "views/widgets.h"

namespace quarndesk::views::training {

El form_field(Arena& arena, const Theme& theme, std::string_view label, El input);

std::vector<std::string> dataset_cells(const api::DatasetRecord& d);
std::vector<std::string> job_cells(const api::TrainingJobRecord& j);
std::vector<std::string> model_cells(const api::ModelVersionRecord& m);

}  // namespace quarndesk::views::training
