// The indentation tree. Open nodes wait on a stack with their indentation; a line closes every
// open node at its level or deeper and becomes a child of the nearest shallower one. The unit
// of indentation is fixed by the first indented step: an even step fixes 2, an odd one itself.
#include <string>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"
#include "parse/readers.h"
#include "parse/statement.h"

namespace libdiag::parse {

namespace {

struct Open {
  TreeNode node;
  size_t indent;
};

bool is_slug_char(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A name from a label: ASCII letters, digits, '_' and '-' kept, each white space a '-' (never
// two in a row), the rest dropped; '-' trimmed from both ends; "node" when nothing is left.
std::string slug(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    const base::Utf8Step st = base::utf8_next(text, pos);
    pos += st.length;
    if (st.valid && is_slug_char(st.scalar)) out.push_back(static_cast<char>(st.scalar));
    else if (st.valid && base::is_white_space(st.scalar) && !out.ends_with('-')) out.push_back('-');
  }
  const size_t first = out.find_first_not_of('-');
  if (first == std::string::npos) return "node";
  return out.substr(first, out.find_last_not_of('-') - first + 1);
}

TreeNode make_node(std::string_view text) {
  TreeNode n;
  if (const auto colon = first_colon(text)) {
    n.name = std::string(base::trim_white_space(text.substr(0, *colon)));
    n.label = label_text(text.substr(*colon + 1));
  } else if (text.find(' ') != std::string_view::npos) {
    n.label = std::string(text);
    n.name = slug(text);
  } else {
    n.name = std::string(text);
  }
  return n;
}

void close_top(std::vector<Open>& stack, std::vector<TreeNode>& roots) {
  TreeNode done = std::move(stack.back().node);
  stack.pop_back();
  if (stack.empty()) roots.push_back(std::move(done));
  else stack.back().node.children.push_back(std::move(done));
}

}  // namespace

Parsed<TreeDiagram> parse_tree(ParseInput& in) {
  TreeDiagram tree;
  std::vector<Open> stack;
  std::optional<size_t> unit;
  for (;;) {
    auto blank = in.skip_blank_lines();
    if (!blank) return blank.error();
    if (in.at_end()) break;
    auto line = in.next_line();
    if (!line) return line.error();
    const std::string_view t = base::trim_white_space_end(strip_comment(line->text));
    size_t indent = 0;
    while (indent < t.size() && t[indent] == ' ') ++indent;
    const std::string_view text = base::trim_white_space(t.substr(indent));
    if (text.empty()) {
      in.consume(*line);
      continue;
    }
    if (unit && indent % *unit != 0) return make_error("consistent indentation", t, line->start);
    if (stack.empty()) {
      if (indent != 0 && !unit) unit = indent % 2 == 1 ? indent : 2;
    } else if (indent > stack.back().indent) {
      const size_t step = indent - stack.back().indent;
      const size_t divisor = unit ? *unit : (step % 2 == 1 ? step : 2);
      if (step % divisor != 0) return make_error("consistent indentation", t, line->start);
      unit = divisor;
    }
    while (!stack.empty() && stack.back().indent >= indent) close_top(stack, tree.roots);
    stack.push_back(Open{make_node(text), indent});
    in.consume(*line);
  }
  while (!stack.empty()) close_top(stack, tree.roots);
  return tree;
}

}  // namespace libdiag::parse
