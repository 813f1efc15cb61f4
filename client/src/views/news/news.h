#pragma once
// The news page's helper beside its view (views/pages.h).
//
//   age_text(published_at, now_ms)   "5m ago", "2d ago", or "now" alone; nothing when the time
//                                    is absent or no RFC 3339 date-time

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarndesk::views::news {

std::optional<std::string> age_text(const std::optional<std::string_view>& published_at, std::uint64_t now_ms);

}  // namespace quarndesk::views::news
