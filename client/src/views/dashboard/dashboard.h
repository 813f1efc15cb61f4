#pragma once
// The dashboard's helpers beside its view (views/pages.h).
//
//   active_rows(list)                the strategies with running executions, in list order
//   stop_button_id(name, position)   a row's stop button id: ("stop", name), followed by the
//                                    row's position for a name met again or in a long list
//
// The id is name_key_id("stop", name, position) (views/widgets.h): a long name is keyed by a
// bounded part and its length. Two long names alike in that part and length count as one name
// met again, so every row's id stays its own.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "api/records_listed.h"
#include "ui/element/id.h"
#include "views/widgets.h"

namespace quarndesk::views::dashboard {

std::vector<api::ListedOverview> active_rows(const api::RecordList<api::StrategyOverview>& list);

using views::kNameKeyBytes;
ui::element::ElementId stop_button_id(std::string_view name, std::optional<std::size_t> position = std::nullopt);

}  // namespace quarndesk::views::dashboard
