// Lower-casing a cell in one pass. ICU's root-locale lower-case mapping of a character is its
// simple mapping (u_tolower) for every character but two: U+0130 becomes "i" and U+0307, and a
// capital sigma becomes the final sigma when a cased letter comes before it and none after it,
// case-ignorable characters skipped on either side, within the stretch of valid UTF-8 it
// stands in. So only a sigma looks around itself, and it looks no further than the
// case-ignorable characters next to it: the pass stays linear.
#include "table/lower_text.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>

#include "base/utf8.h"

namespace ui_components::table {
namespace {

constexpr char32_t kDottedCapitalI = 0x130;
constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kFinalSigma = 0x3C2;

// How a character takes part in the final-sigma rule. A character both cased and
// case-ignorable counts as ignorable, as ICU's rule reads it.
enum class CaseClass : uint8_t { Uncased, Cased, Ignorable };

CaseClass case_class_of(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_CASE_IGNORABLE)) return CaseClass::Ignorable;
  if (u_hasBinaryProperty(u, UCHAR_CASED)) return CaseClass::Cased;
  return CaseClass::Uncased;
}

const std::array<CaseClass, 128>& ascii_classes() {
  static const std::array<CaseClass, 128> table = [] {
    std::array<CaseClass, 128> t{};
    for (char32_t c = 0; c < 128; ++c) t[c] = case_class_of(c);
    return t;
  }();
  return table;
}

CaseClass case_class(char32_t c) { return c < 128 ? ascii_classes()[c] : case_class_of(c); }

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Whether the first character from `at` that is not case-ignorable is cased; the stretch ends
// at the first invalid byte or the end of the text.
bool cased_after(std::string_view s, size_t at) {
  while (at < s.size()) {
    const base::Utf8Step st = base::utf8_next(s, at);
    if (!st.valid) return false;
    const CaseClass k = case_class(st.scalar);
    if (k != CaseClass::Ignorable) return k == CaseClass::Cased;
    at += st.length;
  }
  return false;
}

// The same backwards from `at` to `start`; every byte in [start, at) is part of valid UTF-8.
bool cased_before(std::string_view s, size_t start, size_t at) {
  while (at > start) {
    size_t lead = at - 1;
    while (lead > start && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) --lead;
    const CaseClass k = case_class(base::utf8_next(s, lead).scalar);
    if (k != CaseClass::Ignorable) return k == CaseClass::Cased;
    at = lead;
  }
  return false;
}

// The length of the text's start that is its own lower-cased form, ASCII without capitals.
size_t own_lower_length(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && is_ascii(s[n]) && !(s[n] >= 'A' && s[n] <= 'Z')) ++n;
  return n;
}

}  // namespace

bool is_own_lower(std::string_view text) { return own_lower_length(text) == text.size(); }

void append_lowered(std::string& out, std::string_view s) {
  // Most cells are their own lower case: one copy.
  const size_t first = own_lower_length(s);
  out.append(s.substr(0, first));
  if (first == s.size()) return;
  out.reserve(out.size() + (s.size() - first));

  size_t i = first;
  size_t run_start = 0;  // where the stretch of valid UTF-8 holding i starts
  while (i < s.size()) {
    if (is_ascii(s[i])) {
      // Lowered through a small buffer and appended: a resize would first fill the run with
      // zeros, writing a long run twice.
      char buffer[4096];
      size_t n = 0;
      while (i < s.size() && is_ascii(s[i])) {
        buffer[n++] = ascii_lower(s[i++]);
        if (n == sizeof buffer) {
          out.append(buffer, n);
          n = 0;
        }
      }
      out.append(buffer, n);
      continue;
    }
    const base::Utf8Step st = base::utf8_next(s, i);
    if (!st.valid) {
      out.push_back(s[i]);
      run_start = ++i;
      continue;
    }
    const char32_t c = st.scalar;
    if (c == kDottedCapitalI) {
      out += "i\xCC\x87";
    } else if (c == kCapitalSigma && cased_before(s, run_start, i) && !cased_after(s, i + st.length)) {
      base::utf8_append(out, kFinalSigma);
    } else {
      base::utf8_append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    i += st.length;
  }
}

}  // namespace ui_components::table
