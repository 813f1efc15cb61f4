// The line breakers against a plain reference that measures the rest of a word again for every
// line it cuts: the same lines and rows for every text, font and width, and no measurement of a
// piece of the text left in the caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/floats.h"
#include "base/utf8.h"
#include "gfx/font.h"
#include "layout/line_break.h"
#include "layout/text_cache.h"
#include "layout/text_walk.h"
#include "reference_wrap.h"
#include "ui/layout/geometry.h"
#include "ui/layout/text.h"

namespace {

using namespace ui::layout;
using Lines = std::vector<std::string>;

// ---- the reference ----------------------------------------------------------------------------

using namespace ui::layout::reference;

std::vector<LineRange> ref_rows(std::span<const char32_t> chars, float width, FontId font) {
  std::vector<LineRange> rows;
  const float space = char_width(U' ', font);
  const float limit = std::fmax(width, 1.0f) + kFitTolerance;
  const std::size_t n = chars.size();
  auto sum = [&](std::size_t from, std::size_t to) {
    float s = 0.0f;
    for (std::size_t k = from; k < to; ++k) s += char_width(chars[k], font);
    return s;
  };
  std::size_t line_start = 0;
  float lw = 0.0f;
  std::size_t i = 0;
  while (i < n) {
    std::size_t end = i;
    while (end < n && chars[end] != U' ') ++end;
    const float ww = sum(i, end);
    const bool has_content = line_start < i;
    if (has_content && space + lw + ww > limit) {
      rows.push_back({line_start, i - 1});
      line_start = i;
      lw = 0.0f;
    } else if (has_content) {
      lw = lw + space;
    }
    while (i < end && sum(i, end) + lw > limit) {
      std::size_t count = 0;
      while (i + count < end) {
        const float a = char_width(chars[i + count], font);
        if (!(lw + a <= limit)) break;
        lw = lw + a;
        ++count;
      }
      if (count == 0) break;
      i += count;
      rows.push_back({line_start, i});
      line_start = i;
      lw = 0.0f;
    }
    lw = lw + sum(i, end);
    i = end + 1;
  }
  rows.push_back({line_start, n});
  return rows;
}

// ---- inputs --------------------------------------------------------------------------------------

std::u32string decode(std::string_view text) {
  std::u32string out;
  for_each_char(text, [&](char32_t c, std::size_t, std::size_t) { out.push_back(c); });
  return out;
}

std::vector<FontId> fonts() {
  std::vector<FontId> out{0};
  if (const std::optional<FontId> f = gfx::font::primary_font()) {
    out.push_back(*f);
    if (const std::optional<FontId> b = gfx::font::bold_variant(*f)) out.push_back(*b);
  }
  return out;
}

// Widths of every kind: none, below a cell, fractional, whole, huge, not a number, and the
// exact widths of a few pieces (where the tolerance decides).
std::vector<float> widths(FontId font) {
  std::vector<float> out{0.0f, -3.0f, 0.4f, 1.0f, 1.5f, 2.0f, 3.0f, 4.7f, 7.0f, 10.0f, 13.3f, 24.0f, 49.0f, 80.0f,
                         1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (std::string_view piece : {"hello", "abc def", "\u4E00\u4E8C", "WWWW"}) {
    const float w = measure_width(piece, font);
    for (float d : {-0.002f, -0.001f, -0.0005f, 0.0f, 0.0005f, 0.001f, 0.0015f}) out.push_back(w + d);
  }
  return out;
}

// Pieces texts are made of: words, the break rules' characters, multi-byte, wide and zero-width
// characters, emoji, bytes that are not UTF-8.
const std::vector<std::string>& pieces() {
  static const std::vector<std::string> p = {
      "a",  "b",  "i",        "l",        "m",      "W",      "hello",    "x",      " ",
      " ",  " ", "  ",       "    ",     "\n",     "\t",     "\r",       ".",      "-",
      "\u00e9",   "\u00df",   "\u0301",   "\u200b", "\u4E00", "\u4E8C",   "\u3042", "\uFF21",
      "\U0001F600", "\U0001F468\u200D\U0001F469", "\xff", "\xe4\xb8", "\xc3", "0", "{", "\""};
  return p;
}

std::string random_text(std::mt19937& rng, std::size_t pieces_count) {
  std::uniform_int_distribution<std::size_t> pick(0, pieces().size() - 1);
  std::uniform_int_distribution<int> run(0, 9);
  std::string out;
  for (std::size_t i = 0; i < pieces_count; ++i) {
    const std::string& p = pieces()[pick(rng)];
    // Now and then a long run of one piece: a word with no break, a row of spaces.
    const int repeat = run(rng) == 0 ? 1 + static_cast<int>(rng() % 30) : 1;
    for (int r = 0; r < repeat; ++r) out += p;
  }
  return out;
}

std::vector<std::string> table_texts() {
  return {
      "",
      " ",
      "hello world",
      "hello  world   again",
      "    indented words that run past the line",
      "        " + std::string(300, 'x'),
      std::string(500, 'm'),
      std::string(200, ' '),
      std::string(200, ' ') + "a",
      "{\n  \"name\": \"value\",\n    \"list\": [1, 2, 3]\n}",
      "\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B\u4E5D\u5341 \u4E00\u4E8C",
      "\U0001F600\U0001F601\U0001F602 \U0001F603\U0001F604",
      "caf\u00e9 na\u00efve \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
      "a\n\nb\n",
      "\xff\xfe\xfd \xe4\xb8 \xc3",
      "ab cdefghijklmnopqrstuvwxyz ab",
      "x  " + std::string(80, 'y') + "  z",
  };
}

// ---- the comparisons -----------------------------------------------------------------------------

void expect_same(std::string_view text, FontId font) {
  for (float w : widths(font)) {
    ASSERT_EQ(*wrap_to_width(text, w, font), ref_wrap(text, w, font))
        << "font " << font << " width " << w << " text \"" << text << "\"";
    for_each_piece(text, '\n', [&](std::string_view p) {
      const std::u32string chars = decode(p);
      ASSERT_EQ(*layout_lines(chars, w, font), ref_rows(chars, w, font))
          << "font " << font << " width " << w << " paragraph \"" << p << "\"";
    });
  }
}

TEST(LineBreakReference, TableOfTexts) {
  for (FontId font : fonts()) {
    for (const std::string& text : table_texts()) expect_same(text, font);
  }
}

TEST(LineBreakReference, RandomTexts) {
  std::mt19937 rng(88);
  for (FontId font : fonts()) {
    for (int i = 0; i < 80; ++i) expect_same(random_text(rng, 1 + rng() % 60), font);
  }
}

// Every character, ASCII and not, one after another with no space: the cut points of a word
// broken over many lines.
TEST(LineBreakReference, EveryCharacterKindInOneWord) {
  std::string word;
  for (char32_t c = 0x21; c < 0x7F; ++c) base::utf8_append(word, c);
  for (char32_t c : {U'\u00e9', U'\u4E00', U'\U0001F600', U'\uFF21', U'\u0301', U'\u3000'}) {
    for (int i = 0; i < 5; ++i) base::utf8_append(word, c);
  }
  for (FontId font : fonts()) expect_same(word + word, font);
}

// Breaking stores the finished lines and nothing per piece of the text: no width or stops of a
// word or of the rest of one.
TEST(LineBreakReference, NothingCachedPerPiece) {
  const std::string run(200'000, 'q');
  const std::string words = [] {
    std::string s;
    for (int i = 0; i < 20'000; ++i) s += "word" + std::to_string(i) + ' ';
    return s;
  }();
  for (FontId font : fonts()) {
    for (const std::string* text : {&run, &words}) {
      reset_text_caches_for_test();
      const WrappedLines lines = wrap_to_width(*text, 37.5f, font);
      ASSERT_GT(lines->size(), 1000u);
      std::size_t bytes = 0;
      for (const std::string& l : *lines) bytes += l.size();
      EXPECT_LE(bytes, text->size());
      EXPECT_EQ(text_caches().widths.size(), 0u);
      EXPECT_EQ(text_caches().stops.size(), 0u);
      EXPECT_EQ(text_caches().lines.size(), 1u);
      const std::u32string chars = decode(*text);
      EXPECT_GT(layout_lines(chars, 37.5f, font)->size(), 1000u);
      EXPECT_EQ(text_caches().widths.size(), 0u);
      EXPECT_EQ(text_caches().stops.size(), 0u);
      EXPECT_EQ(text_caches().ranges.size(), 1u);
    }
  }
}

}  // namespace
