// Sequence statements: "actors:" lines, loop/alt/group frames with at most one else part,
// notes over one or two actors, and messages "A -> B: label" / "A --> B: label".
#include <string>

#include "base/text.h"
#include "parse/readers.h"
#include "parse/statement.h"

namespace libdiag::parse {

namespace {

// The label between the keyword and the final '{' of a frame or else line, or the error when
// the line does not end in '{'.
Parsed<std::string> brace_label(std::string_view s, std::string_view keyword, size_t line_start) {
  // s must begin with keyword. As no keyword contains '{', a line that passes this test is at
  // least one byte longer than the keyword, so the length below cannot underflow.
  if (!s.ends_with('{')) return make_error("{", s, line_start);
  // For "loop retry {" this takes 12 - 1 - 4 = 7 bytes from offset 4, " retry ", which label_text
  // trims to "retry".
  return label_text(s.substr(keyword.size(), s.size() - 1 - keyword.size()));
}

// Reads the header, the body up to its "}", and an else part if one follows. The bodies go through
// parse_seq_body, which calls back here for nested frames. An else part is accepted after a frame
// of any kind.
Parsed<SeqStatement> read_frame(ParseInput& in, const Line& line, std::string_view s, std::string_view keyword,
                                FrameKind kind, std::optional<std::vector<std::string>>& actors, size_t depth) {
  auto label = brace_label(s, keyword, line.start);
  if (!label) return label.error();
  // Checked before the header is consumed and before recursing, which bounds the stack depth.
  if (depth >= kMaxNesting) return nesting_error("frames", s, line.start);
  in.consume(line);
  auto body = parse_seq_body(in, true, false, actors, depth + 1);
  if (!body) return body.error();
  SeqStatement::Frame frame{kind, std::move(*label), std::move(*body), std::nullopt};

  // The "else" must start a line of its own, because a body closes only at a statement that is
  // exactly "}". Blank and comment lines may stand between the two.
  auto blank = in.skip_blank_lines();
  if (!blank) return blank.error();
  if (!in.at_end()) {
    auto next = in.next_line();
    if (!next) return next.error();
    const std::string_view s2 = statement_text(next->text);
    // Any other line is left unread for the enclosing body. A second "else" is also left there and
    // fails as a message.
    if (starts_with_keyword(s2, "else")) {
      auto else_label = brace_label(s2, "else", next->start);
      if (!else_label) return else_label.error();
      in.consume(*next);
      // The else body sits beside the first body, not inside it, so it gets the same depth.
      auto else_body = parse_seq_body(in, true, false, actors, depth + 1);
      if (!else_body) return else_body.error();
      frame.else_branch = ElseBranch{std::move(*else_label), std::move(*else_body)};
    }
  }
  return SeqStatement{std::move(frame)};
}

// "note A, B: busy" gives the actors A and B and the text "busy". The names are not checked
// against the declared actors.
Parsed<SeqStatement> read_note(std::string_view s, size_t line_start) {
  const auto colon = first_colon(s);
  if (!colon) return make_error("note text", s, line_start);
  const std::string_view head = base::trim_white_space(s.substr(0, *colon));
  // Skips the four bytes of "note", which the caller has already matched. For "note: x" nothing
  // remains, so the list is empty and the note is refused.
  const std::string_view names = base::trim_white_space(head.substr(4));
  std::vector<std::string> list = name_list(names);
  if (list.empty() || list.size() > 2) return make_error("one or two actors", names, line_start);
  return SeqStatement{SeqStatement::Note{std::move(list), label_text(s.substr(*colon + 1))}};
}

// The colon is required but the label may be empty: "A -> B:" is a message with no text, while "A
// -> B" is an error.
Parsed<SeqStatement> read_message(std::string_view s, size_t line_start) {
  const auto colon = first_colon(s);
  if (!colon) return make_error("message label", s, line_start);
  const std::string_view d = base::trim_white_space(s.substr(0, *colon));
  parser::Cursor cur = piece_cursor(s, line_start, d);
  const auto from = identifier(cur);
  if (!from) return make_error("actor name", s, line_start);
  cur.skip_spaces();
  bool dashed = false;
  if (cur.eat("-->")) dashed = true;
  else if (!cur.eat("->")) return make_error("-> or -->", cur.rest(), cur.offset());
  cur.skip_spaces();
  const auto to = identifier(cur);
  if (!to) return make_error("actor name", cur.rest(), cur.offset());
  cur.skip_spaces();
  if (!cur.at_end()) return make_error("end of message", cur.rest(), cur.offset());
  return SeqStatement{SeqStatement::Message{std::string(*from), std::string(*to), label_text(s.substr(*colon + 1)), dashed}};
}

}  // namespace

// d.actors is passed by reference and filled while the body is read; it stays empty when no
// "actors:" line occurs.
Parsed<SeqDiagram> parse_seq(ParseInput& in) {
  SeqDiagram d;
  auto body = parse_seq_body(in, false, true, d.actors);
  if (!body) return body.error();
  d.statements = std::move(*body);
  return d;
}

// Reads statements until the end of the text at the top level, or until the closing "}" in a
// frame. Reaching the wrong one of the two is an error.
Parsed<std::vector<SeqStatement>> parse_seq_body(ParseInput& in, bool inside_frame, bool top_level,
                                                 std::optional<std::vector<std::string>>& actors, size_t depth) {
  std::vector<SeqStatement> out;
  for (;;) {
    auto blank = in.skip_blank_lines();
    if (!blank) return blank.error();
    if (in.at_end()) {
      if (inside_frame) return make_error("}", "end of input", in.pos());
      return out;
    }
    auto line = in.next_line();
    if (!line) return line.error();
    const std::string_view s = statement_text(line->text);
    if (s == "}") {
      if (!inside_frame) return make_error("sequence statement", "}", line->start);
      in.consume(*line);
      return out;
    }
    // Recognised outside frames only. A later "actors:" line replaces the earlier list and does
    // not extend it.
    if (top_level && s.starts_with("actors:")) {
      actors = name_list(s.substr(7));
      in.consume(*line);
      continue;
    }
    const struct {
      std::string_view word;
      FrameKind kind;
    } frames[] = {{"loop", FrameKind::Loop}, {"alt", FrameKind::Alt}, {"group", FrameKind::Group}};
    const FrameKind* frame_kind = nullptr;
    std::string_view keyword;
    for (const auto& f : frames) {
      // The keyword must end at a delimiter, so "looper -> B: hi" is still a message. An actor
      // named exactly "loop" cannot start one, since its line is taken for a frame header.
      if (starts_with_keyword(s, f.word)) {
        frame_kind = &f.kind;
        keyword = f.word;
        break;
      }
    }
    if (frame_kind) {
      // read_frame consumes its own lines, hence the continue below without a consume; notes and
      // messages take one line, consumed here once they have parsed.
      auto frame = read_frame(in, *line, s, keyword, *frame_kind, actors, depth);
      if (!frame) return frame.error();
      out.push_back(std::move(*frame));
      continue;
    }
    auto statement = starts_with_keyword(s, "note") ? read_note(s, line->start) : read_message(s, line->start);
    if (!statement) return statement.error();
    in.consume(*line);
    out.push_back(std::move(*statement));
  }
}

}  // namespace libdiag::parse
