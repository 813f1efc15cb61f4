// The table filter. apply_filter evaluates the parsed query tree itself, so "or", "not" and
// the negated operators keep their meaning; the flat BoundFilter functions below it are the
// conjunctive form for callers that hold a flattened filter.
#include "ui_components/table_filter.h"

#include <string.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "base/lower.h"
#include "base/text.h"
#include "filter_query/parse.h"
#include "table/cell_number.h"
#include "table/lower_text.h"
#include "table/lowered_cells.h"

namespace ui_components::table {
namespace {

using filter_query::FilterOp;

// An ordering op ("<", ">", "<=", ">=") over a three-way comparison's result.
template <class T>
bool in_order(std::string_view op, const T& a, const T& b) {
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  return a >= b;
}

// "<", ">", "<=", ">=": as numbers when both read as numbers (a NaN makes it false), else
// byte-wise with a proper prefix first.
bool ordered(std::string_view op, std::string_view cell, std::string_view value) {
  double a = 0, b = 0;
  if (read_cell_number(cell, a) && read_cell_number(value, b)) return in_order(op, a, b);
  return in_order(op, cell.compare(value), 0);
}

bool is_order_op(std::string_view op) { return op == "<" || op == ">" || op == "<=" || op == ">="; }

// The op table of the flat form: "=", "!=" or "!", the orderings, and containment for the rest.
bool holds(std::string_view op, std::string_view cell, std::string_view value) {
  if (op == "=") return cell == value;
  if (op == "!=" || op == "!") return cell != value;
  if (is_order_op(op)) return ordered(op, cell, value);
  return contains(cell, value);
}

// The query tree compiled into post-order steps over bound conditions and terms. A comparison
// on a field no column has, or one whose value is missing, is "ignored": it drops out of the
// "and" or "or" around it, so it neither keeps nor rejects rows (as the flat form drops it).
class Program {
 public:
  Program(const filter_query::FilterExpr& root, std::span<const TableColumn> columns) {
    // Two stacks give post-order (left, right, node) without recursion.
    std::vector<const filter_query::FilterExpr*> todo{&root}, order;
    while (!todo.empty()) {
      const auto* e = todo.back();
      todo.pop_back();
      order.push_back(e);
      if (const auto* a = std::get_if<filter_query::And>(&e->node)) {
        todo.push_back(a->left.get());
        todo.push_back(a->right.get());
      } else if (const auto* o = std::get_if<filter_query::Or>(&e->node)) {
        todo.push_back(o->left.get());
        todo.push_back(o->right.get());
      } else if (const auto* n = std::get_if<filter_query::Not>(&e->node)) {
        todo.push_back(n->operand.get());
      }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) add(**it, columns);
  }

  bool passes(LoweredCells& cells, size_t row) {
    values_.clear();
    for (const Step& s : steps_) {
      switch (s.kind) {
        case Kind::Ignored: values_.push_back(kIgnored); break;
        case Kind::Term: values_.push_back(any_contains(cells, row, terms_[s.index]) ? kTrue : kFalse); break;
        case Kind::Cond: values_.push_back(condition(conds_[s.index], cells, row) ? kTrue : kFalse); break;
        case Kind::Not: {
          const uint8_t a = values_.back();
          values_.back() = a == kIgnored ? kIgnored : (a == kTrue ? kFalse : kTrue);
          break;
        }
        case Kind::And:
        case Kind::Or: {
          const uint8_t b = values_.back();
          values_.pop_back();
          const uint8_t a = values_.back();
          uint8_t v;
          if (a == kIgnored) v = b;
          else if (b == kIgnored) v = a;
          else if (s.kind == Kind::And) v = (a == kTrue && b == kTrue) ? kTrue : kFalse;
          else v = (a == kTrue || b == kTrue) ? kTrue : kFalse;
          values_.back() = v;
          break;
        }
      }
    }
    return values_.back() != kFalse;  // a filter of nothing but ignored parts keeps every row
  }

 private:
  enum class Kind : uint8_t { Cond, Term, Ignored, And, Or, Not };
  struct Step { Kind kind; size_t index; };
  enum class Test : uint8_t { Flat, NotContains, AnyOf, NoneOf };
  struct Cond {
    Test test;
    std::string op;                   // for Flat: the op text
    size_t column;
    std::vector<std::string> values;  // lower-cased; one unless a list
    bool value_is_number = false;     // for an ordering: the value read as a number
    double value_number = 0;
  };
  static constexpr uint8_t kFalse = 0, kTrue = 1, kIgnored = 2;

  void add(const filter_query::FilterExpr& e, std::span<const TableColumn> columns) {
    if (const auto* c = std::get_if<filter_query::Compare>(&e.node)) {
      const std::string field = base::to_lower(c->field);
      const TableColumn* bound = nullptr;
      for (const auto& col : columns)
        if (base::ascii_equal_fold(col.title, field)) { bound = &col; break; }
      if (!bound) {
        steps_.push_back({Kind::Ignored, 0});
        return;
      }
      Cond cond{Test::Flat, std::string(filter_query::op_text(c->op)), static_cast<size_t>(bound - columns.data()), {}};
      if (c->op == FilterOp::NotLike) cond.test = Test::NotContains;
      if (c->op == FilterOp::In) cond.test = Test::AnyOf;
      if (c->op == FilterOp::NotIn) cond.test = Test::NoneOf;
      if (c->value.kind == filter_query::FilterValue::Kind::List) {
        for (const auto& item : c->value.list) cond.values.push_back(base::to_lower(filter_query::value_text(item)));
      } else {
        cond.values.push_back(base::to_lower(filter_query::value_text(c->value)));
      }
      if (is_order_op(cond.op)) cond.value_is_number = read_cell_number(cond.values.front(), cond.value_number);
      conds_.push_back(std::move(cond));
      steps_.push_back({Kind::Cond, conds_.size() - 1});
    } else if (const auto* t = std::get_if<filter_query::Term>(&e.node)) {
      terms_.push_back(base::to_lower(t->text));
      steps_.push_back({Kind::Term, terms_.size() - 1});
    } else if (std::holds_alternative<filter_query::FieldOp>(e.node)) {
      steps_.push_back({Kind::Ignored, 0});
    } else if (std::holds_alternative<filter_query::And>(e.node)) {
      steps_.push_back({Kind::And, 0});
    } else if (std::holds_alternative<filter_query::Or>(e.node)) {
      steps_.push_back({Kind::Or, 0});
    } else {
      steps_.push_back({Kind::Not, 0});
    }
  }

  static bool any_contains(LoweredCells& cells, size_t row, std::string_view needle) {
    const size_t n = cells.cell_count(row);
    for (size_t i = 0; i < n; ++i)
      if (contains(cells.cell(row, i), needle)) return true;
    return false;
  }

  // An ordering as ordered() decides it, with the cell's number from the cells (kept there
  // with the lower-cased texts) and the value's read once.
  static bool ordered_cell(const Cond& c, LoweredCells& cells, size_t row) {
    double a = 0;
    if (c.value_is_number && cells.number(row, c.column, a)) return in_order(c.op, a, c.value_number);
    return in_order(c.op, cells.cell(row, c.column).compare(c.values.front()), 0);
  }

  static bool condition(const Cond& c, LoweredCells& cells, size_t row) {
    if (c.test == Test::Flat && is_order_op(c.op)) return ordered_cell(c, cells, row);
    const std::string_view cell = cells.cell(row, c.column);
    switch (c.test) {
      case Test::Flat: return holds(c.op, cell, c.values.front());
      case Test::NotContains: return !contains(cell, c.values.front());
      case Test::AnyOf:
      case Test::NoneOf: {
        bool any = false;
        for (const auto& v : c.values) any = any || contains(cell, v);
        return c.test == Test::AnyOf ? any : !any;
      }
    }
    return false;
  }

  std::vector<Step> steps_;
  std::vector<Cond> conds_;
  std::vector<std::string> terms_;
  std::vector<uint8_t> values_;
};

}  // namespace

bool LoweredCells::number(size_t row, size_t column, double& out) { return read_cell_number(cell(row, column), out); }

// The search looks for the needle's first byte with memchr and compares the rest there, which
// is fastest where that byte is rare. A text and needle that make it compare at every other
// place ("aaa...a" searched for "aa...ab") would cost the text's length times the needle's, so
// once the places compared have cost as much as the text is long, the rest is searched with
// memmem, which is linear whatever the two hold.
bool contains(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  const size_t m = needle.size();
  const char* at = text.data();
  const char* const last = text.data() + (text.size() - m);  // the last place the needle fits
  size_t budget = text.size();
  while (at <= last) {
    at = static_cast<const char*>(::memchr(at, needle[0], static_cast<size_t>(last - at) + 1));
    if (at == nullptr) return false;
    if (::memcmp(at + 1, needle.data() + 1, m - 1) == 0) return true;
    ++at;
    if (budget < m) {
      const size_t rest = text.size() - static_cast<size_t>(at - text.data());
      return ::memmem(at, rest, needle.data(), m) != nullptr;
    }
    budget -= m;
  }
  return false;
}

void lowercase_strings(std::vector<std::string>& strings) {
  for (auto& s : strings) s = base::to_lower(s);
}

void lowercase_strings_into(const std::vector<std::string>& strings, std::vector<std::string>& into) {
  for (const auto& s : strings) into.push_back(base::to_lower(s));
}

std::vector<ColumnCondition> resolve_filter_columns(std::vector<filter_query::FilterCondition> conditions,
                                                    std::span<const TableColumn> columns) {
  std::vector<ColumnCondition> out;
  for (auto& c : conditions) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (base::ascii_equal_fold(columns[i].title, c.field)) {
        out.push_back({std::move(c.op), i, base::to_lower(c.value)});
        break;
      }
    }
  }
  return out;
}

namespace {

// Held rows as the filter reads them: the cells of the row under test lowered on first use,
// into buffers that keep their capacity from row to row.
class HeldRows final : public LoweredCells {
 public:
  explicit HeldRows(std::span<const Row> rows) : rows_(rows) {}
  size_t row_count() const override { return rows_.size(); }
  size_t cell_count(size_t row) override { return rows_[row].size(); }
  std::string_view cell(size_t row, size_t column) override {
    if (column >= rows_[row].size()) return {};
    if (row != row_) {
      row_ = row;
      ready_.assign(rows_[row].size(), 0);
      if (buffers_.size() < ready_.size()) buffers_.resize(ready_.size());
      views_.resize(ready_.size());
    }
    if (!ready_[column]) {
      const std::string& text = rows_[row][column];
      if (is_own_lower(text)) {
        views_[column] = text;
      } else {
        buffers_[column].clear();
        append_lowered(buffers_[column], text);
        views_[column] = buffers_[column];
      }
      ready_[column] = 1;
    }
    return views_[column];
  }

 private:
  std::span<const Row> rows_;
  size_t row_ = SIZE_MAX;
  std::vector<std::string> buffers_;
  std::vector<std::string_view> views_;
  std::vector<uint8_t> ready_;
};

}  // namespace

bool row_matches(const BoundFilter& filter, const Row& row) {
  HeldRows cells(std::span<const Row>(&row, 1));
  for (const auto& c : filter.conditions) {
    if (!holds(c.op, cells.cell(0, c.column), c.value)) return false;
  }
  for (const auto& term : filter.terms) {
    bool found = false;
    for (size_t i = 0; i < row.size() && !found; ++i) found = contains(cells.cell(0, i), term);
    if (!found) return false;
  }
  return true;
}

RowPredicate text_predicate(std::string lowered) {
  return [text = std::move(lowered)](const Row& row) {
    HeldRows cells(std::span<const Row>(&row, 1));
    for (size_t i = 0; i < row.size(); ++i)
      if (contains(cells.cell(0, i), text)) return true;
    return false;
  };
}

RowPredicate query_predicate(BoundFilter filter) {
  return [f = std::move(filter)](const Row& row) { return row_matches(f, row); };
}

std::vector<size_t> matching_rows(const RowPredicate& predicate, std::span<const Row> rows) {
  std::vector<size_t> out;
  for (size_t i = 0; i < rows.size(); ++i)
    if (predicate(rows[i])) out.push_back(i);
  return out;
}

void filter_lowered(std::string_view filter, std::span<const TableColumn> columns, LoweredCells& cells,
                    std::vector<uint32_t>& out) {
  const size_t n = cells.row_count();
  const std::string_view trimmed = base::trim_white_space(filter);
  if (trimmed.empty()) {
    out.resize(out.size() + n);
    std::iota(out.end() - static_cast<std::ptrdiff_t>(n), out.end(), uint32_t{0});
    return;
  }
  auto tree = filter_query::parse_text(trimmed);
  if (!tree) {
    // Text that does not parse is looked for whole; the filter never shows an error.
    const std::string needle = base::to_lower(trimmed);
    for (size_t i = 0; i < n; ++i) {
      const size_t count = cells.cell_count(i);
      for (size_t k = 0; k < count; ++k) {
        if (contains(cells.cell(i, k), needle)) {
          out.push_back(static_cast<uint32_t>(i));
          break;
        }
      }
    }
    return;
  }
  Program program(*tree, columns);
  for (size_t i = 0; i < n; ++i)
    if (program.passes(cells, i)) out.push_back(static_cast<uint32_t>(i));
}

std::vector<size_t> apply_filter(std::string_view filter, std::span<const TableColumn> columns, std::span<const Row> rows) {
  HeldRows cells(rows);
  std::vector<uint32_t> kept;
  filter_lowered(filter, columns, cells, kept);
  return std::vector<size_t>(kept.begin(), kept.end());
}

}  // namespace ui_components::table
