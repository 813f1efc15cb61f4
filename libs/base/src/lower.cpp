#include "base/lower.h"

#include <unicode/ustring.h>


#include "base/utf8.h"

namespace base {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Lower-cases one run of well-formed UTF-8 through ICU's root-locale mapping, which applies the
// context rules over the whole run.
void append_lower_valid(std::string& out, std::string_view run) {
  UErrorCode err = U_ZERO_ERROR;
  int32_t len16 = 0;
  u_strFromUTF8(nullptr, 0, &len16, run.data(), static_cast<int32_t>(run.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) { out.append(run); return; }
  std::u16string src(static_cast<size_t>(len16), u'\0');
  err = U_ZERO_ERROR;
  u_strFromUTF8(src.data(), len16, nullptr, run.data(), static_cast<int32_t>(run.size()), &err);
  if (U_FAILURE(err)) { out.append(run); return; }

  // Lower-casing can lengthen a string (U+0130 becomes two code units); retry once with the
  // size ICU asks for.
  std::u16string low(src.size() + 8, u'\0');
  err = U_ZERO_ERROR;
  int32_t n = u_strToLower(low.data(), static_cast<int32_t>(low.size()), src.data(), len16, "", &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    low.assign(static_cast<size_t>(n), u'\0');
    err = U_ZERO_ERROR;
    n = u_strToLower(low.data(), n, src.data(), len16, "", &err);
  }
  if (U_FAILURE(err)) { out.append(run); return; }

  int32_t len8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &len8, low.data(), n, &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) { out.append(run); return; }
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(len8));
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data() + at, len8, nullptr, low.data(), n, &err);
  if (U_FAILURE(err)) { out.resize(at); out.append(run); }
}

}  // namespace

void append_lower(std::string& out, std::string_view s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    for (char c : s) out.push_back(ascii_lower(c));
    return;
  }
  // ICU sees each well-formed stretch whole (the context rules look at the neighbours);
  // invalid bytes between them are copied as they are.
  size_t start = 0, i = 0;
  while (i < s.size()) {
    const Utf8Step st = utf8_next(s, i);
    if (st.valid) { i += st.length; continue; }
    if (i > start) append_lower_valid(out, s.substr(start, i - start));
    out.push_back(s[i]);
    start = ++i;
  }
  if (i > start) append_lower_valid(out, s.substr(start, i - start));
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  append_lower(out, s);
  return out;
}

bool ascii_equal_fold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

}  // namespace base
