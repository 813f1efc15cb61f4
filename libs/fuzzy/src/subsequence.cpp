#include <unicode/uchar.h>

#include <array>
#include <cstddef>

#include "base/utf8.h"
#include "fuzzy/fuzzy.h"

namespace fuzzy {
namespace {

// The full lower-case mapping of one character without context: one character for all but
// U+0130, whose mapping is the only unconditional one that grows.
struct Folded {
  std::array<char32_t, 3> chars{};
  size_t size = 0;
};

Folded fold(char32_t c) {
  Folded f;
  if (c < 0x80) {
    f.chars[0] = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    f.size = 1;
  } else if (c == 0x130) {
    f.chars = {U'i', 0x307, 0};
    f.size = 2;
  } else {
    f.chars[0] = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    f.size = 1;
  }
  return f;
}

constexpr char32_t kNotUtf8 = 0x110000;

// Walks a text as its sequence of folded characters.
class FoldedReader {
 public:
  explicit FoldedReader(std::string_view s) : s_(s) {}

  bool next(char32_t& out) {
    if (at_ == cur_.size) {
      if (pos_ >= s_.size()) return false;
      const unsigned char b = static_cast<unsigned char>(s_[pos_]);
      if (b < 0x80) {  // the common case without a decoder call
        ++pos_;
        out = (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
        return true;
      }
      const base::Utf8Step st = base::utf8_next(s_, pos_);
      pos_ += st.length;
      // A byte that is not UTF-8 stands for itself, outside the Unicode range, so it matches
      // the same byte only (as it does in score's byte search).
      if (!st.valid) {
        out = kNotUtf8 + b;
        return true;
      }
      cur_ = fold(st.scalar);
      at_ = 0;
    }
    out = cur_.chars[at_++];
    return true;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
  Folded cur_;
  size_t at_ = 0;
};

}  // namespace

bool is_subsequence(std::string_view pattern, std::string_view candidate) {
  FoldedReader p(pattern);
  FoldedReader c(candidate);
  char32_t want = 0;
  if (!p.next(want)) return true;
  char32_t have = 0;
  while (c.next(have)) {
    if (have == want && !p.next(want)) return true;
  }
  return false;
}

}  // namespace fuzzy
