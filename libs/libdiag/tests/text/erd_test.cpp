// Entity-relationship diagrams as text: table boxes, their column widths, and relation lines.
#include <gtest/gtest.h>

#include <string>

#include "libdiag/libdiag.h"
#include "render/erd/erd.h"

namespace {

using namespace libdiag;

// A failed render is recorded here, and its error text is returned so that the reason shows in the
// caller's comparison.
std::string text_of(const std::string& diagram) {
  auto r = render_diagram_text(diagram, 1, 1);
  EXPECT_TRUE(r.ok()) << diagram;
  return r.ok() ? *r : r.error();
}

TEST(DiagText, ErdTables) {
  const struct {
    const char* name;
    const char* text;
    // Each cell pads its text with one space on both sides: users has columns of 5 ("email") and 6
    // ("int PK"), so the box is 1 + 7 + 1 + 8 + 1 = 18 wide. The type column stays 4 wide for a
    // bare "int". A table without fields still gets both borders, with no row between them.
    const char* drawing;
  } cases[] = {
      {"users_table", "erd\ntable users {\n  id: int PK\n  email: text\n}",
       "┌─ users ────────┐\n"
       "│ id    │ int PK │\n"
       "│ email │ text   │\n"
       "└───────┴────────┘"},
      // The name column is at most 12 wide for the table name; the title is cut to the box.
      {"long_name_cut", "erd\ntable a_very_long_table_name {\n  id: int\n}",
       "┌─ a_very_long_table_n┐\n"
       "│ id           │ int  │\n"
       "└──────────────┴──────┘"},
      {"no_fields", "erd\ntable t {\n}", "┌─ t ───────┐\n└────┴──────┘"},
      {"no_tables", "erd\na.b -- c.d", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.text), c.drawing) << c.name;
}

TEST(DiagText, ErdRelations) {
  // Both tables have the same two rows, so x to x runs straight while x to y has to bend in the 6
  // columns between the boxes.
  const std::string tables =
      "erd\ntable a {\n  x: int\n  y: int\n}\ntable b {\n  x: int\n  y: int\n}\n";
  const struct {
    const char* name;
    // Both -> and -< end in ">", >-< ends in "x" and -- has no end mark. A relation naming an
    // unknown table or field leaves the gap blank, and the render still succeeds.
    const char* relation;
    const char* row1;
    const char* row2;
  } cases[] = {
      {"one_to_many_same_row", "a.x -< b.x", "│ x │ int  │─────>│ x │ int  │", "│ y │ int  │      │ y │ int  │"},
      {"many_to_many_same_row", "a.y >-< b.y", "│ x │ int  │      │ x │ int  │", "│ y │ int  │─────x│ y │ int  │"},
      {"one_to_one", "a.x -- b.x", "│ x │ int  │──────│ x │ int  │", "│ y │ int  │      │ y │ int  │"},
      {"bend_down_in_the_middle", "a.x -> b.y", "│ x │ int  │──┐   │ x │ int  │", "│ y │ int  │  └──>│ y │ int  │"},
      // Target left of source: the line still runs left to right and ends next to the source.
      {"target_left_of_source", "b.y -> a.x", "│ x │ int  │──┐   │ x │ int  │", "│ y │ int  │  └──>│ y │ int  │"},
      {"bend_up", "a.y -< b.x", "│ x │ int  │  ┌──>│ x │ int  │", "│ y │ int  │──┘   │ y │ int  │"},
      {"unknown_field_skipped", "a.z -< b.x", "│ x │ int  │      │ x │ int  │", "│ y │ int  │      │ y │ int  │"},
      {"unknown_table_skipped", "q.x -< b.x", "│ x │ int  │      │ x │ int  │", "│ y │ int  │      │ y │ int  │"},
  };
  for (const auto& c : cases) {
    const std::string d = text_of(tables + c.relation);
    EXPECT_EQ(d,
              "┌─ a ──────┐      ┌─ b ──────┐\n" + std::string(c.row1) + "\n" + c.row2 +
                  "\n└───┴──────┘      └───┴──────┘")
        << c.name;
  }
}

TEST(DiagText, ErdFieldDescriptor) {
  // Marks are written in the order given and repeats are kept: 3 for "int" plus three times 3 for
  // a space and a mark gives 12.
  const ErdField f{"id", "int", {FieldMark::PrimaryKey, FieldMark::NotNull, FieldMark::PrimaryKey}};
  EXPECT_EQ(render::erd::field_descriptor(f), "int PK NN PK");
  EXPECT_EQ(render::erd::descriptor_width(f), 12u);
  EXPECT_EQ(render::erd::field_descriptor(ErdField{"n", "t\xC3\xA9xt", {}}), "t\xC3\xA9xt");
  // Width counts characters, not bytes: the accented letter takes two bytes, so this text has 5
  // bytes but fills 4 columns.
  EXPECT_EQ(render::erd::descriptor_width(ErdField{"n", "t\xC3\xA9xt", {}}), 4u);
}

}  // namespace
