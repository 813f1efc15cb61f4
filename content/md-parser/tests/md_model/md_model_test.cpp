/*
 * Checks the helpers that cut table rows, column alignments and lines out of plain text, then the
 * numbering and value behaviour of the model types. Each splitting test compares whole vectors, so
 * a missing, extra or misplaced piece fails as surely as a wrong one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "md_parser/model.h"

namespace {

using md_parser::ColumnAlign;

TEST(TableRow, SplitsAtTheSeparatorAndTrims) {
  // The separator is a code point, not a byte: U+2502 takes three bytes in UTF-8, and all three
  // must be skipped for the next cell to start at b.
  struct Case { const char* name; std::string row; char32_t sep; std::vector<std::string> cells; };
  const Case cases[] = {
      {"two cells", "a | b", U'|', {"a", "b"}},
      {"outer separators leave empty pieces", "|a|", U'|', {"", "a", ""}},
      {"empty row is one empty cell", "", U'|', {""}},
      {"unicode white space trimmed", "\xC2\xA0x\xE3\x80\x80|\ty ", U'|', {"x", "y"}},
      {"multi-byte separator", "a\xE2\x94\x82" "b", U'\u2502', {"a", "b"}},
      {"consecutive separators", "a||b", U'|', {"a", "", "b"}},
      {"other separator", "a;b|c", U';', {"a", "b|c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(md_parser::split_table_row(c.row, c.sep), c.cells) << c.name;
}

TEST(TableRow, AlignmentsFromTheFirstAndLastCharacter) {
  const std::vector<ColumnAlign> expected = {ColumnAlign::Left, ColumnAlign::Right,
                                             ColumnAlign::Center, ColumnAlign::None,
                                             ColumnAlign::None, ColumnAlign::Center};
  // Blanks around a cell are trimmed before its ends are read, so the first cell counts as
  // starting with a colon. The last cell is a single colon, both first and last character, hence
  // Center; the empty cell before it gives None.
  EXPECT_EQ(md_parser::parse_table_alignments(" :--- |---:|:-:|---||:", U'|'), expected);
  // Nothing but the ends is looked at.
  EXPECT_EQ(md_parser::parse_table_alignments(":x y:|:: ", U'|'),
            (std::vector<ColumnAlign>{ColumnAlign::Center, ColumnAlign::Center}));
}

TEST(SplitLines, CutsAfterLineFeeds) {
  // A final line feed opens no further line, so a lone line feed gives one empty line while empty
  // text gives none.
  struct Case { const char* name; std::string text; std::vector<std::string> lines; };
  const Case cases[] = {
      {"crlf and final lf", "a\r\nb\n", {"a", "b"}},
      {"blank line kept", "a\n\nb", {"a", "", "b"}},
      {"lone cr stays", "a\rb", {"a\rb"}},
      {"empty text", "", {}},
      {"only a line feed", "\n", {""}},
      {"no final lf", "a\nb", {"a", "b"}},
      {"cr cr lf loses one cr", "a\r\r\n", {"a\r"}},
  };
  for (const auto& c : cases) {
    const auto views = md_parser::split_lines(c.text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines) << c.name;
  }
}

TEST(Model, TagsFollowTheModelOrder) {
  using md_parser::MdBlock;
  using md_parser::MdInline;
  namespace ik = md_parser::inline_kind;
  namespace bk = md_parser::block_kind;
  // These numbers pin positions in the variants: a kind inserted between Text and Link would move
  // Link from 8 to 9 and fail here.
  EXPECT_EQ(static_cast<int>(MdInline{ik::Text{"x"}}.tag()), 0);
  EXPECT_EQ(static_cast<int>(MdInline{ik::Link{}}.tag()), 8);
  EXPECT_EQ(static_cast<int>(MdInline{ik::DisplayMath{"x"}}.tag()), 12);
  EXPECT_EQ(static_cast<int>(MdBlock{bk::Heading{}}.tag()), 0);
  EXPECT_EQ(static_cast<int>(MdBlock{bk::Table{}}.tag()), 7);
  EXPECT_EQ(static_cast<int>(MdBlock{bk::MathBlock{"x"}}.tag()), 9);
  EXPECT_EQ(static_cast<int>(ColumnAlign::Right), 3);

  // A tree is a plain value: copies compare equal and are independent.
  MdBlock list{bk::BulletList{{md_parser::MdListItem{
      {MdBlock{bk::Paragraph{{MdInline{ik::Strong{{MdInline{ik::Text{"b"}}}}}}}}},
      md_parser::TaskState::Checked}}}};
  MdBlock copy = list;
  EXPECT_EQ(copy, list);
  std::get<bk::BulletList>(copy.value).items[0].task = md_parser::TaskState::None;
  // Had the copy shared its items with the original, the change would show in both and they would
  // still be equal. The difference also proves that comparison reaches the task of a nested item.
  EXPECT_FALSE(copy == list);
}

}  // namespace
