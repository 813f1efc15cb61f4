// A column's texts as the filter, the sort and the completions read them (column_texts.h).
#include "table/column_texts.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "table/lower_text.h"

namespace ui_components::table {
namespace {

constexpr size_t kMaxKept = std::numeric_limits<uint32_t>::max();

}  // namespace

ColumnTexts::ColumnTexts(const TableRows& rows, size_t column, LowerCopies copies)
    : column_(column), copies_(copies), held_(rows.holds_texts(column)) {
  // Held texts and no copies: nothing to read.
  if (held_ && copies == LowerCopies::None) return;
  const size_t n = rows.size();
  // First the made cells are kept, and the cells that need a lower-cased copy counted, so the
  // copies are put in room made for them once: growing it as they come would copy them over
  // and over, into fresh pages each time.
  size_t folded_cells = 0, folded_bytes = 0;
  if (!held_) text_ends_.reserve(n);
  std::string scratch;
  for (size_t r = 0; r < n; ++r) {
    const std::string_view text = rows.cell(r, column, scratch);
    if (!held_) {
      if (texts_.size() + text.size() > kMaxKept) {
        kept_ = false;
        break;
      }
      texts_.append(text);
      text_ends_.push_back(static_cast<uint32_t>(texts_.size()));
    }
    if (copies == LowerCopies::None || is_own_lower(text)) continue;
    ++folded_cells;
    folded_bytes += text.size();
  }
  // Lower-casing keeps most texts' length; the room grows as usual for those it lengthens.
  if (kept_ && folded_bytes <= kMaxKept) {
    folded_.reserve(folded_bytes);
    folded_rows_.reserve(folded_cells);
    folded_ends_.reserve(folded_cells);
  }
  for (size_t r = 0; r < n && kept_ && folded_cells > 0; ++r) {
    const std::string_view text = held_ ? rows.cell(r, column, scratch) : kept_text(r);
    if (is_own_lower(text)) continue;
    append_lowered(folded_, text);
    if (folded_.size() > kMaxKept) {
      kept_ = false;
      break;
    }
    folded_rows_.push_back(static_cast<uint32_t>(r));
    folded_ends_.push_back(static_cast<uint32_t>(folded_.size()));
  }
  if (!kept_) {
    texts_ = std::string();
    text_ends_ = {};
    folded_ = std::string();
    folded_rows_ = {};
    folded_ends_ = {};
    return;
  }
  // Read to their size: a column of many rows keeps no room grown for more.
  texts_.shrink_to_fit();
  folded_.shrink_to_fit();
  folded_rows_.shrink_to_fit();
  folded_ends_.shrink_to_fit();
}

size_t ColumnTexts::held_bytes() const {
  return texts_.capacity() + folded_.capacity() +
         (text_ends_.capacity() + folded_rows_.capacity() + folded_ends_.capacity()) * sizeof(uint32_t);
}

std::string_view ColumnTexts::kept_text(size_t row) const {
  const uint32_t begin = row == 0 ? 0 : text_ends_[row - 1];
  return std::string_view(texts_).substr(begin, text_ends_[row] - begin);
}

std::string_view ColumnTexts::text(const TableRows& rows, size_t row, std::string& scratch) const {
  if (held_ || !kept_) return rows.cell(row, column_, scratch);
  return row < text_ends_.size() ? kept_text(row) : std::string_view();
}

bool ColumnTexts::folded_at(size_t row, size_t& at) const {
  const auto it = std::lower_bound(folded_rows_.begin(), folded_rows_.end(), row);
  if (it == folded_rows_.end() || *it != row) return false;
  at = static_cast<size_t>(it - folded_rows_.begin());
  return true;
}

std::string_view ColumnTexts::folded(size_t at) const {
  const uint32_t begin = at == 0 ? 0 : folded_ends_[at - 1];
  return std::string_view(folded_).substr(begin, folded_ends_[at] - begin);
}

std::string_view ColumnTexts::lowered(const TableRows& rows, size_t row, std::string& scratch) const {
  if (!kept_) {
    std::string cell;
    const std::string_view text = rows.cell(row, column_, cell);
    if (is_own_lower(text)) {
      scratch.assign(text);
    } else {
      scratch.clear();
      append_lowered(scratch, text);
    }
    return scratch;
  }
  size_t at = 0;
  if (folded_at(row, at)) return folded(at);
  return uncopied_lowered(text(rows, row, scratch), scratch);
}

std::string_view ColumnTexts::uncopied_lowered(std::string_view text, std::string& scratch) const {
  // Its own lower case: the text itself.
  if (copies_ == LowerCopies::Changed || is_own_lower(text)) return text;
  scratch.clear();
  append_lowered(scratch, text);
  return scratch;
}

bool ColumnTexts::Cursor::folded_at(size_t row, size_t& at) {
  const std::vector<uint32_t>& folded = column_.folded_rows_;
  if (next_ > 0 && folded[next_ - 1] >= row) {
    // Back before a row passed: found by search, and the cursor starts over from there.
    next_ = static_cast<size_t>(std::lower_bound(folded.begin(), folded.end(), row) - folded.begin());
  } else if (next_ < folded.size() && folded[next_] < row) {
    // Ahead: steps doubling from the last place until one passes the row, then a search between
    // the last two, so rows far apart cost the logarithm of the copies between them.
    size_t below = next_, step = 1;
    while (below + step < folded.size() && folded[below + step] < row) {
      below += step;
      step *= 2;
    }
    const auto first = folded.begin() + static_cast<std::ptrdiff_t>(below);
    const auto end = folded.begin() + static_cast<std::ptrdiff_t>(std::min(below + step, folded.size()));
    next_ = static_cast<size_t>(std::lower_bound(first, end, row) - folded.begin());
  }
  if (next_ == folded.size() || folded[next_] != row) return false;
  at = next_++;
  return true;
}

std::string_view ColumnTexts::Cursor::lowered(size_t row) {
  bool lowered = false;
  const std::string_view text = copy_or_text(row, lowered);
  return lowered ? text : column_.uncopied_lowered(text, scratch_);
}

std::string_view ColumnTexts::Cursor::copy_or_text(size_t row, bool& lowered) {
  const ColumnTexts& c = column_;
  lowered = true;
  if (!c.kept_) return c.lowered(rows_, row, scratch_);
  size_t at = 0;
  if (folded_at(row, at)) return c.folded(at);
  lowered = false;
  return c.text(rows_, row, scratch_);
}

}  // namespace ui_components::table
