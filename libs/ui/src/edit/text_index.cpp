#include "ui/edit/text_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace ui::edit {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Whether the eight bytes at p are all ASCII.
bool ascii8(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return (w & kHighBits) == 0;
}

// Steps from pos over well-formed sequences of two to four bytes while pos < limit, counting
// them into chars: the end of the run.
std::size_t skip_well_formed(std::string_view text, std::size_t pos, std::size_t limit, std::size_t& chars) {
  while (pos < limit) {
    const std::size_t n = base::utf8_multibyte_at(text, pos);
    if (n == 0) break;
    pos += n;
    ++chars;
  }
  return pos;
}

// The line starts of text[from, to) (the byte after each line feed), appended to out.
void push_line_starts(std::string_view text, std::size_t from, std::size_t to, LineStarts& out) {
  const char* const base = text.data();
  const char* p = base + from;
  const char* const end = base + to;
  while (p < end) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (hit == nullptr) break;
    const char* nl = static_cast<const char*>(hit);
    out.push_back(static_cast<std::size_t>(nl - base) + 1);
    p = nl + 1;
  }
}

// Walks text from (pos, chars) up to byte `to`, calling mark(pos, chars) whenever kMarkGap
// bytes have passed since the last mark. Returns where it stopped (the first character
// boundary at or after `to`) and whether every character on the way was well-formed.
struct Walk {
  std::size_t pos = 0;
  std::size_t chars = 0;
  bool valid = true;
};
template <class Mark>
Walk walk(std::string_view text, Walk w, std::size_t to, std::size_t last_mark, Mark&& mark) {
  const char* const p = text.data();
  while (w.pos < to) {
    if (w.pos - last_mark >= TextIndex::kMarkGap) {
      mark(w.pos, w.chars);
      last_mark = w.pos;
    }
    if (w.pos + 8 <= to && ascii8(p + w.pos)) {
      w.pos += 8;
      w.chars += 8;
      continue;
    }
    if (static_cast<unsigned char>(p[w.pos]) >= 0x80) {
      // Up to the next mark (or `to`), where a step at a time would stop too.
      const std::size_t end = skip_well_formed(text, w.pos, std::min(to, last_mark + TextIndex::kMarkGap), w.chars);
      if (end != w.pos) {
        w.pos = end;
        continue;
      }
    }
    const base::Utf8Step step = base::utf8_next(text, w.pos);
    w.valid = w.valid && step.valid;
    w.pos += step.length;
    ++w.chars;
  }
  return w;
}

}  // namespace

TextIndex TextIndex::of(std::string_view text) {
  TextIndex out;
  out.bytes_ = text.size();
  // Sized before they are filled: vectors that doubled as they grew would hold up to twice
  // the line starts of a text of millions of short lines.
  std::size_t line_feeds = 0;
  for (const char *p = text.data(), *end = p + text.size(); p < end;) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (hit == nullptr) break;
    ++line_feeds;
    p = static_cast<const char*>(hit) + 1;
  }
  out.line_starts_.reserve(line_feeds + 1);
  out.marks_.reserve(text.size() / kMarkGap + 1);
  push_line_starts(text, 0, text.size(), out.line_starts_);
  const Walk w = walk(text, Walk{}, text.size(), 0,
                      [&](std::size_t pos, std::size_t chars) { out.marks_.push_back(Mark{pos, chars}); });
  out.chars_ = w.chars;
  out.valid_ = w.valid;
  return out;
}

TextIndex TextIndex::spliced(std::string_view before, std::string_view after, const Splice& s) const {
  const std::size_t to_after = s.from + s.inserted;
  if (!valid_ || s.from > s.to || s.to > before.size() || before.size() != bytes_ ||
      after.size() != before.size() - (s.to - s.from) + s.inserted) {
    return of(after);
  }
  TextIndex out;
  out.bytes_ = after.size();

  // Lines: those that start before the change stay, the inserted bytes bring their own, and
  // those after the change move by the change in length.
  out.line_starts_.assign_first(line_starts_, line_starts_.count_at_or_before(s.from), line_starts_.size() + 16);
  push_line_starts(after, s.from, to_after, out.line_starts_);
  for (std::size_t i = line_starts_.count_at_or_before(s.to); i < line_starts_.size(); ++i) {
    out.line_starts_.push_back(line_starts_[i] - s.to + to_after);
  }

  // Characters: the marks up to the change stay; the text is read again from the last of them
  // to the first mark after the change, which (moved) must fall on a character boundary of the
  // new text; the marks after it move by the change in bytes and characters.
  const auto first_after = std::lower_bound(marks_.begin(), marks_.end(), s.to,
                                            [](const Mark& m, std::size_t b) { return m.byte < b; });
  auto last_kept = std::upper_bound(marks_.begin(), marks_.end(), s.from,
                                    [](std::size_t b, const Mark& m) { return b < m.byte; });
  --last_kept;  // marks_[0] is {0, 0}, never after s.from
  out.marks_.assign(marks_.begin(), last_kept + 1);
  const bool resync = first_after != marks_.end();
  const std::size_t target = resync ? first_after->byte - s.to + to_after : after.size();
  const Walk w = walk(after, Walk{last_kept->byte, last_kept->chars, true}, target, last_kept->byte,
                      [&](std::size_t pos, std::size_t chars) { out.marks_.push_back(Mark{pos, chars}); });
  if (!w.valid || w.pos != target) return of(after);
  if (!resync) {
    out.chars_ = w.chars;
    return out;
  }
  for (auto it = first_after; it != marks_.end(); ++it) {
    out.marks_.push_back(Mark{it->byte - s.to + to_after, it->chars - first_after->chars + w.chars});
  }
  out.chars_ = chars_ - first_after->chars + w.chars;
  return out;
}

std::size_t TextIndex::line_of(std::size_t byte) const {
  return line_starts_.count_at_or_before(byte) - 1;  // line_starts_[0] = 0
}

std::size_t TextIndex::byte_of(std::string_view text, std::size_t char_index) const {
  if (char_index >= chars_) return bytes_;
  auto m = std::upper_bound(marks_.begin(), marks_.end(), char_index,
                            [](std::size_t c, const Mark& k) { return c < k.chars; });
  --m;
  std::size_t pos = m->byte;
  std::size_t c = m->chars;
  const char* const p = text.data();
  while (c < char_index && pos < text.size()) {
    if (c + 8 <= char_index && pos + 8 <= text.size() && ascii8(p + pos)) {
      pos += 8;
      c += 8;
      continue;
    }
    pos += base::utf8_next(text, pos).length;
    ++c;
  }
  return pos;
}

std::size_t TextIndex::char_of(std::string_view text, std::size_t byte) const {
  if (byte >= bytes_) return chars_;
  auto m = std::upper_bound(marks_.begin(), marks_.end(), byte, [](std::size_t b, const Mark& k) { return b < k.byte; });
  --m;
  std::size_t pos = m->byte;
  std::size_t c = m->chars;
  const char* const p = text.data();
  while (pos < byte && pos < text.size()) {
    if (pos + 8 <= byte && ascii8(p + pos)) {
      pos += 8;
      c += 8;
      continue;
    }
    pos += base::utf8_next(text, pos).length;
    ++c;
  }
  return c;
}

}  // namespace ui::edit
