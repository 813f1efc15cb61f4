// The table's one-pass lower-casing gives what the general conversion (base::to_lower) gives,
// for every character and for the contexts of the final-sigma rule, and on random texts mixing
// the characters that rule looks at with invalid bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/lower.h"
#include "base/utf8.h"
#include "table/lower_text.h"

namespace ui_components::table {
namespace {

std::string lowered(std::string_view text) {
  std::string out = "kept ";  // what is there stays
  append_lowered(out, text);
  return out.substr(5);
}

bool is_scalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Every scalar value, in runs of `per_text` characters each placed by `place`; each run is one
// text, so a difference names the run.
template <class Place>
void every_scalar(size_t per_text, Place place) {
  std::string text;
  size_t in_text = 0;
  char32_t from = 0;
  auto check = [&](char32_t to) {
    ASSERT_EQ(lowered(text), base::to_lower(text)) << "scalars from U+" << std::hex << static_cast<uint32_t>(from) << " to U+"
                                                  << static_cast<uint32_t>(to);
    text.clear();
    in_text = 0;
  };
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar(c)) continue;
    if (in_text == 0) from = c;
    place(text, c);
    if (++in_text == per_text) check(c);
  }
  if (in_text > 0) check(0x10FFFF);
}

TEST(TableLowerText, EveryCharacterAlone) {
  every_scalar(4096, [](std::string& t, char32_t c) {
    base::utf8_append(t, c);
    t += ' ';
  });
}

// A capital sigma becomes the final sigma after a cased letter when no cased letter follows,
// case-ignorable characters skipped both ways: every character after it and before it.
TEST(TableLowerText, EveryCharacterAroundASigma) {
  every_scalar(2048, [](std::string& t, char32_t c) {
    t += "A\xCE\xA3";  // "AΣ" then c
    base::utf8_append(t, c);
    t += ' ';
    base::utf8_append(t, c);  // c then "Σ"
    t += "\xCE\xA3 ";
    t += "A";  // "A", c, "Σ", c
    base::utf8_append(t, c);
    t += "\xCE\xA3";
    base::utf8_append(t, c);
    t += '\n';
  });
}

TEST(TableLowerText, RandomTextsOfTheCharactersTheRulesLookAt) {
  // Cased letters, case-ignorable ones (apostrophe, full stop, colon, soft hyphen, combining
  // marks, a modifier letter), uncased ones, the sigmas, dotted capital I, Kelvin sign, a
  // letter beyond the BMP, and bytes that are not UTF-8 (a lone continuation, a cut sequence,
  // a surrogate, an overlong form).
  const std::vector<std::string> pieces = {
      "A",        "b",        "Z",          " ",           "1",           "'",           ".",
      ":",        "\xC2\xAD", "\xCC\x81",   "\xCD\x85",    "\xCA\xB0",    "\xCE\xA3",    "\xCF\x82",
      "\xCF\x83", "\xC4\xB0", "\xE2\x84\xAA", "\xF0\x90\x90\x80", "\xC3\x89", "\xCE\x91", "-",
      "\x80",     "\xC3",     "\xED\xA0\x80", "\xC0\xAF",  "\xE2\x84",    "\xCE",        "\xF0\x90"};
  uint32_t x = 2463534242u;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const uint32_t n = next() % 24;
    for (uint32_t k = 0; k < n; ++k) text += pieces[next() % pieces.size()];
    ASSERT_EQ(lowered(text), base::to_lower(text)) << "case " << i;
  }
}

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TableLowerText, LongTextsAndTheirOwnLowerCase) {
  const struct {
    const char* name;
    std::string text;
    bool own;
  } cases[] = {
      {"empty", "", true},
      {"ascii lower", "abc def 12", true},
      {"a capital", "abc Def", false},
      {"beyond ascii", "caf\xC3\xA9", false},
      {"long ascii with a capital at the end", std::string(1 << 20, 'q') + "Q", false},
      // "ΑΣ Σ'Σ. " over and over: final and inner sigmas, 1.2 MB.
      {"long greek", repeated("\xCE\x91\xCE\xA3 \xCE\xA3'\xCE\xA3. ", 100000), false},
      {"long run of invalid bytes", std::string(1 << 18, 'x') + std::string(100000, '\xCE'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_own_lower(c.text), c.own) << c.name;
    EXPECT_EQ(lowered(c.text), base::to_lower(c.text)) << c.name;
  }
}

}  // namespace
}  // namespace ui_components::table
