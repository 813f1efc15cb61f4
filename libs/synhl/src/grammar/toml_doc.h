#pragma once
// The TOML reader of the manifest. toml++ reports errors by exception; this turns them into
// texts ("{description} at line {l}, column {c}") at the one place they can arise.

#include <string_view>

#include <toml++/toml.h>

#include "base/result.h"

namespace synhl::grammar {

base::Result<toml::table> parse_toml(std::string_view text);

}  // namespace synhl::grammar
