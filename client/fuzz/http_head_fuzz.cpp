// Any bytes a server sends as a response head read to a status and headers within the head's
// cap, and a redirect's Location resolves against the request's URL to an http or https URL or
// to an error text, never a crash. What a redirect hands on is the checked URL's normal form:
// read again it must still be the same http or https URL, so the next hop goes where it was
// checked to go. The first byte picks the URL of the request; the rest is the head, one line
// per line break.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/http_head.h"
#include "base/fatal.h"

namespace {

using namespace quarndesk::api;

const std::string kBases[] = {
    "http://127.0.0.1:8090/api/strats/list?page=1",
    "https://trade.example.com/base/",
    "http://[::1]:8080",
    "HTTP://User@Host.example/a/../b/./c?q=%41#frag",
};

void check_target(const std::string& location, const std::string& base) {
  auto next = check_url(location, &base);
  if (!next) {
    if (next.error().empty()) base::fatal("http_head_fuzz: a rejected Location without a reason");
    return;
  }
  if (next->scheme != "http" && next->scheme != "https") base::fatal("http_head_fuzz: a redirect to a scheme other than http or https");
  if (next->url.rfind(next->scheme + "://", 0) != 0) base::fatal("http_head_fuzz: a URL not in its scheme's form");
  auto again = check_url(next->url);
  if (!again || again->scheme != next->scheme || again->url != next->url)
    base::fatal("http_head_fuzz: a checked URL reads differently the second time");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string& base = kBases[data[0] % std::size(kBases)];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  ResponseHead head;
  bool within = true;
  while (!rest.empty() && within) {
    const size_t lf = rest.find('\n');
    const size_t n = lf == std::string_view::npos ? rest.size() : lf + 1;
    within = head.take_line(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  if (within == head.too_large || (head.bytes > kMaxResponseHeadBytes) != head.too_large)
    base::fatal("http_head_fuzz: the head's cap was not kept");
  if (head.done && head.status < 200) base::fatal("http_head_fuzz: an interim head taken as the final one");
  for (const auto& [name, value] : head.headers)
    if (!head.header(name)) base::fatal("http_head_fuzz: a header that was read is not found");

  if (auto location = redirect_location(head)) {
    if (!is_redirect(head.status)) base::fatal("http_head_fuzz: a Location followed on a non-redirect");
    check_target(*location, base);
  }
  return 0;
}
