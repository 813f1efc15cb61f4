/*
 * Draws entity tables as text boxes from left to right on one canvas and joins related fields with
 * lines. Every table is measured first, because the canvas needs its full size before drawing
 * starts; then come the boxes, and the relations over them. Both drawing steps share the measured
 * boxes, and each box starts at row 0, so a field's row in its box is also its canvas row.
 */
#include "render/erd/erd.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/try.h"
#include "canvas/canvas.h"
#include "saturate.h"

namespace libdiag::render::erd {

namespace {

using canvas::char_count;
using sat::add;

const char* mark_text(FieldMark m) {
  switch (m) {
    case FieldMark::PrimaryKey: return "PK";
    case FieldMark::ForeignKey: return "FK";
    case FieldMark::Unique: return "UK";
    case FieldMark::NotNull: return "NN";
  }
  return "";
}

struct TableBox {
  const ErdTable* table = nullptr;
  uint64_t x = 0;
  uint64_t name_w = 0;  // w
  uint64_t type_w = 0;  // t
  // Three border columns plus a blank on both sides of each cell make the 7: name_w 4 and type_w 6
  // give 17.
  uint64_t width() const { return name_w + type_w + 7; }
  uint64_t height() const { return table->fields.size() + 2; }
  std::unordered_map<std::string, uint64_t> field_rows;  // 1-based; a repeated name: last wins
};

TableBox measure(const ErdTable& t) {
  TableBox b;
  b.table = &t;
  uint64_t names = t.fields.empty() ? 2 : 0, types = 4;
  for (size_t i = 0; i < t.fields.size(); ++i) {
    names = std::max(names, char_count(t.fields[i].name));
    types = std::max(types, descriptor_width(t.fields[i]));
    b.field_rows[t.fields[i].name] = i + 1;
  }
  // Only 12 characters of the table name can widen the column; draw_table cuts a title that still
  // does not fit.
  b.name_w = std::max(std::min<uint64_t>(char_count(t.name), 12), names);
  b.type_w = types;
  return b;
}

// " text" padded with spaces to width + 2 characters.
std::string cell_text(const std::string& text, uint64_t width) {
  // For "id" and width 4 this is " id" plus 3 spaces, 6 characters in all.
  std::string s = " " + text;
  s.append(sat::sub(width + 1, char_count(text)), ' ');
  return s;
}

void draw_table(canvas::Canvas& c, const TableBox& b) {
  const uint64_t x = b.x, w = b.name_w, t = b.type_w, right = x + b.width() - 1;
  c.set(x, 0, U'┌');
  c.hline(x + 1, 0, b.width() - 2, U'─');
  c.set(right, 0, U'┐');
  // The title overwrites the top rule and is cut to the inner width, so the right corner survives.
  c.put_text(x + 1, 0, canvas::take_chars("─ " + b.table->name + " ", b.width() - 2));
  uint64_t row = 1;
  for (const ErdField& f : b.table->fields) {
    c.set(x, row, U'│');
    c.put_text(x + 1, row, cell_text(f.name, w));
    c.set(x + w + 3, row, U'│');
    c.put_text(x + w + 4, row, cell_text(field_descriptor(f), t));
    c.set(right, row, U'│');
    ++row;
  }
  c.set(x, row, U'└');
  c.hline(x + 1, row, w + 2, U'─');
  c.set(x + w + 3, row, U'┴');
  c.hline(x + w + 4, row, t + 2, U'─');
  c.set(right, row, U'┘');
}

void draw_relation(canvas::Canvas& c, const TableBox& s, uint64_t rs, const TableBox& t, uint64_t rt, Cardinality kind) {
  // The line always runs left to right, from the left box's right side to just before the
  // right box; the mark sits at its right-hand end.
  uint64_t a, e, h, l;
  if (t.x < s.x) {
    a = t.x + t.width();
    h = rt;
    e = sat::sub(s.x, 1);
    l = rs;
  } else {
    a = s.x + s.width();
    h = rs;
    e = sat::sub(t.x, 1);
    l = rt;
  }
  // A relation from a table to itself ends here, since its start lies right of its end.
  if (a >= e) return;
  if (h == l) {
    c.hline(a, h, e - a, U'─');
  } else {
    // With a = 17 and e = 22 the bend is at 19: columns 17 and 18 run on row h, 20 and 21 on row
    // l, and the mark takes 22.
    const uint64_t m = (a + e) / 2;
    c.hline(a, h, m - a, U'─');
    if (h < l) {
      c.set(m, h, U'┐');
      c.vline(m, h + 1, l - h - 1, U'│');
      c.set(m, l, U'└');
    } else {
      c.set(m, h, U'┘');
      c.vline(m, l + 1, h - l - 1, U'│');
      c.set(m, l, U'┌');
    }
    if (e > m + 1) c.hline(m + 1, l, e - m - 1, U'─');
  }
  c.set(e, l, kind == Cardinality::OneToOne ? U'─' : kind == Cardinality::OneToMany ? U'>' : U'x');
}

}  // namespace

std::string field_descriptor(const ErdField& f) {
  std::string s = f.type_name;
  for (FieldMark m : f.marks) s.append(" ").append(mark_text(m));
  return s;
}

uint64_t descriptor_width(const ErdField& f) { return char_count(field_descriptor(f)); }

base::Result<std::string> render_text(const ErdDiagram& d) {
  if (d.tables.empty()) return std::string();
  std::vector<TableBox> boxes;
  boxes.reserve(d.tables.size());
  uint64_t x = 0, tallest = 0;
  for (const ErdTable& t : d.tables) {
    TableBox b = measure(t);
    b.x = x;
    // Six blank columns separate neighbouring boxes and leave room for the bend; the canvas width
    // below omits the gap after the last box.
    x = add(add(x, b.width()), 6);
    tallest = std::max(tallest, b.height());
    boxes.push_back(std::move(b));
  }
  canvas::Canvas c = BASE_TRY(canvas::Canvas::create(add(boxes.back().x, boxes.back().width()), add(tallest, 2)));
  // Within the canvas cap every coordinate below is small: no overflow.
  std::unordered_map<std::string, const TableBox*> by_name;  // a repeated table name: last wins
  for (const TableBox& b : boxes) {
    draw_table(c, b);
    // The pointers stay valid because boxes no longer grows after the measuring loop.
    by_name[b.table->name] = &b;
  }
  for (const ErdRelation& r : d.relations) {
    const auto s = by_name.find(r.from_table), t = by_name.find(r.to_table);
    // A relation naming an unknown table or field is skipped, and the others are still drawn.
    if (s == by_name.end() || t == by_name.end()) continue;
    const auto rs = s->second->field_rows.find(r.from_field), rt = t->second->field_rows.find(r.to_field);
    if (rs == s->second->field_rows.end() || rt == t->second->field_rows.end()) continue;
    draw_relation(c, *s->second, rs->second, *t->second, rt->second, r.kind);
  }
  return c.to_text();
}

}  // namespace libdiag::render::erd
