#pragma once
// The brokers page's helpers beside its view (views/pages.h).
//
//   accounts_of(list, broker)   the accounts of every entry named exactly `broker` (byte for
//                               byte), in list order, entries of the same name concatenated

#include <functional>
#include <string_view>
#include <vector>

#include "api/records_broker.h"

namespace quarndesk::views::brokers {

std::vector<std::reference_wrapper<const api::BrokerAccount>> accounts_of(const std::vector<api::BrokerAccounts>& list,
                                                                         std::string_view broker);

}  // namespace quarndesk::views::brokers
