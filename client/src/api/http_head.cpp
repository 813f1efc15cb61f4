/*
 * Collects a response head from the lines handed to it and turns URL text into checked absolute
 * URLs. take_line() builds up the status and headers, starting over at each status line;
 * redirect_location() reads the target from the result, and check_url() can resolve that target
 * against a base URL. URL parsing is left to libcurl's URL API, which check_url() loads first.
 */
#include "api/http_head.h"

#include <algorithm>
#include <cstdlib>

#include "api/curl_lib.h"
#include "base/try.h"

namespace quarndesk::api {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Owns one libcurl URL handle. h is null when libcurl could not allocate it, so it is tested
// before use.
struct UrlHandle {
  CURLU* h = curl().url();
  ~UrlHandle() { curl().url_cleanup(h); }
  std::string get(CURLUPart part) const {
    char* out = nullptr;
    if (curl().url_get(h, part, &out, 0) != CURLUE_OK) return {};
    // libcurl allocated this string, so it is copied and then released with libcurl's own free.
    std::string s = out;
    curl().free(out);
    return s;
  }
};

}  // namespace

bool ResponseHead::take_line(std::string_view line) {
  bytes += line.size();
  // bytes is not reset by a new status line, so a run of interim heads counts against one cap.
  if (bytes > kMaxResponseHeadBytes) {
    too_large = true;
    return false;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.substr(0, 5) == "HTTP/") {
    // A new response head (after a 100 Continue, or the first one).
    headers.clear();
    done = false;
    size_t sp = line.find(' ');
    // "HTTP/1.1 404 Not Found" gives 404; a status that does not start with digits gives 0.
    status = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
  } else if (line.empty()) {
    // The blank line after a 100 Continue leaves done false, as the final head is still to come.
    if (status >= 200) done = true;
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return true;
}

std::optional<std::string> ResponseHead::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> redirect_location(const ResponseHead& head) {
  if (!is_redirect(head.status)) return std::nullopt;
  return head.header("Location");
}

base::Result<CheckedUrl> check_url(const std::string& url, const std::string* base) {
  BASE_TRY(load_curl());
  UrlHandle u;
  if (!u.h) return base::Err("out of memory");
  if (base && curl().url_set(u.h, CURLUPART_URL, base->c_str(), 0) != CURLUE_OK) return base::Err("invalid URL");
  if (CURLUcode rc = curl().url_set(u.h, CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
    return base::Err(std::string("invalid URL: ") + curl().url_strerror(rc));
  std::string scheme = u.get(CURLUPART_SCHEME);
  for (char& c : scheme) c = ascii_lower(c);
  if (scheme != "http" && scheme != "https") return base::Err("unsupported URL scheme (only http and https)");
  return CheckedUrl{u.get(CURLUPART_URL), scheme};
}

}  // namespace quarndesk::api
