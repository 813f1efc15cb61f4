#pragma once
// The data table's filter: which rows the text in the filter box keeps.
//
//   apply_filter(text, columns, rows)   the indices of the rows to show, ascending. The text is
//                                       parsed with the filter query language; comparisons bind
//                                       to columns by title (ASCII case folding), words must occur
//                                       in some cell, "or", "not"/"!", NOT LIKE and NOT IN mean
//                                       what they say. Text that does not parse is searched for
//                                       whole in the cells. Letter case is ignored throughout.
//   resolve_filter_columns, lowercase_strings(_into), matching_rows, row_matches, contains,
//   text_predicate, query_predicate      the conjunctive building blocks: a BoundFilter holds a
//                                       flat list of conditions and terms that must all hold
//
// Cells are lower-cased as the filter reaches them (a text that is its own lower case is read
// in place) and searched with contains, linear in the cell whatever it and the word hold. No
// input makes the filter fail, and it keeps no state between calls.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filter_query/expr.h"
#include "ui_components/table.h"

namespace ui_components::table {

struct ColumnCondition {
  std::string op;     // the operator text ("=", "!=", ">", "like", ...)
  size_t column = 0;  // the bound column
  std::string value;  // lower-cased
  bool operator==(const ColumnCondition&) const = default;
};

struct BoundFilter {
  std::vector<ColumnCondition> conditions;
  std::vector<std::string> terms;  // lower-cased
};

using RowPredicate = std::function<bool(const Row&)>;

std::vector<size_t> apply_filter(std::string_view filter, std::span<const TableColumn> columns, std::span<const Row> rows);

std::vector<ColumnCondition> resolve_filter_columns(std::vector<filter_query::FilterCondition> conditions,
                                                    std::span<const TableColumn> columns);
void lowercase_strings(std::vector<std::string>& strings);
void lowercase_strings_into(const std::vector<std::string>& strings, std::vector<std::string>& into);
std::vector<size_t> matching_rows(const RowPredicate& predicate, std::span<const Row> rows);
bool row_matches(const BoundFilter& filter, const Row& cells);
bool contains(std::string_view text, std::string_view needle);

// A row passes when one of its cells, lower-cased, contains the (already lower-cased) text.
RowPredicate text_predicate(std::string lowered);
// A row passes when row_matches holds.
RowPredicate query_predicate(BoundFilter filter);

}  // namespace ui_components::table
