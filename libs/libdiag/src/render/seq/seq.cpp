/*
 * Draws a sequence diagram as text in two passes over the same statement tree: first measure, then
 * draw. render_text gives the actors their indexes, takes the slot width from label_spacing and
 * the canvas height from statement_rows, and creates the canvas; the header and lifelines go down
 * first and draw_statements writes over them. Frames hold statement lists, so collecting,
 * measuring and drawing all recurse into the body and the else body. A new statement kind needs a
 * branch in every one of these walks.
 */
#include "render/seq/seq.h"

#include <algorithm>

#include "base/try.h"
#include "saturate.h"

namespace libdiag::render::seq {

namespace {

using canvas::char_count;
using sat::add;
using sat::sub;

const char* frame_name(FrameKind k) {
  switch (k) {
    case FrameKind::Loop: return "loop";
    case FrameKind::Alt: return "alt";
    case FrameKind::Group: return "group";
  }
  return "group";
}

// Actors in order of first use: a message's from then to, a note's names, a frame's body then
// its else body.
void collect_actors(const std::vector<SeqStatement>& list, std::vector<std::string>& out, ActorIndex& seen) {
  auto add_name = [&](const std::string& n) {
    // out.size() is the place the name is about to take, so the index and the vector stay in step;
    // emplace leaves a known name alone.
    if (seen.emplace(n, out.size()).second) out.push_back(n);
  };
  for (const SeqStatement& st : list) {
    if (const auto* m = std::get_if<SeqStatement::Message>(&st.value)) {
      add_name(m->from);
      add_name(m->to);
    } else if (const auto* n = std::get_if<SeqStatement::Note>(&st.value)) {
      for (const auto& a : n->actors) add_name(a);
    } else {
      const auto& f = std::get<SeqStatement::Frame>(st.value);
      collect_actors(f.body, out, seen);
      if (f.else_branch) collect_actors(f.else_branch->body, out, seen);
    }
  }
}

uint64_t rows_of(const std::vector<SeqStatement>& list) {
  uint64_t n = 0;
  for (const SeqStatement& st : list) n = add(n, statement_rows(st));
  return n;
}

// A name outside a given actor list is measured as actor 0; draw_message and draw_note look names
// up themselves and skip the missing ones.
size_t index_or_zero(const ActorIndex& index, const std::string& name) {
  const auto it = index.find(name);
  return it == index.end() ? 0 : it->second;
}

void draw_message(const SeqStatement::Message& m, const ActorIndex& index, const std::vector<uint64_t>& lifelines,
                  canvas::Canvas& c, uint64_t r) {
  const auto from = index.find(m.from), to = index.find(m.to);
  // Nothing is drawn for an unlisted actor, but draw_statements still moves down by the message's
  // rows.
  if (from == index.end() || to == index.end()) return;
  const uint64_t xf = lifelines[from->second], xt = lifelines[to->second];
  const char32_t line = m.dashed ? U'-' : U'─';
  if (xf != xt) {
    const uint64_t lo = std::min(xf, xt), hi = std::max(xf, xt);
    // The run stops short of both lifelines; the label then overwrites part of it, and the
    // arrowhead replaces the target's lifeline cell.
    if (hi > lo + 1) c.hline(lo + 1, r, hi - lo - 1, line);
    if (xf < xt) {
      c.put_text(xf + 2, r, canvas::take_chars(m.label, sub(xt, xf + 2)));
      c.set(xt, r, U'>');
    } else {
      c.put_text(xt + 2, r, canvas::take_chars(m.label, sub(xf, xt + 2)));
      c.set(xt, r, U'<');
    }
    return;
  }
  // Equal columns mean a message to itself: a loop three rows high, with the fourth counted row
  // left as space below it.
  c.hline(xf, r, 4, line);
  c.set(xf + 4, r, U'┐');
  c.set(xf + 4, r + 1, U'│');
  c.put_text(xf + 6, r + 1, m.label);
  c.set(xf, r + 2, U'<');
  c.hline(xf + 1, r + 2, 3, line);
  c.set(xf + 4, r + 2, U'┘');
}

void draw_note(const SeqStatement::Note& n, const ActorIndex& index, const std::vector<uint64_t>& lifelines,
               canvas::Canvas& c, uint64_t r) {
  bool any = false;
  size_t lo = 0, hi = 0;
  for (const auto& a : n.actors) {
    const auto it = index.find(a);
    if (it == index.end()) continue;
    lo = any ? std::min(lo, it->second) : it->second;
    hi = any ? std::max(hi, it->second) : it->second;
    any = true;
  }
  if (!any) return;
  // Two cells a side hold border and padding. With lifelines at 8 and 22, "hello" gives width 9
  // and starts at 15 - 4 = 11.
  const uint64_t width = std::max<uint64_t>(add(char_count(n.text), 4), 6);
  const uint64_t x = sub((lifelines[lo] + lifelines[hi]) / 2, width / 2);
  c.draw_box(x, r, width, 3);
  c.put_text(x + 2, r + 1, n.text);
}

}  // namespace

uint64_t statement_rows(const SeqStatement& st) {
  if (const auto* m = std::get_if<SeqStatement::Message>(&st.value)) return m->from == m->to ? 4 : 2;
  if (std::holds_alternative<SeqStatement::Note>(st.value)) return 4;
  const auto& f = std::get<SeqStatement::Frame>(st.value);
  // A frame around one plain message is 4 + 2 = 6 rows: top border, a spare row, two for the
  // message, bottom border and a blank row after it.
  uint64_t n = add(4, rows_of(f.body));
  if (f.else_branch) n = add(n, add(2, rows_of(f.else_branch->body)));
  return n;
}

uint64_t label_spacing(const std::vector<SeqStatement>& list, const ActorIndex& index) {
  uint64_t need = 0;
  for (const SeqStatement& st : list) {
    if (const auto* m = std::get_if<SeqStatement::Message>(&st.value)) {
      const size_t i = index_or_zero(index, m->from), j = index_or_zero(index, m->to);
      // A message to itself has distance 0; raising it to 1 keeps the division below valid.
      const uint64_t d = std::max<uint64_t>(std::max(i, j) - std::min(i, j), 1);
      const uint64_t chars = add(char_count(m->label), 3);
      // Rounds up without a sum that could overflow: 20 characters across two slots need 23 / 2 =
      // 11, plus 1 for the remainder, so 12.
      need = std::max(need, chars / d + (chars % d != 0));
    } else if (const auto* f = std::get_if<SeqStatement::Frame>(&st.value)) {
      need = std::max(need, label_spacing(f->body, index));
      if (f->else_branch) need = std::max(need, label_spacing(f->else_branch->body, index));
    }
  }
  return need;
}

uint64_t draw_statements(const std::vector<SeqStatement>& list, const ActorIndex& index,
                         const std::vector<uint64_t>& lifelines, canvas::Canvas& c, uint64_t row, uint64_t left,
                         uint64_t frame_width) {
  uint64_t r = row;
  for (const SeqStatement& st : list) {
    if (const auto* m = std::get_if<SeqStatement::Message>(&st.value)) {
      draw_message(*m, index, lifelines, c, r);
      r = add(r, statement_rows(st));
    } else if (const auto* n = std::get_if<SeqStatement::Note>(&st.value)) {
      draw_note(*n, index, lifelines, c, r);
      r = add(r, statement_rows(st));
    } else {
      const auto& f = std::get<SeqStatement::Frame>(st.value);
      const uint64_t h = std::max<uint64_t>(sub(statement_rows(st), 1), 4);
      // The box comes before its label and body, which are written over it.
      c.draw_dashed_box(left, r, std::max<uint64_t>(frame_width, 6), h);
      c.put_text(add(left, 2), r, std::string(frame_name(f.kind)) + ": " + f.label);
      // Nested frames are inset two columns a side; the width saturates instead of wrapping.
      const uint64_t e = draw_statements(f.body, index, lifelines, c, add(r, 2), add(left, 2), sub(frame_width, 4));
      if (f.else_branch) {
        // Below 3 there is no room between the borders, and below 2 the unsigned subtraction would
        // wrap to a huge run.
        if (frame_width >= 3) c.hline(add(left, 1), e, frame_width - 2, U'-');
        c.put_text(add(left, 2), e, "else: " + f.else_branch->label);
        // The returned row is not needed, as the next statement's row comes from h.
        draw_statements(f.else_branch->body, index, lifelines, c, add(e, 1), add(left, 2), sub(frame_width, 4));
      }
      r = add(r, add(h, 1));
    }
  }
  return r;
}

base::Result<std::string> render_text(const SeqDiagram& d) {
  std::vector<std::string> actors;
  ActorIndex index;
  if (d.actors) {
    actors = *d.actors;
    for (size_t k = 0; k < actors.size(); ++k) index[actors[k]] = k;  // a repeated name: last wins
  } else {
    collect_actors(d.statements, actors, index);
  }
  // Reached with an empty actor list, or when no statement names an actor, such as a frame with an
  // empty body.
  if (actors.empty()) return std::string();

  uint64_t widest = 0;
  for (const auto& a : actors) widest = std::max(widest, char_count(a));
  // Three short names with short labels get slots of 14, so 44 columns and lifelines at 8, 22 and
  // 36.
  const uint64_t m = std::max({label_spacing(d.statements, index), add(widest, 6), uint64_t{14}});
  const uint64_t cols = add(sat::mul(m, actors.size()), 2);
  // Statements start at row 2, under the header and one row of lifeline; the other four rows let
  // the lifelines run on below.
  const uint64_t rows = add(rows_of(d.statements), 6);
  canvas::Canvas c = BASE_TRY(canvas::Canvas::create(cols, rows));

  // Every coordinate below is inside a canvas of at most kMaxCells cells: no overflow.
  std::vector<uint64_t> lifelines(actors.size());
  for (size_t k = 0; k < actors.size(); ++k) lifelines[k] = k * m + m / 2 + 1;
  for (size_t k = 0; k < actors.size(); ++k) {
    // One column less than the slot, which leaves a blank between neighbouring headers.
    c.hline(1 + k * m, 0, m - 1, U'─');
    c.put_text(sub(lifelines[k], char_count(actors[k]) / 2), 0, actors[k]);
  }
  for (uint64_t x : lifelines) c.vline(x, 1, rows - 1, U'│');
  draw_statements(d.statements, index, lifelines, c, 2, 1, cols - 2);
  return c.to_text();
}

}  // namespace libdiag::render::seq
