#pragma once
// The data table's state, messages and row order. A page owns one TableState in the
// application state, hands it to the table view every frame and applies the table's messages
// with update().
//
//   update(state, msg)         applies one message; returns the data row index only for Open
//   filter_rows(config, state, rows)
//                              the data row indices to show, in display order: the filter's
//                              rows (data order), then sorted stably on the sort column
//   shown_rows(config, state, rows)
//                              the same as a ShownOrder (4 bytes a shown row; nothing but a
//                              count while every row shows in data order), kept in the state's
//                              memo while versioned rows, the filter and the sort stay
//   compare_cells(rows, column, ascending, a, b)
//                              true when row a goes before row b: numbers in IEEE total order
//                              when both cells read whole as numbers, else the lower-cased
//                              texts byte by byte. Not a strict weak order on mixed columns
//                              (2 < 10 < "1a" < 2); the sort never relies on one.
//   filter_completions(config, filter, rows)
//                              with suggest set: up to 5 completions of the filter's last
//                              token, a column name ("sym" -> "symbol:") or, after "field:" or
//                              "field=", a distinct cell value from the first 2000 rows (values
//                              of at most kMaxCompletionBytes)
//   completion_list_width(completions)  the completion list's width in cells
//
// What the view reads each frame (it builds only the rows of the window):
//   body_window(scroll, n, row_height)  the shown positions [first, end) to build; the
//                              spacers above and below stand for the rest, so the body keeps
//                              the height of all n rows. Counted in drawn rows (1.5 cells under
//                              touch density), so windowing and keep-visible agree with what is
//                              drawn. A NaN or negative offset reads as 0; conversions saturate.
//   body_bar_shows(scroll, n, row_height)  whether the body's rows overflow the view of the
//                              last scroll report, so its vertical bar shows
//   flex_room(config, width, bar)  the cells a row leaves its flex columns
//   effective_selection, nav_keys, row_press, keep_visible_y, header_title, counter_text

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/index_iterator.h"
#include "ui/element/handlers.h"
#include "ui/element/node.h"

namespace ui_components {

// The scroll report of a scroll container, in cells: offsets, content size and visible size,
// as the runtime hands it to a scroll callback.
using ScrollGeometry = ui::element::ScrollMetrics;

}  // namespace ui_components

namespace ui_components::table {

// A column's width: fixed in cells, or a flex weight.
struct ColumnWidth {
  enum class Kind : uint8_t { Fixed, Flex };
  Kind kind = Kind::Flex;
  float value = 1;
  static ColumnWidth fixed(float cells) { return {Kind::Fixed, cells}; }
  static ColumnWidth flex(float weight) { return {Kind::Flex, weight}; }
  // The cells or the weight as the table lays them out: NaN and negatives take no room.
  float usable() const { return value == value && value > 0 ? value : 0.0f; }
  bool operator==(const ColumnWidth&) const = default;
};

// The font of a column's cells. Cells: the character-cell font, one cell per character, for
// texts of one shape such as timestamps, so that every row's text is cut after the same
// character when it is wider than its column.
enum class ColumnFont : uint8_t { Inherited, Cells };

// A column: its title is shown in the header and is the field name the filter binds to.
struct TableColumn {
  std::string title;
  ColumnWidth width;
  ColumnFont font = ColumnFont::Inherited;
  bool operator==(const TableColumn&) const = default;
};

// Whether the filter input offers completions of its last token.
enum class Suggestions : uint8_t { Off, On };
// What a press on a row does: select it (a press on the selected row opens it), or open it.
enum class RowPress : uint8_t { SelectsFirst, Opens };

// What a page passes with its rows. name is the first part of every element id the table
// builds.
struct TableConfig {
  std::vector<TableColumn> columns;
  std::string name;
  Suggestions suggest = Suggestions::Off;
  RowPress row_press = RowPress::SelectsFirst;
};

// One completion: label is shown in the list, text is what choosing it produces (for the
// table, the whole new filter text).
struct Completion {
  std::string label;
  std::string text;
  bool operator==(const Completion&) const = default;
};

inline constexpr size_t kMaxCompletions = 5;
inline constexpr size_t kCompletionRowsScanned = 2000;
// A longer cell value is not offered: a completion is shown whole and becomes the filter text.
inline constexpr size_t kMaxCompletionBytes = 1024;

// A row is its cell texts; cell k belongs to column k, and a short row reads missing cells as "".
using Row = std::vector<std::string>;

// Names the content of a TableRows: `reader` the object that turns the page's records into
// cells (its columns), `data` the records' own version. While both stay the same, every cell
// reads the same.
struct RowsVersion {
  const void* reader = nullptr;
  uint64_t data = 0;
  bool operator==(const RowsVersion&) const = default;
};

// How much of a cell the window reads: what a one-line text element keeps and one byte more, so
// the element sees that the text goes on and cuts it where it would cut the whole.
inline constexpr size_t kCellHeadBytes = ui::element::kMaxTextBytes + 1;
// The first `most` bytes of a cell's text (or the whole of a shorter one), cut at any byte: the
// one way a head of a cell is read, from a text the record holds or one made for the cell.
inline std::string_view cell_head(std::string_view text, size_t most = kCellHeadBytes) { return text.substr(0, most); }

// The rows of a table as the view, the filter and the sort read them: how many, and the text of
// one cell, made on demand. The view reads the rows of its window only; the filter and the sort
// read the others. With a version each cell is read once while it holds: the window's rows are
// kept cut to what a one-line text keeps, the columns the filter, the sort and the completions
// read are kept lower-cased, so a frame, a keystroke or a turned sort reads no cell again.
class TableRows {
 public:
  virtual ~TableRows() = default;
  virtual size_t size() const = 0;
  // The text of cell `column` of row `row`, "" when the row has no such cell. It may be made in
  // `scratch` and is valid until `scratch` is used again.
  virtual std::string_view cell(size_t row, size_t column, std::string& scratch) const = 0;
  // The first `most` bytes of the cell (or the whole of a shorter one), cut at any byte: what the
  // window shows of a cell. Rows that can read a head without the rest of a long cell say so.
  virtual std::string_view cell_head(size_t row, size_t column, size_t most, std::string& scratch) const {
    return table::cell_head(cell(row, column, scratch), most);
  }
  // Whether every cell of the column is a text the rows hold, which stays where it is while
  // their version does (then the filter and the sort read it in place, and keep copies only of
  // the cells whose lower case differs); false: cells are made on demand, and the memo keeps the
  // column's texts once read.
  virtual bool holds_texts(size_t column) const {
    (void)column;
    return false;
  }
  // None: the rows cannot say when they change, and are ordered afresh every frame.
  virtual std::optional<RowsVersion> version() const { return std::nullopt; }
  // The rows when they are held as texts already (the filter reads them in place).
  virtual std::optional<std::span<const Row>> texts() const { return std::nullopt; }
};

// Rows held as texts; they carry no version.
class TextRows final : public TableRows {
 public:
  explicit TextRows(std::span<const Row> rows) : rows_(rows) {}
  size_t size() const override { return rows_.size(); }
  std::string_view cell(size_t row, size_t column, std::string&) const override {
    if (row >= rows_.size() || column >= rows_[row].size()) return {};
    return rows_[row][column];
  }
  bool holds_texts(size_t) const override { return true; }
  std::optional<std::span<const Row>> texts() const override { return rows_; }

 private:
  std::span<const Row> rows_;
};

// The rows a table shows, in display order: their indices in the data, 4 bytes each, or, while
// every row shows in data order, nothing but how many there are (so a table of millions of rows
// shows them without a list of them). Tables hold fewer than 2^31 rows.
class ShownOrder {
 public:
  using Iterator = base::IndexIterator<ShownOrder, size_t>;
  using iterator = Iterator;
  using const_iterator = Iterator;
  using value_type = size_t;

  ShownOrder() = default;
  // Every one of n rows, in data order.
  static ShownOrder all(size_t n);
  // These rows, in this order.
  explicit ShownOrder(std::vector<uint32_t> rows) : size_(rows.size()), all_(false), rows_(std::move(rows)) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The data index of the row shown at `position` (< size()).
  size_t operator[](size_t position) const { return all_ ? position : rows_[position]; }
  // Every row in data order: the order holds no list.
  bool is_all() const { return all_; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }
  std::vector<size_t> to_vector() const { return std::vector<size_t>(begin(), end()); }
  // The heap bytes the order holds.
  size_t held_bytes() const { return rows_.capacity() * sizeof(uint32_t); }

  friend bool operator==(const ShownOrder& a, const ShownOrder& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const ShownOrder& a, const std::vector<size_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  size_t size_ = 0;
  bool all_ = true;
  std::vector<uint32_t> rows_;
};

// What the view worked out from versioned rows, kept for the next frame (the shown order, the
// columns the filter and the sort read, the window's rows, the completions). Not part of the state's value: a copy starts empty
// and equality ignores it. Every entry is checked against all it was made from before use.
struct TableMemoEntry;
struct TableMemo {
  TableMemo() = default;
  TableMemo(const TableMemo&) noexcept {}
  TableMemo(TableMemo&&) noexcept = default;
  TableMemo& operator=(const TableMemo&) noexcept {
    entry.reset();
    return *this;
  }
  TableMemo& operator=(TableMemo&&) noexcept = default;
  ~TableMemo() = default;
  bool operator==(const TableMemo&) const { return true; }
  mutable std::shared_ptr<TableMemoEntry> entry;
};

struct TableState {
  std::optional<size_t> selected;               // position in the shown (filtered, sorted) list
  std::string filter;                           // the filter text as typed
  std::optional<std::pair<size_t, bool>> sort;  // (column, ascending)
  uint64_t focus_token = 0;                     // a change focuses the filter input
  std::optional<ScrollGeometry> scroll;         // the body's last scroll report
  bool follow = false;                          // keep the selected row in view
  uint64_t rows_focus_token = 0;                // a change focuses the navigation area (Select)
  size_t completion = 0;                        // the highlighted completion (clamped when read)
  bool completions_closed = false;              // closed by Escape or Enter until the next edit
  TableMemo memo;                               // the view's, between frames
  bool operator==(const TableState&) const = default;
};

struct FilterText { std::string text; bool operator==(const FilterText&) const = default; };
struct SortBy { size_t column = 0; bool operator==(const SortBy&) const = default; };
struct Select { size_t position = 0; bool operator==(const Select&) const = default; };
struct Open { size_t row = 0; bool operator==(const Open&) const = default; };
struct Scrolled { ScrollGeometry geometry; bool operator==(const Scrolled&) const = default; };
struct FocusFilter { bool operator==(const FocusFilter&) const = default; };
struct HighlightCompletion { size_t index = 0; bool operator==(const HighlightCompletion&) const = default; };
struct CloseCompletions { bool operator==(const CloseCompletions&) const = default; };

using TableMsg =
    std::variant<FilterText, SortBy, Select, Open, Scrolled, FocusFilter, HighlightCompletion, CloseCompletions>;

// Applies one message; returns the row index (in the page's data) only for Open.
std::optional<size_t> update(TableState& state, TableMsg msg);

std::vector<size_t> filter_rows(const TableConfig& config, const TableState& state, std::span<const Row> rows);
// The same over any rows; with versioned rows, the state's memo is used and kept.
std::shared_ptr<const ShownOrder> shown_rows(const TableConfig& config, const TableState& state, const TableRows& rows);

// A missing row or cell reads as the empty text. Equal keys are never "before" in either
// direction, so ties keep data order ascending and descending alike.
bool compare_cells(std::span<const Row> rows, size_t column, bool ascending, size_t a, size_t b);

// Empty unless config.suggest is set and the filter's last token (after its last white space)
// is not empty. Column names are matched and values compared lower-cased; values come from
// the rows in data order (not the shown order), first spelling of each lower-cased text kept;
// empty cells and cells longer than kMaxCompletionBytes are passed over.
std::vector<Completion> filter_completions(const TableConfig& config, std::string_view filter, std::span<const Row> rows);
std::vector<Completion> filter_completions(const TableConfig& config, std::string_view filter, const TableRows& rows);
// The completions of the state's filter text, kept in the state's memo with versioned rows.
std::shared_ptr<const std::vector<Completion>> state_completions(const TableConfig& config, const TableState& state,
                                                                 const TableRows& rows);
inline constexpr size_t kRowsBeforeFirstScroll = 64;
inline constexpr float kRowHeight = 1.0f;
inline constexpr float kTouchRowHeight = 1.5f;
// Cells between two columns, in the header and in every row.
inline constexpr float kColumnGap = 1.0f;

struct RowWindow {
  size_t first = 0;
  size_t end = 0;  // one past the last built position; first <= end <= n
  bool operator==(const RowWindow&) const = default;
};

// Without a scroll report: [0, min(64, n)). With one: first = offset / row_height cut to an
// integer (clamped to n), end = first + ceil(view height / row_height) + 1, at most n.
// A row height that is not a positive finite number counts as 1.
RowWindow body_window(const std::optional<ScrollGeometry>& scroll, size_t n, float row_height);
// Whether the body shows its vertical scroll bar: its n rows are taller than the view height of
// the last scroll report. Without a report it is not known yet and counts as no bar (the report
// of the first layout comes before anything is drawn). While it shows, the header and the rows
// leave the bar's strip free.
bool body_bar_shows(const std::optional<ScrollGeometry>& scroll, size_t n, float row_height);
// The cells the flex columns of a row share, by weight, in a table `width` cells wide: what its
// fixed columns, the gaps between all its columns and, while the body's bar shows (`bar`), the
// bar's strip leave; 0 when they leave nothing.
float flex_room(const TableConfig& config, float width, bool bar);
// The selection clamped to the shown list: min(selected, n - 1); none for an empty list.
std::optional<size_t> effective_selection(const TableState& state, size_t n);

// The navigation area's key messages: Up and Down move by one and stop at both ends (Select 0
// without a selection); Enter opens the selected row and is bound only while there is one.
struct NavKeys {
  Select up;
  Select down;
  std::optional<Open> enter;
};
NavKeys nav_keys(const TableState& state, std::span<const size_t> shown);
NavKeys nav_keys(const TableState& state, const ShownOrder& shown);

// A press on the row at a shown position: Open with its data index when it is the selected row
// or the config opens on press, else Select with the position. A position beyond the list
// selects it (the next frame clamps).
TableMsg row_press(const TableConfig& config, const TableState& state, std::span<const size_t> shown, size_t position);
TableMsg row_press(const TableConfig& config, const TableState& state, const ShownOrder& shown, size_t position);

// The top of the selected row in content cells, for the keep-visible request (its height is the
// row height); none unless follow is set and there is a selection.
std::optional<float> keep_visible_y(const TableState& state, size_t n, float row_height);

// The column title, with " ▲" (ascending) or " ▼" (descending) on the sorted column.
std::string header_title(const TableConfig& config, const TableState& state, size_t column);
// "{shown} / {total}".
std::string counter_text(size_t shown, size_t total);

// The longest label in characters (Unicode scalars).
size_t longest_label(std::span<const Completion> completions);
// max(L, 16) + 10, L the longest label in characters.
float completion_list_width(std::span<const Completion> completions);

}  // namespace ui_components::table

namespace ui_components {
using table::Completion;
using table::TableConfig;
using table::TableMsg;
using table::TableState;
}  // namespace ui_components
