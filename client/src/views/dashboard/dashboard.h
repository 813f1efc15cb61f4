#pragma once
// The dashboard's helpers beside its view (views/pages.h).
//
//   active_rows(list)                the strategies with running executions, in list order
//   stop_button_id(name, position)   a row's stop button id: ("stop", name), followed by the
//                                    row's position for a name met again or in a long list
//   kNameKeyBytes                    how much of a name its id reads
//
// A name longer than kNameKeyBytes is keyed by its first kNameKeyBytes and its length, under
// "stop…" instead of "stop" (so it never meets the key of a shorter name): a rebuild
// hashes a bounded part of every name, whatever the server sent. Two long names alike in that
// part and length count as one name met again, so every row's id stays its own.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "api/records_strategy.h"
#include "ui/element/id.h"

namespace quarndesk::views::dashboard {

std::vector<std::reference_wrapper<const api::StrategyOverview>> active_rows(
    const std::vector<api::StrategyOverview>& list);

inline constexpr std::size_t kNameKeyBytes = 1024;
ui::element::ElementId stop_button_id(std::string_view name, std::optional<std::size_t> position = std::nullopt);

}  // namespace quarndesk::views::dashboard
