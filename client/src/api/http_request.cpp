#include "api/http_request.h"

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"

namespace quarndesk::api {

namespace {

// The request every operation sends: method, base URL + path, Authorization; no body yet.
base::Result<Request> request_to(const Target& target, Method method, const RequestPath& path) {
  Request req;
  req.method = method;
  req.url = BASE_TRY(path.url(target.base_url));  // no separator, no normalising: the path starts with "/"
  req.authorization = target.authorization;
  return req;
}

}  // namespace

base::Result<Response> send_request(const Target& target, Method method, const RequestPath& path,
                                    std::optional<std::string> json_body) {
  Request req = BASE_TRY(request_to(target, method, path));
  if (json_body) {
    req.body = std::move(json_body);
    req.content_type = std::string(kJsonContentType);
  }
  return send(make_agent(false, target.tweaks), std::move(req));
}

Reply<std::string> read_checked_body(base::Result<Response> sent) {
  if (!sent) return base::Err("request failed: " + sent.error());
  Response& response = *sent;
  const int status = response.status();
  return checked_body(status, response.read_all(kMaxReplyBytes));
}

Reply<std::string> checked_body(int status, base::Result<std::string> body) {
  if (!body) return base::Err("failed to read response: " + body.error());
  // An error reply names its status whatever its body holds (error_body shows what it can).
  if (status < 200 || status > 299) {
    const ErrorText shown = error_body(*body);
    return base::Fail{ErrorText("HTTP " + std::to_string(status) + ": " + shown, shown.cut_from)};
  }
  if (auto valid = base::utf8_validate(*body); !valid)
    return base::Err("failed to read response: body is not valid UTF-8: " + valid.error());
  return std::move(*body);
}

namespace {

// The text trimmed of white space; when that is over kMaxErrorTextBytes, its head and the mark
// naming `whole` bytes (the body's, which `text` may be the valid start of), cut from `whole`.
ErrorText trimmed_head(std::string_view text, std::size_t whole) {
  const std::string_view shown = base::trim_white_space(text);
  if (shown.size() <= kMaxErrorTextBytes) return ErrorText(std::string(shown));
  // Cut as it came, leading white space counted into the limit and dropped after: the head is
  // the trimmed text's, and the mark names every byte the server sent.
  const std::size_t leading = text.size() - base::trim_white_space_start(text).size();
  std::string out(base::trim_white_space(base::utf8_cut(text, leading + kMaxErrorTextBytes)));
  out += base::cut_mark(whole);
  return ErrorText(std::move(out), whole);
}

}  // namespace

ErrorText error_body(std::string_view body) {
  const std::size_t valid = base::utf8_valid_up_to(body);
  if (valid == body.size()) return trimmed_head(body, body.size());
  std::string out = "[not valid UTF-8 from byte " + std::to_string(valid) + " of " + std::to_string(body.size()) + "]";
  const ErrorText head = trimmed_head(body.substr(0, valid), body.size());
  if (!head.empty()) {
    out += ' ';
    out += head;
  }
  return ErrorText(std::move(out), head.cut_from);
}

std::string strip_quotes(std::string_view body) {
  size_t begin = body.find_first_not_of('"');
  if (begin == std::string_view::npos) return {};
  size_t end = body.find_last_not_of('"');
  return std::string(body.substr(begin, end - begin + 1));
}

Reply<std::string> read_reply_text(base::Result<Response> sent) {
  auto body = read_checked_body(std::move(sent));
  if (!body) return body;
  return strip_quotes(*body);
}

Reply<std::string> post_action(const Target& target, const RequestPath& path) {
  auto req = request_to(target, Method::Post, path);
  if (!req) return base::Err("request failed: " + req.error());
  req->body = std::string();
  return read_reply_text(send(make_agent(false, target.tweaks), *req));
}

Reply<std::string> delete_action(const Target& target, const RequestPath& path) {
  return read_reply_text(send_request(target, Method::Delete, path));
}

Reply<std::string> fetch_reply_body(const Target& target, Method method, const RequestPath& path,
                                    std::optional<std::string> json_body) {
  return read_checked_body(send_request(target, method, path, std::move(json_body)));
}

ErrorText unexpected_shape(std::string_view reader_error) {
  const ErrorText description = cut_text(reader_error);
  return ErrorText("unexpected response shape: " + description, description.cut_from);
}

}  // namespace quarndesk::api
