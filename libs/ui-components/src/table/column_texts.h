#pragma once
// One column of a table's rows as the filter, the sort and the completions read it: each cell as
// it is and lower-cased, read from the rows once.
//
// A column the rows hold as texts (TableRows::holds_texts) is read in place; a column of cells
// made on demand is read once and its texts kept, one after another. Either way only the cells
// whose lower case differs from them (a capital letter, a byte beyond ASCII) keep a lower-cased
// copy: most cells are their own lower case, and a column of them takes nothing beyond its texts
// (4 bytes a row for made cells, none for held ones). A column read for one sort of held texts
// keeps no copies at all (LowerCopies::None): the sort lowers each cell once as it reads it.
//
//   ColumnTexts column(rows, k)         reads column k of every row
//   column.text(rows, r, scratch)       the cell as it is
//   column.lowered(rows, r, scratch)    the cell lower-cased
//   column.kept()                       whether the views given back stay valid as long as the
//                                       column and the rows do
//   ColumnTexts::Cursor                 the same for rows read in ascending order, without a
//                                       search for the lower-cased copies
//   cursor.copy_or_text(r, lowered)     the cell's lower-cased copy, or the cell as it is for
//                                       the reader to lower (then `lowered` is false)
//
// `rows` must be the rows the column was read from (the same version). A view given back is
// valid while the column and the rows are, or until `scratch` is used again when the texts were
// too many to keep (4 GiB or more: then cells are read again as they are asked for) or when the
// column keeps no copies (then a cell is lowered when asked for).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui_components/table.h"

namespace ui_components::table {

// Which cells of a column keep a lower-cased copy.
enum class LowerCopies : uint8_t {
  Changed,  // every cell lower-casing changes
  None,     // none: a cell is lowered each time it is asked for (a column read for one sort)
};

class ColumnTexts {
 public:
  ColumnTexts(const TableRows& rows, size_t column, LowerCopies copies = LowerCopies::Changed);

  size_t column() const { return column_; }
  LowerCopies copies() const { return copies_; }
  std::string_view text(const TableRows& rows, size_t row, std::string& scratch) const;
  std::string_view lowered(const TableRows& rows, size_t row, std::string& scratch) const;
  // False when the texts were too many to keep: then a view lives only until `scratch` is used again.
  bool kept() const { return kept_; }
  // The heap bytes the column keeps.
  size_t held_bytes() const;

  // Reads rows in ascending order; any other order still reads right, only slower.
  class Cursor {
   public:
    Cursor(const ColumnTexts& column, const TableRows& rows) : column_(column), rows_(rows) {}
    std::string_view lowered(size_t row);
    // The cell's lower-cased copy (`lowered` true), or the cell as it is (`lowered` false: its
    // own lower case, or in a column without copies any text), for the reader to lower.
    std::string_view copy_or_text(size_t row, bool& lowered);

   private:
    // The lower-cased copy of the row's cell, when it has one: a row after the last one asked
    // for is found by galloping forward, an earlier one by a search.
    bool folded_at(size_t row, size_t& at);

    const ColumnTexts& column_;
    const TableRows& rows_;
    size_t next_ = 0;  // the first folded entry not passed yet
    std::string scratch_;
  };

 private:
  // The lower-cased copy of the row's cell, when it has one.
  bool folded_at(size_t row, size_t& at) const;
  std::string_view folded(size_t at) const;
  std::string_view kept_text(size_t row) const;
  // The lower case of a cell without a copy: the text itself, or (a column without copies) the
  // text lowered into `scratch`, which must not hold the text.
  std::string_view uncopied_lowered(std::string_view text, std::string& scratch) const;

  size_t column_ = 0;
  LowerCopies copies_ = LowerCopies::Changed;
  bool held_ = false;  // read in place
  bool kept_ = true;   // false: too many texts, read again when asked
  // Made cells: their texts one after another; row r's ends at text_ends_[r].
  std::string texts_;
  std::vector<uint32_t> text_ends_;
  // The cells that are not their own lower case: their rows, ascending, and their lower-cased
  // texts one after another (entry i's ends at folded_ends_[i]).
  std::vector<uint32_t> folded_rows_;
  std::vector<uint32_t> folded_ends_;
  std::string folded_;
};

}  // namespace ui_components::table
