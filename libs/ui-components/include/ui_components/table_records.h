#pragma once
// A data table over a page's own records, its columns declared once: each column is one record
// holding its title, its width and the function that reads its cell from a record, so a title
// cannot lose its cell. Cells are read when the table asks for them (the rows of its window,
// and the columns the filter and the sort read when they run), never for every record each
// frame.
//
//   static const RecordTable<Order> kOrders("orders", {
//       {"symbol", ColumnWidth::flex(1), [](const Order& o) { return o.symbol; }},
//       {"qty", ColumnWidth::fixed(8), [](const Order& o) { return std::to_string(o.qty); }},
//   });
//   table::view(kOrders.config(), cx, theme, state, kOrders.rows(list, slot_version))
//
// A column reads its cell in one of three ways, chosen by what its function returns:
//   [](const Order& o) -> std::string_view { return o.note; }    a text the record holds: read
//                                                                in place, never copied
//   [](const Order& o) { return std::to_string(o.qty); }          a text made from the record
//   [](const Order& o, size_t most) { return summary(o, most); }  a text made from the record
//                            that may stop once it holds `most` bytes (the window asks for the
//                            head of a cell only; the filter and the sort pass SIZE_MAX)
// A column that may hold a long text reads it in place or stops at `most`, so a window that
// shows a few dozen bytes of it never copies the rest.
//
//   config()                 the TableConfig: titles and widths in column order, name, options
//   cells(record)            every cell of one record, in column order
//   rows(records, version)   the records as TableRows; `version` must change whenever the
//                            records may have (the table keeps their order and texts while it
//                            holds). `records` is a span of Record, or a list held compactly
//                            whose operator[] gives a Record (a view of one record's fields)

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui_components/table.h"

namespace ui_components::table {

// How a column reads its cell from a record (see above); made from a function without captures.
template <class Record>
class CellReader {
 public:
  using Held = std::string_view (*)(const Record&);
  using Made = std::string (*)(const Record&);
  using Bounded = std::string (*)(const Record&, size_t);

  CellReader() = default;
  template <class F>
    requires std::is_convertible_v<F, Held> || std::is_convertible_v<F, Made> || std::is_convertible_v<F, Bounded>
  CellReader(F f) {  // NOLINT(google-explicit-constructor): columns are written as lambdas
    if constexpr (std::is_convertible_v<F, Bounded>) {
      bounded_ = static_cast<Bounded>(f);
    } else if constexpr (std::is_convertible_v<F, Made>) {
      made_ = static_cast<Made>(f);
    } else {
      held_ = static_cast<Held>(f);
    }
  }

  // The whole cell; made in `scratch` unless the record holds it.
  std::string_view read(const Record& record, std::string& scratch) const {
    if (held_) return held_(record);
    scratch = made_ ? made_(record) : bounded_(record, std::numeric_limits<size_t>::max());
    return scratch;
  }
  // Whether the cell is a text the record holds (read in place).
  bool holds() const { return held_ != nullptr; }
  // Its first `most` bytes.
  std::string_view head(const Record& record, size_t most, std::string& scratch) const {
    if (held_) return cell_head(held_(record), most);
    scratch = made_ ? made_(record) : bounded_(record, most);
    return cell_head(scratch, most);
  }

 private:
  Held held_ = nullptr;
  Made made_ = nullptr;
  Bounded bounded_ = nullptr;
};

template <class Record>
struct RecordColumn {
  std::string title;
  ColumnWidth width;
  CellReader<Record> cell;
  ColumnFont font = ColumnFont::Inherited;
};

template <class Record>
class RecordTable {
 public:
  // The records of a list as TableRows: `List` is a span of records, or a list whose
  // operator[] gives a Record (a view into a list held compactly) and whose size() counts them.
  template <class List>
  class ListRows final : public TableRows {
   public:
    ListRows(const RecordTable& table, List records, uint64_t version)
        : table_(table), records_(std::move(records)), version_(version) {}
    size_t size() const override { return records_.size(); }
    std::string_view cell(size_t row, size_t column, std::string& scratch) const override {
      if (row >= records_.size() || column >= table_.readers_.size()) return {};
      return table_.readers_[column].read(records_[row], scratch);
    }
    std::string_view cell_head(size_t row, size_t column, size_t most, std::string& scratch) const override {
      if (row >= records_.size() || column >= table_.readers_.size()) return {};
      return table_.readers_[column].head(records_[row], most, scratch);
    }
    bool holds_texts(size_t column) const override {
      return column < table_.readers_.size() && table_.readers_[column].holds();
    }
    std::optional<RowsVersion> version() const override { return RowsVersion{&table_, version_}; }

   private:
    const RecordTable& table_;
    List records_;
    uint64_t version_;
  };
  using Rows = ListRows<std::span<const Record>>;

  RecordTable(std::string name, std::initializer_list<RecordColumn<Record>> columns,
              Suggestions suggest = Suggestions::Off) {
    config_.name = std::move(name);
    config_.suggest = suggest;
    for (const RecordColumn<Record>& c : columns) {
      config_.columns.push_back({c.title, c.width, c.font});
      readers_.push_back(c.cell);
    }
  }
  // Rows refer to their table: it stays where it is.
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  const TableConfig& config() const { return config_; }

  std::vector<std::string> cells(const Record& record) const {
    std::vector<std::string> out;
    out.reserve(readers_.size());
    std::string scratch;
    for (const CellReader<Record>& read : readers_) out.emplace_back(read.read(record, scratch));
    return out;
  }

  Rows rows(std::span<const Record> records, uint64_t version) const { return Rows(*this, records, version); }
  // A list held some other way, read by reference: it must outlive the rows.
  template <class List>
    requires(!std::is_convertible_v<const List&, std::span<const Record>>)
  ListRows<const List&> rows(const List& records, uint64_t version) const {
    return ListRows<const List&>(*this, records, version);
  }

 private:
  TableConfig config_;
  std::vector<CellReader<Record>> readers_;
};

}  // namespace ui_components::table
