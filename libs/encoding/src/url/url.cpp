/*
 * Encodes bytes as hex or percent sequences, decodes the latter, and tests whether a text has the
 * shape of a URL. The two percent encoders share one routine and differ only in what they write
 * for a space, and percent_decode accepts the output of both. Decoding works on bytes first and
 * checks UTF-8 once at the end.
 */
#include "encoding/url.h"

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"

namespace encoding::url {
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool is_ascii_alpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool is_unreserved(unsigned char c) {
  return is_ascii_alpha(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// -1 for a byte that is not a hex digit.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Works on bytes, so a multi-byte character yields one %XX group for each of its bytes: U+00E9 is
// C3 A9 and becomes "%C3%A9". The reserved size is a lower bound; the result can be up to three
// times as long.
std::string encode(std::string_view text, std::string_view space) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative, and shifting them would give a
    // negative index into the digit table.
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.append(space);
    } else {
      out.push_back('%');
      out.push_back(kUpperHex[c >> 4]);
      out.push_back(kUpperHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace

std::string hex_encode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(kLowerHex[c >> 4]);
    out.push_back(kLowerHex[c & 0x0F]);
  }
  return out;
}

std::string form_encode(std::string_view text) { return encode(text, "+"); }

std::string percent_encode(std::string_view text) { return encode(text, "%20"); }

base::Result<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // Only a bare "+" means a space. A literal plus arrives as "%2B", which is how both encoders
    // write it.
    if (ch == '+') {
      out.push_back(' ');
    } else if (ch == '%') {
      // Needs the "%" and two more bytes: "%4" has 2 left and fails here, before the reads below
      // could pass the end.
      if (text.size() - i < 3) return base::Err("Invalid percent encoding");
      const int hi = hex_value(static_cast<unsigned char>(text[i + 1]));
      const int lo = hex_value(static_cast<unsigned char>(text[i + 2]));
      if (hi < 0 || lo < 0) return base::Err("Invalid percent encoding");
      // For "%41" this is 4 * 16 + 1 = 65, the letter A. The loop's own increment then adds the
      // third step.
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(ch);
    }
  }
  // Checked on the finished buffer, because one character may be spread over several %XX groups,
  // none of them valid alone.
  BASE_TRY(base::utf8_validate(out));
  return out;
}

bool is_url(std::string_view text) {
  const std::string_view t = base::trim_white_space(text);
  const size_t sep = t.find("://");
  // Ruling out position 0 guarantees that scheme[0] exists below.
  if (sep == std::string_view::npos || sep == 0) return false;
  const std::string_view scheme = t.substr(0, sep);
  if (!is_ascii_alpha(static_cast<unsigned char>(scheme[0]))) return false;
  for (const char ch : scheme) {
    const auto c = static_cast<unsigned char>(ch);
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  const std::string_view rest = t.substr(sep + 3);
  if (rest.empty()) return false;
  // Walks whole characters, so that white space outside ASCII, such as U+3000, is found as well.
  // Invalid bytes are stepped over and do not make the text fail.
  for (size_t pos = 0; pos < rest.size();) {
    const base::Utf8Step step = base::utf8_next(rest, pos);
    if (step.valid && base::is_white_space(step.scalar)) return false;
    pos += step.length;
  }
  return true;
}

}  // namespace encoding::url
