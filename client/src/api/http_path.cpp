/*
 * Builds a request path piece by piece while keeping it within kMaxUrlBytes. text(), value() and
 * number() all end in append(), which learns the encoded size before anything is written; url()
 * then applies the same bound with the base URL included.
 */
#include "api/http_path.h"

#include <cstdint>

namespace quarndesk::api {
namespace {

constexpr bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The encoded size of `text`, counted no further than past `stop`: any result over `stop`
// means "too long", however long the text is.
size_t encoded_size_up_to(std::string_view text, size_t stop) {
  size_t n = 0;
  for (unsigned char c : text) {
    n += unreserved(c) ? 1 : 3;
    // Tested after adding, so the result passes `stop` by at most 3.
    if (n > stop) break;
  }
  return n;
}

void encode_into(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Read as unsigned char so that bytes from 0x80 up give valid indexes into kHex: 0xE9 becomes
  // "%E9".
  for (unsigned char c : text) {
    if (unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
}

}  // namespace

std::string url_too_long() { return "URL longer than " + std::to_string(kMaxUrlBytes) + " bytes, not sent"; }

std::string percent_encode(std::string_view text) {
  std::string out;
  out.reserve(encoded_size_up_to(text, SIZE_MAX));
  encode_into(out, text);
  return out;
}

RequestPath::RequestPath(std::string_view fixed) { text(fixed); }

template <class Write>
void RequestPath::append(size_t encoded_size, Write write) {
  if (refused_) return;
  // path_ never exceeds the bound, so the subtraction cannot wrap. With 7990 bytes held, 10
  // remain: four bytes encoded as %XX need 12 and are refused.
  if (encoded_size > kMaxUrlBytes - path_.size()) {
    refused_ = true;
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::string().swap(path_);
    return;
  }
  path_.reserve(path_.size() + encoded_size);
  write();
}

RequestPath& RequestPath::text(std::string_view fixed) {
  append(fixed.size(), [&] { path_.append(fixed); });
  return *this;
}

RequestPath& RequestPath::value(std::string_view text) {
  append(encoded_size_up_to(text, kMaxUrlBytes), [&] { encode_into(path_, text); });
  return *this;
}

RequestPath& RequestPath::number(int64_t n) { return text(std::to_string(n)); }

base::Result<std::string> RequestPath::url(std::string_view base_url) const {
  // refused_ has to be tested too: a refused path is empty and would pass the size check.
  if (refused_ || base_url.size() > kMaxUrlBytes - path_.size()) return base::Err(url_too_long());
  std::string out;
  out.reserve(base_url.size() + path_.size());
  out.append(base_url).append(path_);
  return out;
}

}  // namespace quarndesk::api
