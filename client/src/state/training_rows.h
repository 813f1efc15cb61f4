#pragma once
// The training tables' rows. The table reads every row each frame (to filter and order them),
// so the rows of a list are made once, when the list arrives, not by every frame's view.
//
//   value_text(v)                                    a status or similar value as the page shows it
//   dataset_cells(d) / job_cells(j) / model_cells(m) one table row of each tab
//   TableRows, table_rows(slot, cells)               the rows of a loaded list, with the list they
//                                                    were made from

#include <string>
#include <vector>

#include "api/records_training.h"
#include "json/value.h"
#include "state/config_form.h"
#include "state/loadable.h"
#include "ui_components/table.h"

namespace quarndesk::state {

// A string without quotes; an object with exactly one key shows that key (an enumeration value
// written as an object with one key shows its variant name); anything else its compact JSON.
std::string value_text(const json::Value& value);

std::vector<std::string> dataset_cells(const api::DatasetRecord& d);
std::vector<std::string> job_cells(const api::TrainingJobRecord& j);
std::vector<std::string> model_cells(const api::ModelVersionRecord& m);

struct TableRows : MadeFrom {
  std::vector<ui_components::table::Row> rows;
};

// The rows of the slot's list; none while the slot holds no list.
template <class Record, class Cells>
TableRows table_rows(const Loadable<std::vector<Record>>& slot, Cells cells) {
  TableRows out;
  const std::vector<Record>* list = slot.value();
  if (!list) return out;
  out.note(*list);
  out.rows.reserve(list->size());
  for (const Record& r : *list) out.rows.push_back(cells(r));
  return out;
}

}  // namespace quarndesk::state
