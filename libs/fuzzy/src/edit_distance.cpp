#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "fuzzy/fuzzy.h"

namespace fuzzy {
namespace {

// The maximal runs of characters that are not White_Space.
void split_words(std::string_view s, std::vector<std::string_view>& out) {
  out.clear();
  size_t start = 0;
  bool in_word = false;
  for (size_t i = 0; i < s.size();) {
    const base::Utf8Step st = base::utf8_next(s, i);
    const bool space = st.valid && base::is_white_space(st.scalar);
    if (space && in_word) out.push_back(s.substr(start, i - start));
    if (!space && !in_word) start = i;
    in_word = !space;
    i += st.length;
  }
  if (in_word) out.push_back(s.substr(start));
}

// Word-level Levenshtein distance. Two rows of the table are enough for the last cell; a full
// table of (n + 1) x (m + 1) counters would grow with the product of two long inputs.
size_t word_distance(std::span<const std::string_view> a, std::span<const std::string_view> b,
                     std::vector<size_t>& prev, std::vector<size_t>& cur) {
  const size_t m = b.size();
  prev.resize(m + 1);
  cur.resize(m + 1);
  for (size_t j = 0; j <= m; ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= m; ++j) {
      cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] : 1 + std::min({prev[j - 1], cur[j - 1], prev[j]});
    }
    std::swap(prev, cur);
  }
  return prev[m];
}

template <class Text>
std::optional<Closest> closest(std::string_view query, std::span<const Text> candidates) {
  std::vector<std::string_view> q, c;
  std::vector<size_t> prev, cur;
  split_words(query, q);
  std::optional<Closest> best;
  for (const Text& cand : candidates) {
    const std::string_view text(cand);
    split_words(text, c);
    const size_t d = word_distance(q, c, prev, cur);
    if (!best || d < best->distance) best = Closest{text, d};
  }
  return best;
}

}  // namespace

std::optional<Closest> edit_distance(std::string_view query, std::span<const std::string_view> candidates) {
  return closest(query, candidates);
}

std::optional<Closest> edit_distance(std::string_view query, std::span<const std::string> candidates) {
  return closest(query, candidates);
}

}  // namespace fuzzy
