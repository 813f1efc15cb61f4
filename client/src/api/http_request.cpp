#include "api/http_request.h"

#include "base/text.h"
#include "base/utf8.h"

namespace quarndesk::api {

base::Result<Response> send_request(const Target& target, Method method, std::string_view path,
                                    std::optional<std::string> json_body) {
  Request req;
  req.method = method;
  req.url = target.base_url + std::string(path);  // no separator, no normalising: the path starts with "/"
  req.authorization = target.authorization;
  if (json_body) {
    req.body = std::move(json_body);
    req.content_type = std::string(kJsonContentType);
  }
  return send(make_agent(false, target.tweaks), req);
}

base::Result<std::string> read_checked_body(base::Result<Response> sent) {
  if (!sent) return base::Err("request failed: " + sent.error());
  Response& response = *sent;
  auto body = response.read_all(kMaxReplyBytes);
  if (!body) return base::Err("failed to read response: " + body.error());
  if (auto valid = base::utf8_validate(*body); !valid)
    return base::Err("failed to read response: body is not valid UTF-8: " + valid.error());
  const int status = response.status();
  if (status < 200 || status > 299) return base::Err("HTTP " + std::to_string(status) + ": " + error_body(*body));
  return std::move(*body);
}

std::string error_body(std::string_view body) {
  const std::string_view shown = base::trim_white_space(body);
  if (shown.size() <= kMaxErrorTextBytes) return std::string(shown);
  // Cut the body as it came, its leading white space counted into the limit and dropped after:
  // the head is the trimmed text's, and the mark names every byte the server sent.
  const std::size_t leading = body.size() - base::trim_white_space_start(body).size();
  std::string out = cut_text(body, leading + kMaxErrorTextBytes);
  out.erase(0, leading);
  return out;
}

std::string strip_quotes(std::string_view body) {
  size_t begin = body.find_first_not_of('"');
  if (begin == std::string_view::npos) return {};
  size_t end = body.find_last_not_of('"');
  return std::string(body.substr(begin, end - begin + 1));
}

base::Result<std::string> read_reply_text(base::Result<Response> sent) {
  auto body = read_checked_body(std::move(sent));
  if (!body) return body;
  return strip_quotes(*body);
}

base::Result<std::string> post_action(const Target& target, std::string_view path) {
  Request req;
  req.method = Method::Post;
  req.url = target.base_url + std::string(path);
  req.authorization = target.authorization;
  req.body = std::string();
  return read_reply_text(send(make_agent(false, target.tweaks), req));
}

base::Result<std::string> delete_action(const Target& target, std::string_view path) {
  return read_reply_text(send_request(target, Method::Delete, path));
}

base::Result<std::string> fetch_reply_body(const Target& target, Method method, std::string_view path,
                                           std::optional<std::string> json_body) {
  return read_checked_body(send_request(target, method, path, std::move(json_body)));
}

std::string unexpected_shape(std::string_view reader_error) {
  return "unexpected response shape: " + cut_text(reader_error);
}

}  // namespace quarndesk::api
