/*
 * Trims white space from UTF-8 text and shortens long text, adding a mark that states the original
 * size. Trimming returns views into the caller's text, which must outlive them, while cutting
 * builds a new string.
 */
#include "base/text.h"

#include "base/utf8.h"

namespace base {

std::string_view trim_white_space_start(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    const Utf8Step st = utf8_next(s, pos);
    if (!st.valid || !is_white_space(st.scalar)) break;
    pos += st.length;
  }
  return s.substr(pos);
}

std::string_view trim_white_space_end(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    // Find the start of the last character: at most three continuation bytes back.
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const Utf8Step st = utf8_next(s, start);
    // A step that ends before end means a stray byte follows: in C3 A9 80 the character at 0
    // covers two bytes, not three, so trimming stops.
    if (!st.valid || start + st.length != end || !is_white_space(st.scalar)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim_white_space(std::string_view s) { return trim_white_space_end(trim_white_space_start(s)); }

std::string cut_text(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // max_bytes limits the kept text, not the mark. "hello world" cut at 6 keeps "hello ", trimmed
  // to "hello" before the mark naming 11 bytes.
  std::string out(trim_white_space_end(utf8_cut(text, max_bytes)));
  out += cut_mark(text.size());
  return out;
}

namespace {
constexpr std::string_view kMarkStart = "\u2026 [cut from ";
constexpr std::string_view kMarkEnd = " bytes]";
}  // namespace

std::string cut_mark(std::size_t whole_bytes) {
  std::string mark(kMarkStart);
  mark += std::to_string(whole_bytes);
  mark += kMarkEnd;
  return mark;
}

}  // namespace base
