// Sequence diagrams as text: slots and lifelines, messages both ways, self-messages, notes,
// frames with else parts, and the canvas cap.
#include <gtest/gtest.h>

#include <string>

#include "libdiag/libdiag.h"
#include "libdiag/parse.h"
#include "render/seq/seq.h"

namespace {

using namespace libdiag;

std::string text_of(const std::string& diagram) {
  auto r = render_diagram_text(diagram, 1, 1);  // the limits are not used by sequences
  EXPECT_TRUE(r.ok()) << diagram;
  return r.ok() ? *r : r.error();
}

// Splits at each line feed and keeps empty pieces, so "a\n" gives "a" and "". Even an empty text
// gives one row, so rows[0] exists whatever was drawn; higher indexes depend on the drawing.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t lf = s.find('\n', from);
    out.push_back(s.substr(from, lf == std::string::npos ? std::string::npos : lf - from));
    if (lf == std::string::npos) return out;
    from = lf + 1;
  }
}

// Counting from 0, slots of 14 put the lifelines at columns 8 and 22. An arrow head replaces the
// receiver's lifeline, so "hello" has its ">" at 22 and "back" its "<" at 8. The note box, 8 wide,
// is centred on column 15, midway between its two actors, and covers 11 to 18.
TEST(DiagText, SequenceMessagesAndNotes) {
  EXPECT_EQ(text_of("seq\nA -> B: hello\nB --> A: back\nA -> A: self\nnote A, B: both"),
            " ───────A───── ───────B─────\n"
            "        │             │\n"
            "        │─hello───────>\n"
            "        │             │\n"
            "        <-back--------│\n"
            "        │             │\n"
            "        ────┐         │\n"
            "        │   │ self    │\n"
            "        <───┘         │\n"
            "        │             │\n"
            "        │  ┌──────┐   │\n"
            "        │  │ both │   │\n"
            "        │  └──────┘   │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │");
}

// One slot width serves all actors, so the widest need sets it. The 30 character label needs 30 +
// 3 = 33 between neighbours; from A to C it has two slots to cross, and 17 is the smallest width
// whose double reaches 33. "Bartholomew" needs 11 + 6 = 17.
TEST(DiagText, SequenceSlotWidth) {
  const struct {
    const char* name;
    const char* text;
    uint64_t slot;  // M: the header row is M x actors columns wide
  } cases[] = {
      {"short_names_give_14", "seq\nA -> B: x", 14},
      {"thirty_character_label_gives_33", "seq\nA -> B: 123456789012345678901234567890", 33},
      {"long_name_gives_name_plus_6", "seq\nA -> Bartholomew: x", 17},
      {"label_spread_over_the_actor_distance", "seq\nactors: A, B, C\nA -> C: 123456789012345678901234567890", 17},
  };
  for (const auto& c : cases) {
    const auto rows = lines(text_of(c.text));
    // The std::string makes this a comparison of text; two C strings would compare by address. The
    // case name is repeated here, so renaming the case means changing both places.
    const uint64_t actors = c.name == std::string("label_spread_over_the_actor_distance") ? 3 : 2;
    // Counted in characters because each line-drawing character takes three bytes in UTF-8.
    EXPECT_EQ(libdiag::canvas::char_count(rows[0]), c.slot * actors) << c.name;
  }
}

// Two slots of 14 plus 2 give 30 columns. The outer frame covers columns 1 to 28 and the nested
// one 3 to 26. The first item starts on row 2, so after an empty frame the message lands on row 2
// + 5 = 7.
TEST(DiagText, SequenceFrames) {
  // An empty frame is 4 rows high and takes 5; its title shows the empty label.
  EXPECT_EQ(text_of("seq\nactors: A, B\nloop {\n}\nA -> B: x"),
            " ───────A───── ───────B─────\n"
            "        │             │\n"
            " ┌-loop: -------------------┐\n"
            " :      │             │     :\n"
            " :      │             │     :\n"
            " └--------------------------┘\n"
            "        │             │\n"
            "        │─x───────────>\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │");
  // The else part under a separator row; a nested frame inset by 2 on each side.
  EXPECT_EQ(text_of("seq\nactors: A, B\nalt ok {\n  A -> B: y\n}\nelse no {\n  group g {\n  }\n}"),
            " ───────A───── ───────B─────\n"
            "        │             │\n"
            " ┌-alt: ok------------------┐\n"
            " :      │             │     :\n"
            " :      │─y───────────>     :\n"
            " :      │             │     :\n"
            " :-else: no-----------------:\n"
            " : ┌-group: g-------------┐ :\n"
            " : :    │             │   : :\n"
            " : :    │             │   : :\n"
            " : └----------------------┘ :\n"
            " :      │             │     :\n"
            " └--------------------------┘\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │");
}

TEST(DiagText, SequenceNestedFramesNeverNarrowerThanSix) {
  std::string text = "seq\nactors: A\n";
  // Six levels go past the point where the width runs out: taking 4 from a width of 2 would wrap
  // an unsigned number to a huge one.
  for (int i = 0; i < 6; ++i) text += "loop {\n";
  for (int i = 0; i < 6; ++i) text += "}\n";
  const auto rows = lines(text_of(text));
  // Slot 14 + 2 = 16 columns, frame width 14: then 10, 6, 2 (drawn 6 wide), then 0: the
  // widths saturate instead of wrapping. A narrow frame's title runs over its right side.
  EXPECT_EQ(rows[2], " ┌-loop: -----┐");
  EXPECT_EQ(rows[4], " : ┌-loop: -┐ :");
  // This frame covers columns 5 to 10, but its title runs to column 12, and the title's closing
  // space blanks the second frame's side there. Only the outermost side, at column 14, is left.
  EXPECT_EQ(rows[6], " : : ┌-loop:  :");
  // Here the title's closing space falls on column 14 and blanks the outermost side too; blanks at
  // the end of a row are not part of the text.
  EXPECT_EQ(rows[8], " : : : ┌-loop:");
}

// The actors line fixes the list, so Z gets no lifeline; without that line, the names used in
// messages become actors. The lost message still takes 2 rows and the note 4, which moves "kept"
// from row 2 to row 8.
TEST(DiagText, SequenceUnknownActorsDrawNothingButTakeRows) {
  EXPECT_EQ(text_of("seq\nactors: A, B\nA -> Z: lost\nnote Z: gone\nA -> B: kept"),
            " ───────A───── ───────B─────\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │─kept────────>\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │\n"
            "        │             │");
}

// Having no actors is not an error: text_of also checks that the render succeeded.
TEST(DiagText, SequenceWithoutActorsIsEmpty) {
  EXPECT_EQ(text_of("seq"), "");
  EXPECT_EQ(text_of("seq\nactors:"), "");
}

TEST(DiagText, SequenceTooLargeForACanvasIsAnError) {
  // A thousand actors and one long label between neighbours: about 2 * 10^10 cells asked for.
  std::string text = "seq\n";
  // Each message brings in the next name, so the chain ends with 1001 actors, and its messages
  // take 2 rows each.
  for (int i = 0; i < 1000; ++i) {
    text += 'A';
    text += std::to_string(i);
    text += " -> A";
    text += std::to_string(i + 1);
    text += ": x\n";
  }
  // This one label widens every slot to about 10003 columns, which gives roughly 10 million
  // columns by 2000 rows.
  text += "A0 -> A1: " + std::string(10000, 'y') + "\n";
  auto r = render_diagram_text(text, 80, 24);
  // Stops the test on success, since the next line reads the error.
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("diagram too large: ")) << r.error();
}

}  // namespace
