// How a record table's columns read their cells: a text the record holds is read in place, a
// made text whole, a bounded one stopped at the bytes asked for. The window asks for no more of
// a cell than its text element keeps; the filter and the sort read whole cells; and whatever the
// kind, a head is the start of the whole cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ui/element/node.h"
#include "ui/runtime/theme.h"
#include "ui_components/table_records.h"
#include "ui_components/table_view.h"

namespace ui_components::table {
namespace {

using ui::element::Arena;

struct Note {
  std::string id;
  std::string text;
};

// The most bytes any bounded read was asked for since the last reset.
size_t most_asked = 0;

std::string bounded_text(const Note& n, size_t most) {
  most_asked = std::max(most_asked, most);
  return n.text.substr(0, most);
}

const RecordTable<Note>& notes_table() {
  static const RecordTable<Note> kTable(
      "notes", {{"id", ColumnWidth::fixed(6), [](const Note& n) -> std::string_view { return n.id; }},
                {"made", ColumnWidth::fixed(10), [](const Note& n) { return n.text + "!"; }},
                {"bounded", ColumnWidth::flex(1), bounded_text}});
  return kTable;
}

std::vector<Note> notes(size_t long_bytes) {
  std::vector<Note> out;
  for (int i = 0; i < 40; ++i) {
    out.push_back({std::string(1, 'n').append(std::to_string(i)), std::string("note ").append(std::to_string(i))});
  }
  out[3].text = std::string("Long ").append(long_bytes, 'q');
  return out;
}

void build(const TableState& s, const std::vector<Note>& list, uint64_t version) {
  Arena a;
  const TableElement root =
      view(notes_table().config(), ViewContext{a, false}, ui::runtime::dark_theme(), s, notes_table().rows(list, version));
  (void)root;
}

TEST(RecordCells, TheWindowAsksForHeadsTheFilterAndSortForWholeCells) {
  const std::vector<Note> list = notes(size_t{1} << 20);
  constexpr size_t kAll = std::numeric_limits<size_t>::max();
  struct Case {
    const char* filter;
    bool sorted;
    size_t most;  // the most a bounded read may be asked for
  } cases[] = {
      {"", false, kCellHeadBytes},
      {"", true, kAll},
      {"long", false, kAll},
      {"bounded:qq", true, kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + (c.sorted ? " sorted" : ""));
    TableState s;
    s.filter = c.filter;
    if (c.sorted) s.sort = {{2, true}};
    most_asked = 0;
    build(s, list, 1);
    build(s, list, 1);
    EXPECT_GT(most_asked, 0u);
    EXPECT_LE(most_asked, c.most);
    if (c.most == kAll) {
      EXPECT_EQ(most_asked, kAll);
    }
  }
}

TEST(RecordCells, AHeadIsTheStartOfTheWholeCell) {
  const std::vector<Note> list = notes(5000);
  const auto rows = notes_table().rows(list, 1);
  std::string whole_scratch, head_scratch;
  for (size_t row : {size_t{0}, size_t{3}}) {
    for (size_t column = 0; column < 3; ++column) {
      const std::string whole(rows.cell(row, column, whole_scratch));
      for (size_t most : {size_t{0}, size_t{1}, size_t{4}, size_t{5}, size_t{6}, size_t{4999}, size_t{1} << 20}) {
        EXPECT_EQ(rows.cell_head(row, column, most, head_scratch), std::string_view(whole).substr(0, most))
            << row << " " << column << " " << most;
      }
    }
  }
  // Beyond the rows or the columns: "".
  EXPECT_EQ(rows.cell_head(list.size(), 0, 10, head_scratch), "");
  EXPECT_EQ(rows.cell_head(0, 3, 10, head_scratch), "");
}

TEST(RecordCells, AHeldTextIsReadInPlace) {
  const std::vector<Note> list = notes(10);
  const auto rows = notes_table().rows(list, 1);
  std::string scratch;
  EXPECT_EQ(rows.cell(3, 0, scratch).data(), list[3].id.data());
  EXPECT_EQ(rows.cell_head(3, 0, 1, scratch).data(), list[3].id.data());
  EXPECT_EQ(notes_table().cells(list[3]), (std::vector<std::string>{"n3", list[3].text + "!", list[3].text}));
}

}  // namespace
}  // namespace ui_components::table
