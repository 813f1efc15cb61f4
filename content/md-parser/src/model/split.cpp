/*
 * Cuts table rows into trimmed cells or column alignments, and text into lines; both row functions
 * share one splitter, so the same row and separator give equally many entries in each.
 */
#include "base/text.h"
#include "base/utf8.h"
#include "md_parser/model.h"

namespace md_parser {
namespace {

// Calls piece(view) for each piece of row between separators, in order.
template <class Fn>
void for_each_piece(std::string_view row, char32_t separator, Fn&& piece) {
  std::string sep;
  base::utf8_append(sep, separator);
  size_t start = 0;
  for (;;) {
    const size_t at = row.find(sep, start);
    if (at == std::string_view::npos) {
      // The rest after the last separator counts even when empty: "a|b|" cut at '|' gives "a", "b"
      // and "", and an empty row gives one empty piece.
      piece(base::trim_white_space(row.substr(start)));
      return;
    }
    piece(base::trim_white_space(row.substr(start, at - start)));
    start = at + sep.size();
  }
}

}  // namespace

std::vector<std::string> split_table_row(std::string_view row, char32_t separator) {
  std::vector<std::string> cells;
  for_each_piece(row, separator, [&](std::string_view p) { cells.emplace_back(p); });
  return cells;
}

std::vector<ColumnAlign> parse_table_alignments(std::string_view row, char32_t separator) {
  std::vector<ColumnAlign> aligns;
  for_each_piece(row, separator, [&](std::string_view p) {
    // A lone ":" is both front and back, so it gives Center.
    const bool starts = !p.empty() && p.front() == ':';
    const bool ends = !p.empty() && p.back() == ':';
    if (starts && ends) aligns.push_back(ColumnAlign::Center);
    else if (starts) aligns.push_back(ColumnAlign::Left);
    else if (ends) aligns.push_back(ColumnAlign::Right);
    else aligns.push_back(ColumnAlign::None);
  });
  return aligns;
}

// The lines are views into `text`, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // A final line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, lf - start);
    // Only a "\r" right before a line feed is dropped; an unterminated last line keeps its own.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = lf + 1;
  }
  return lines;
}

}  // namespace md_parser
