#pragma once
// The blocking request operations the request workers run: send to the server with the
// Authorization header, read the reply, check its status, and fail with one of four texts,
// the first failure winning:
//   "request failed: {}"            no response (URL, name, connection, TLS, time limit, ...),
//                                   or not sent: a URL over kMaxUrlBytes (http_path.h)
//   "failed to read response: {}"   body broken off, over 10 MiB, or a 2xx body not UTF-8
//   "HTTP {}: {}"                   status outside 200..299, with the body trimmed of white space
//                                   (error_body: a body that is not UTF-8 still names the status)
//   "unexpected response shape: {}" a 2xx body that does not decode (JSON requests; http_json.h)
// The server's part of a text (the body, the reader's description, which may quote the body) is
// kept to kMaxErrorTextBytes by cut_text: an error text is only shown, and a page shows it whole.
// The error of every operation is an ErrorText, which carries that cut beside the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "api/error_text.h"
#include "api/http.h"
#include "api/http_path.h"
#include "base/result.h"
#include "base/text.h"

namespace quarndesk::api {

inline constexpr size_t kMaxReplyBytes = 10 * 1024 * 1024;
inline constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";
inline constexpr size_t kMaxErrorTextBytes = 16 * 1024;

// base::cut_text with the error texts' limit: the head of the text and "… [cut from {} bytes]",
// the cut kept beside it.
inline ErrorText cut_text(std::string_view text, size_t max_bytes = kMaxErrorTextBytes) {
  return ErrorText(base::cut_text(text, max_bytes), text.size() > max_bytes ? text.size() : 0);
}

// Where requests go and as whom. The request workers' context carries one.
struct Target {
  std::string base_url;       // without a trailing "/"; paths are appended as they are
  std::string authorization;  // the whole "Authorization" value; never logged or shown
  AgentTweaks tweaks;         // unset in the program; tests shorten limits here
};

// An error body as the "HTTP {}: {}" text shows it: trimmed of white space; when that is longer
// than kMaxErrorTextBytes, its head and "… [cut from {} bytes]" with the length of the whole
// body as received (white space included). A body that is not valid UTF-8 is shown as
// "[not valid UTF-8 from byte {} of {}]" and the trimmed text before that byte, if any, cut the
// same way: the note comes first, so a toast that keeps only the head still says it. The cut,
// when there is one, is the body's length.
ErrorText error_body(std::string_view body);

// Sends method + base URL + path with a fresh ordinary agent. A body goes with the JSON content
// type. The error is the client's description (not yet a "request failed" text); a URL over
// kMaxUrlBytes is not sent and fails with url_too_long().
base::Result<Response> send_request(const Target& target, Method method, const RequestPath& path,
                                    std::optional<std::string> json_body = std::nullopt);

// The reply steps shared by every operation: no response, then the body (read before the
// status is looked at, at most 10 MiB), then the status, then UTF-8 (of a 2xx body; an error
// body that is not UTF-8 still gives "HTTP {}: {}"). Gives the 2xx body.
Reply<std::string> read_checked_body(base::Result<Response> sent);
// The same steps from the status on, for a reply of `status` whose body was read as `body`
// (the body's text, or why it could not be read).
Reply<std::string> checked_body(int status, base::Result<std::string> body);

// The body of an action reply with every leading and trailing '"' removed (nothing else).
std::string strip_quotes(std::string_view body);

// read_checked_body, then strip_quotes.
Reply<std::string> read_reply_text(base::Result<Response> sent);

// POST with an empty body; the reply text.
Reply<std::string> post_action(const Target& target, const RequestPath& path);
// DELETE without a body; the reply text.
Reply<std::string> delete_action(const Target& target, const RequestPath& path);

// A JSON request up to the decoding step: the 2xx body for the reply type's decoder.
Reply<std::string> fetch_reply_body(const Target& target, Method method, const RequestPath& path,
                                    std::optional<std::string> json_body = std::nullopt);

// "unexpected response shape: {}" with the JSON reader's description.
ErrorText unexpected_shape(std::string_view reader_error);

}  // namespace quarndesk::api
