// The index of a text input's value and its visual rows: whatever they answer is what reading
// the whole text would answer, for texts made at once and for texts made by a splice from
// another (what a keystroke does).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "layout/line_break.h"
#include "ui/edit/line_starts.h"
#include "ui/edit/text_edit.h"
#include "ui/edit/text_index.h"
#include "ui/edit/text_rows.h"

namespace ui::edit {
namespace {

// What reading the whole text gives: where every character starts, and where every line starts.
struct Reading {
  std::vector<std::size_t> starts;  // byte of each character, then the size
  std::vector<std::size_t> lines;   // byte of each line's start
  bool valid = true;
};
Reading read(std::string_view t) {
  Reading r;
  r.lines.push_back(0);
  for (std::size_t pos = 0; pos < t.size();) {
    r.starts.push_back(pos);
    const base::Utf8Step s = base::utf8_next(t, pos);
    r.valid = r.valid && s.valid;
    if (s.scalar == U'\n') r.lines.push_back(pos + 1);
    pos += s.length;
  }
  r.starts.push_back(t.size());
  return r;
}

// Every question of the index answered as the whole reading answers it: for each character and
// byte of a short text, and for one in every few of a long one (each answer reads up to a mark
// gap, so asking all of them would cost the gap times the text).
bool asked(std::size_t i, std::size_t n) { return n < 3000 || i % 13 == 0 || i < 64 || i + 64 > n; }

void expect_reads_as_whole(const TextIndex& x, std::string_view t, const std::string& what) {
  const Reading r = read(t);
  ASSERT_EQ(x.chars(), r.starts.size() - 1) << what;
  ASSERT_EQ(x.bytes(), t.size()) << what;
  EXPECT_EQ(x.valid(), r.valid) << what;
  ASSERT_EQ(x.lines(), r.lines.size()) << what;
  for (std::size_t i = 0; i < r.lines.size(); ++i) ASSERT_EQ(x.line_start(i), r.lines[i]) << what << " line " << i;
  EXPECT_EQ(x.line_start(x.lines()), t.size()) << what;
  for (std::size_t i = 0; i < r.starts.size(); ++i) {
    if (asked(i, r.starts.size())) {
      ASSERT_EQ(x.byte_of(t, i), r.starts[i]) << what << " char " << i;
    }
  }
  EXPECT_EQ(x.byte_of(t, r.starts.size() + 5), t.size()) << what;
  std::size_t c = 0;
  for (std::size_t b = 0; b <= t.size(); ++b) {
    while (r.starts[c] < b) ++c;  // a byte inside a character counts that character as before it
    if (asked(b, t.size())) {
      ASSERT_EQ(x.char_of(t, b), c) << what << " byte " << b;
    }
  }
  std::size_t line = 0;
  for (std::size_t b = 0; b <= t.size(); ++b) {
    while (line + 1 < r.lines.size() && r.lines[line + 1] <= b) ++line;
    ASSERT_EQ(x.line_of(b), line) << what << " byte " << b;
  }
}

// Deterministic texts of words, multi-byte letters and line feeds.
struct Rng {
  std::uint32_t x;
  std::uint32_t next() {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : next() % n; }
};
std::string random_text(Rng& rng, std::size_t chars) {
  static constexpr const char* kPieces[] = {"a", "word", " ", "  ", "\n", "{", "\"key\": 1,", "\xc3\xa9",
                                            "\xe4\xb8\x80", "\xf0\x9f\x98\x80", "x"};
  std::string out;
  for (std::size_t n = 0; n < chars;) {
    const char* piece = kPieces[rng.below(std::size(kPieces))];
    out += piece;
    n += base::utf8_count(piece);
  }
  return out;
}

TEST(TextIndex, ReadsAsTheWholeText) {
  const std::string long_line(3 * TextIndex::kMarkGap + 17, 'q');
  std::string mixed;
  for (int i = 0; i < 2000; ++i) mixed += "caf\xc3\xa9 \xe4\xb8\x80\xf0\x9f\x98\x80\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line", "hello"},
      {"line feeds at both ends", "\nab\n\ncd\n"},
      {"only line feeds", "\n\n\n"},
      {"multi-byte characters", "caf\xc3\xa9 \xe4\xb8\x80 \xf0\x9f\x98\x80"},
      {"bad bytes count one character each", std::string("a\xff\xfe" "b\xe4\xb8" "c\x80\n\xc3", 11)},
      {"a line longer than the gap between marks", long_line},
      {"many marks across multi-byte characters", mixed},
  };
  for (const auto& c : cases) expect_reads_as_whole(TextIndex::of(c.text), c.text, c.name);
}

// Each character counts as reading it counts it, whatever its bytes: sequences at the edges of
// what is well-formed (the first and last of each length, the second bytes after the leads with
// narrower ranges) beside ones just past them (overlong, surrogates, past U+10FFFF, a lead
// without its last byte, stray continuation bytes), in a text long enough to cross many marks.
TEST(TextIndex, CharactersAtTheEdgesOfWellFormedCountAsReadingCountsThem) {
  const std::vector<std::string> sequences = {
      "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xE0\xBF\xBF", "\xE1\x80\x80", "\xEC\xBF\xBF", "\xED\x80\x80",
      "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\xBF\xBF\xBF", "\xF1\x80\x80\x80",
      "\xF4\x80\x80\x80", "\xF4\x8F\xBF\xBF",
      // not well-formed
      "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x80\x80\x80",
      "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\x80", "\xBF", "\xC2", "\xE4\xB8",
      "\xF0\x9F\x98", "\xC2\x41", "\xE4\x41\x80", "\xF0\x9F\x41\x80",
  };
  // Each after leads of 0 to 3 bytes and between two others, in a text long enough to cross
  // marks.
  std::string text;
  while (text.size() < 2 * TextIndex::kMarkGap + 100) {
    for (std::size_t s = 0; s < sequences.size(); ++s) {
      for (std::size_t lead = 0; lead < 4; ++lead) {
        text += std::string(lead, 'a') + sequences[s] + "\xC3\xA9" + sequences[(s * 7 + lead) % sequences.size()] +
                "\xE4\xB8\xAD\xF0\x9F\x98\x80";
      }
    }
  }
  expect_reads_as_whole(TextIndex::of(text), text, "every sequence");
  // Short texts ending inside a sequence, after each other.
  for (const std::string& before : sequences) {
    for (const std::string& cut : sequences) {
      const std::string t = "x" + before + cut.substr(0, cut.size() - 1);
      expect_reads_as_whole(TextIndex::of(t), t, "cut after " + before);
    }
  }
}

// A splice (what one edit makes) gives the index of the new text, with the marks and lines
// moved instead of read again; anywhere in the text, of any size, and across the marks.
TEST(TextIndex, SplicedIndexReadsAsTheNewText) {
  Rng rng{7};
  for (int round = 0; round < 60; ++round) {
    const std::string before = random_text(rng, 3 * TextIndex::kMarkGap + rng.below(2000));
    const TextIndex bx = TextIndex::of(before);
    const std::size_t chars = bx.chars();
    std::size_t a = rng.below(chars + 1);
    std::size_t b = round % 3 == 0 ? a : rng.below(chars + 1);
    if (a > b) std::swap(a, b);
    const std::string inserted = random_text(rng, round % 4 == 0 ? 0 : rng.below(round % 5 == 0 ? 6000 : 20));
    const std::size_t from = bx.byte_of(before, a);
    const std::size_t to = bx.byte_of(before, b);
    const std::string after = before.substr(0, from) + inserted + before.substr(to);
    expect_reads_as_whole(bx.spliced(before, after, Splice{from, to, inserted.size()}), after,
                          "round " + std::to_string(round));
  }
}

// A text that is not well-formed is indexed afresh: a splice could join or split its bad bytes.
TEST(TextIndex, SpliceOfATextWithBadBytesReadsAsTheNewText) {
  const std::string before = std::string(5000, 'a') + "\xe4\xb8" + std::string(5000, 'b');
  const TextIndex bx = TextIndex::of(before);
  const std::string after = before.substr(0, 5002) + "\x80" + before.substr(5002);
  expect_reads_as_whole(bx.spliced(before, after, Splice{5002, 5002, 1}), after, "completed sequence");
}

// Rows of every line, as the layout breaks each line on its own.
TEST(TextRows, RowsAreEachLineBrokenAsTheLayoutBreaksIt) {
  const std::string text = "abc def gh\n\nxy\none two three four five six seven";
  const TextIndex x = TextIndex::of(text);
  const TextRows rows = TextRows::of(text, x, 8.0f, 0);
  std::vector<TextRows::Row> want;
  std::vector<std::size_t> first{0};
  for (std::size_t line = 0; line < x.lines(); ++line) {
    const std::size_t from = x.line_start(line);
    const std::size_t to = line + 1 < x.lines() ? x.line_start(line + 1) - 1 : x.bytes();
    const auto ranges = layout::layout_lines(chars_of(std::string_view(text).substr(from, to - from)), 8.0f, 0);
    for (const auto& r : *ranges) want.push_back({r.start, r.end});
    first.push_back(first.back() + ranges->size());
  }
  ASSERT_EQ(rows.count(), want.size());
  for (std::size_t r = 0; r < want.size(); ++r) {
    EXPECT_EQ(rows.row(r), want[r]) << r;
    EXPECT_EQ(rows.first_row(rows.line_of_row(r)) <= r && r < rows.first_row(rows.line_of_row(r) + 1), true) << r;
  }
  for (std::size_t line = 0; line < x.lines(); ++line) EXPECT_EQ(rows.first_row(line), first[line]) << line;
  // A caret at a break belongs to the earlier row; beyond the last row's end, the last row.
  ASSERT_EQ(rows.row(1), (TextRows::Row{8, 10}));  // "abc def" | "gh"
  EXPECT_EQ(rows.row_in_line(0, 7), 0u);
  EXPECT_EQ(rows.row_in_line(0, 8), 1u);
  EXPECT_EQ(rows.row_in_line(0, 99), rows.first_row(1) - 1);
}

TEST(TextRows, SplicedRowsAreTheRowsOfTheNewText) {
  Rng rng{11};
  for (int round = 0; round < 40; ++round) {
    const std::string before = random_text(rng, 1500 + rng.below(500));
    const TextIndex bx = TextIndex::of(before);
    const float width = round % 2 == 0 ? 9.0f : 23.0f;
    const TextRows rows = TextRows::of(before, bx, width, 0);
    std::size_t a = rng.below(bx.chars() + 1);
    std::size_t b = round % 3 == 0 ? a : rng.below(bx.chars() + 1);
    if (a > b) std::swap(a, b);
    if (round % 7 == 1) b = std::min(bx.chars(), a + 400);  // many lines at once
    const std::string inserted = random_text(rng, rng.below(round % 5 == 0 ? 300 : 12));
    const std::size_t from = bx.byte_of(before, a);
    const std::size_t to = bx.byte_of(before, b);
    const std::string after = before.substr(0, from) + inserted + before.substr(to);
    const Splice s{from, to, inserted.size()};
    const TextIndex ax = bx.spliced(before, after, s);
    EXPECT_EQ(rows.spliced(after, bx, ax, s), TextRows::of(after, ax, width, 0)) << "round " << round;
  }
}

// Line starts kept at four bytes a line answer as a plain list of eight-byte offsets, also for
// texts past 4 GiB (starts in pages above, pages skipped, a start on a page's first byte), and
// the first starts of one kept in another (a splice) answer as that list's prefix.
TEST(LineStarts, AnswerAsAListOfOffsets) {
  constexpr std::size_t G4 = std::size_t{1} << 32;
  const std::vector<std::vector<std::size_t>> cases = {
      {0},
      {0, 1, 2, 7, 4096},
      {0, G4 - 1},
      {0, 5, G4 - 1, G4, G4 + 7, G4 + 7 + 1},
      {0, 3, 3 * G4 + 1, 3 * G4 + 2},        // pages 1 and 2 hold no start
      {0, G4, 2 * G4, 5 * G4 + (G4 - 1)},    // each on its page's first byte, then a page's last
  };
  for (const auto& starts : cases) {
    LineStarts kept;
    for (const std::size_t s : starts) kept.push_back(s);
    ASSERT_EQ(kept.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(kept[i], starts[i]) << i;
    std::vector<std::size_t> probes;
    for (const std::size_t s : starts) {
      for (const std::size_t p : {s - 1, s, s + 1, s | (G4 - 1), (s | (G4 - 1)) + 1}) probes.push_back(p);
    }
    probes.push_back(0);
    probes.push_back(~std::size_t{0});
    for (const std::size_t p : probes) {
      const auto expected = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), p) - starts.begin());
      EXPECT_EQ(kept.count_at_or_before(p), expected) << "byte " << p;
    }
    for (std::size_t n = 0; n <= starts.size(); ++n) {
      LineStarts first;
      first.assign_first(kept, n, starts.size());
      // What follows the prefix is pushed again, as a splice pushes the lines after its change.
      for (std::size_t i = n; i < starts.size(); ++i) first.push_back(starts[i]);
      ASSERT_EQ(first.size(), starts.size());
      for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(first[i], starts[i]) << n << " kept, line " << i;
      for (const std::size_t p : probes) EXPECT_EQ(first.count_at_or_before(p), kept.count_at_or_before(p));
    }
  }
}

}  // namespace
}  // namespace ui::edit
