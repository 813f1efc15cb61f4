#pragma once
// The path and query of a request, and the bound on the URL every request goes to.
//
// Index:
//   kMaxUrlBytes / url_too_long()   - the bound and the text a request over it fails with
//   percent_encode()                - a query value's encoded form
//   RequestPath                     - a path with values, refused whole when it would pass the bound
//
// Servers and proxies commonly refuse a request line over 8 KiB (a request head buffer of 8 KiB
// is a frequent default), and libcurl refuses a URL of 8,000,000 bytes: a strategy the server
// lists under a name of megabytes would otherwise be encoded into a URL three times its size
// (every byte of a CJK or emoji name becomes "%XX") and copied several times before libcurl
// said "Malformed input to a URL function". A URL longer than kMaxUrlBytes, the base URL
// counted, is therefore never sent: the request fails with "request failed: " and
// url_too_long(). Nothing is cut: a shortened name could stop or delete another strategy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quarndesk::api {

// Scheme, host, path and query together; with the method and the version the request line
// stays under 8 KiB.
inline constexpr size_t kMaxUrlBytes = 8000;

// "URL longer than 8000 bytes, not sent": the cause a request over the bound fails with.
std::string url_too_long();

// Query values: A-Z a-z 0-9 - . _ ~ as they are, every other byte as %XX (upper-case hex).
std::string percent_encode(std::string_view text);

// A request's path and query: fixed texts as they are, values percent-encoded, numbers in
// decimal. Each value's encoded size is counted before it is encoded, and counting stops at the
// bound, so a value of megabytes costs a scan of kMaxUrlBytes bytes and no copy. Past the bound
// the path drops what it holds and stays refused.
//
//   RequestPath("/api/strats/state?strategy=").value(name)
class RequestPath {
 public:
  // A fixed path, or one already built; refused when it alone passes the bound.
  RequestPath(std::string_view fixed);  // NOLINT(google-explicit-constructor): paths are written as literals
  RequestPath(const char* fixed) : RequestPath(std::string_view(fixed)) {}          // NOLINT
  RequestPath(const std::string& fixed) : RequestPath(std::string_view(fixed)) {}   // NOLINT

  RequestPath& text(std::string_view fixed);  // appended as it is
  RequestPath& value(std::string_view text);  // appended percent-encoded
  RequestPath& number(int64_t n);             // appended in decimal

  bool refused() const { return refused_; }
  const std::string& str() const { return path_; }  // empty once refused

  // base_url followed directly by the path, or url_too_long() when that would pass the bound.
  base::Result<std::string> url(std::string_view base_url) const;

 private:
  // Appends `encoded_size` bytes written by `write`, or refuses the path.
  template <class Write>
  void append(size_t encoded_size, Write write);

  std::string path_;
  bool refused_ = false;
};

}  // namespace quarndesk::api
