#pragma once
// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /", "=" padding), as HTTP Basic
// authorization and the saved-accounts file use it.

#include <string>
#include <string_view>

#include "base/result.h"

namespace quarndesk::api {

// The padded encoding of the bytes.
std::string base64_encode(std::string_view bytes);

// The bytes of a padded encoding. No white space, no missing padding, no bits set past the end:
// anything else is an error ("invalid base64: ...").
base::Result<std::string> base64_decode(std::string_view text);

}  // namespace quarndesk::api
