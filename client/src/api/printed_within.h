#pragma once
// printed_json (api/records_shown.h) with a bound of its own: the whole print when it is at most
// `most` bytes, else its head and the mark, within `most`. An execution's orders are shown line
// by line, only the lines in view, so their page may hold more than a wrapped text keeps: as
// much as twice their own text (api::orders_bound), which a pretty print of orders as they are
// (a list of flat records) stays within.
//
//   printed_json_within(v, form, most)
//   orders_bound(orders)

#include <cstddef>
#include <string>

#include "api/records_shown.h"

namespace quarndesk::api {

std::string printed_json_within(const json::RawValue& v, JsonForm form, std::size_t most);
std::size_t orders_bound(const json::RawValue& orders);

}  // namespace quarndesk::api
