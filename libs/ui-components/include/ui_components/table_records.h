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
//   config()                 the TableConfig: titles and widths in column order, name, options
//   cells(record)            every cell of one record, in column order
//   rows(records, version)   the records as TableRows; `version` must change whenever the
//                            records may have (the table keeps their order and texts while it
//                            holds)

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui_components/table.h"

namespace ui_components::table {

template <class Record>
struct RecordColumn {
  std::string title;
  ColumnWidth width;
  std::string (*cell)(const Record&) = nullptr;
  ColumnFont font = ColumnFont::Inherited;
};

template <class Record>
class RecordTable {
 public:
  class Rows final : public TableRows {
   public:
    Rows(const RecordTable& table, std::span<const Record> records, uint64_t version)
        : table_(table), records_(records), version_(version) {}
    size_t size() const override { return records_.size(); }
    std::string_view cell(size_t row, size_t column, std::string& scratch) const override {
      if (row >= records_.size() || column >= table_.readers_.size()) return {};
      scratch = table_.readers_[column](records_[row]);
      return scratch;
    }
    std::optional<RowsVersion> version() const override { return RowsVersion{&table_, version_}; }

   private:
    const RecordTable& table_;
    std::span<const Record> records_;
    uint64_t version_;
  };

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
    for (const auto& read : readers_) out.push_back(read(record));
    return out;
  }

  Rows rows(std::span<const Record> records, uint64_t version) const { return Rows(*this, records, version); }

 private:
  TableConfig config_;
  std::vector<std::string (*)(const Record&)> readers_;
};

}  // namespace ui_components::table
