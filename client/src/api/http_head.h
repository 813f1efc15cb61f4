#pragma once
// The response head as the server sends it, line by line, and the URLs a request may go to
// (the one asked for, and each redirect's Location resolved against it). Nothing here touches
// the network, so every byte a server can send into a head is checked on its own.
//
// Index:
//   ResponseHead        - status, headers and completeness of the current head; its size cap
//   check_url()         - an absolute http or https URL in normal form, with its scheme
//   redirect_location() - the Location of a redirect reply, if it is one

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quarndesk::api {

// A response head may take at most this many bytes: one larger is a read error of the reply
// (its reads fail), or no response when not even its status line came.
inline constexpr size_t kMaxResponseHeadBytes = 64 * 1024;

struct ResponseHead {
  int status = 0;     // of the latest status line; 0 before one came or when it has none
  bool done = false;  // the blank line after a final (200 or above) head came
  size_t bytes = 0;   // of every head of this hop, interim ones (100 Continue) included
  bool too_large = false;
  std::vector<std::pair<std::string, std::string>> headers;  // of the latest head, in order

  // One line as it arrived, its line break included. False once the heads pass their cap:
  // the transfer is to end.
  bool take_line(std::string_view line);
  // The first header of that name (case-insensitive).
  std::optional<std::string> header(std::string_view name) const;
};

// 301, 302, 303, 307 and 308.
bool is_redirect(int status);

// The first Location of a redirect reply; none for any other reply (a 3xx without a target is
// an ordinary reply).
std::optional<std::string> redirect_location(const ResponseHead& head);

struct CheckedUrl {
  std::string url;     // in normal form
  std::string scheme;  // "http" or "https"
};
// Checks that the URL is an absolute http or https URL (no guessing of a missing scheme) and
// gives it in normal form. `base`, when given, resolves a relative URL (a redirect's Location).
base::Result<CheckedUrl> check_url(const std::string& url, const std::string* base = nullptr);

}  // namespace quarndesk::api
