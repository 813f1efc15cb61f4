#pragma once
// The Markdown document model: a plain tree of owned values. Blocks (MdBlock) hold inline
// content (MdInline) or further blocks; every list, text and child belongs to one parent and
// dropping a block drops everything under it. The variant index of each node is its tag and is
// part of the model (views switch on it in this order).
//
//   MdInline             13 kinds: Text .. DisplayMath
//   MdBlock              10 kinds: Heading .. MathBlock
//   MdListItem           an item's blocks and its TaskState
//   InlineList, BlockList  the child lists of nodes that nest (a std::vector each)
//   split_table_row      a table row cut at a separator into trimmed cell texts
//   parse_table_alignments  a delimiter row into ColumnAlign values
//   split_lines          a text cut into lines (views into the text)
//   walk_inlines         every inline node in document order, at any depth, without recursion
//   walk_inline_frames   the same walk carrying a frame per list, with a call when a list is done
//
// Texts are UTF-8; white space means the Unicode White_Space property.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace md_parser {

struct MdInline;
struct MdBlock;

// The children of a node that nests (emphasis, links, image alts; quotes and list items): a
// std::vector in every way but its destructor, which moves the children's own children out
// before each child goes, so a tree of any depth is dropped without recursion (a model built
// through this API may nest far deeper than the call stack reaches). Copies and comparisons
// still follow the tree recursively.
class InlineList : public std::vector<MdInline> {
 public:
  using std::vector<MdInline>::vector;
  using std::vector<MdInline>::operator=;
  InlineList() = default;
  InlineList(std::vector<MdInline>&& nodes) noexcept;  // NOLINT: a list of nodes is one
  InlineList(const std::vector<MdInline>& nodes);      // NOLINT
  InlineList(const InlineList&) = default;
  InlineList(InlineList&&) noexcept = default;
  InlineList& operator=(const InlineList&) = default;
  InlineList& operator=(InlineList&&) noexcept = default;
  ~InlineList();
  friend bool operator==(const InlineList&, const InlineList&) = default;
};

class BlockList : public std::vector<MdBlock> {
 public:
  using std::vector<MdBlock>::vector;
  using std::vector<MdBlock>::operator=;
  BlockList() = default;
  BlockList(std::vector<MdBlock>&& blocks) noexcept;  // NOLINT: a list of blocks is one
  BlockList(const std::vector<MdBlock>& blocks);      // NOLINT
  BlockList(const BlockList&) = default;
  BlockList(BlockList&&) noexcept = default;
  BlockList& operator=(const BlockList&) = default;
  BlockList& operator=(BlockList&&) noexcept = default;
  ~BlockList();
  friend bool operator==(const BlockList&, const BlockList&) = default;
};

namespace inline_kind {
// Literal text; may contain line feeds.
struct Text {
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};
// A line end inside a paragraph.
struct SoftBreak {
  friend bool operator==(const SoftBreak&, const SoftBreak&) = default;
};
// A forced line break.
struct HardBreak {
  friend bool operator==(const HardBreak&, const HardBreak&) = default;
};
// A code span's content.
struct Code {
  std::string text;
  friend bool operator==(const Code&, const Code&) = default;
};
struct Emphasis {
  InlineList children;
  friend bool operator==(const Emphasis&, const Emphasis&) = default;
};
struct Strong {
  InlineList children;
  friend bool operator==(const Strong&, const Strong&) = default;
};
struct StrongEmphasis {
  InlineList children;
  friend bool operator==(const StrongEmphasis&, const StrongEmphasis&) = default;
};
struct Strike {
  InlineList children;
  friend bool operator==(const Strike&, const Strike&) = default;
};
struct Link {
  InlineList children;                            // the label
  std::string url;
  std::optional<std::string> title;               // carried, never rendered
  friend bool operator==(const Link&, const Link&) = default;
};
struct Image {
  InlineList alt;
  std::string src;
  std::optional<std::string> title;
  friend bool operator==(const Image&, const Image&) = default;
};
// Raw inline HTML, angle brackets included.
struct Html {
  std::string html;
  friend bool operator==(const Html&, const Html&) = default;
};
// Inline math source, without the dollar signs (DisplayMath the same for "$$").
struct Math {
  std::string source;
  friend bool operator==(const Math&, const Math&) = default;
};
struct DisplayMath {
  std::string source;
  friend bool operator==(const DisplayMath&, const DisplayMath&) = default;
};
}  // namespace inline_kind

struct MdInline {
  enum class Tag : std::uint8_t {
    Text, SoftBreak, HardBreak, Code, Emphasis, Strong, StrongEmphasis, Strike, Link, Image,
    Html, Math, DisplayMath
  };
  using Value = std::variant<inline_kind::Text, inline_kind::SoftBreak, inline_kind::HardBreak,
                             inline_kind::Code, inline_kind::Emphasis, inline_kind::Strong,
                             inline_kind::StrongEmphasis, inline_kind::Strike, inline_kind::Link,
                             inline_kind::Image, inline_kind::Html, inline_kind::Math,
                             inline_kind::DisplayMath>;
  Value value;

  Tag tag() const { return static_cast<Tag>(value.index()); }
  friend bool operator==(const MdInline&, const MdInline&) = default;
};

// The walk under walk_inlines, for walks that carry something per list and act when a list is
// done (write an end tag, gather an alt text, hang a copied node on its parent). A Frame holds
// `std::span<const MdInline> nodes`, the nodes of its list still to walk, beside what the walk
// keeps for them. enter(node, frame) is called for every node in document order with the frame
// of its list and returns the frame of the node's children to walk before its later siblings
// (an image's alt too, as the walk chooses), or std::nullopt to walk none. leave(frame, outer)
// is called when a frame's nodes are walked, with the frame the walk goes back to (nullptr
// after `top`). A frame with no node left when it is left for its children is dropped then,
// without a leave, unless waits(frame): a chain of nodes that need no leave takes no memory.
// The frames left unfinished are kept in `stack` instead of the call stack (passed in to keep
// its capacity from one walk to the next; cleared first).
template <class Frame, class Enter, class Leave, class Waits>
void walk_inline_frames(Frame top, Enter&& enter, Leave&& leave, Waits&& waits,
                        std::vector<Frame>& stack) {
  stack.clear();
  Frame cur = std::move(top);
  for (;;) {
    if (cur.nodes.empty()) {
      if (stack.empty()) {
        leave(cur, static_cast<Frame*>(nullptr));
        return;
      }
      Frame outer = std::move(stack.back());
      stack.pop_back();
      leave(cur, &outer);
      cur = std::move(outer);
      continue;
    }
    const MdInline& node = cur.nodes.front();
    cur.nodes = cur.nodes.subspan(1);
    std::optional<Frame> inner = enter(node, cur);
    if (!inner) continue;
    if (!cur.nodes.empty() || waits(std::as_const(cur))) stack.push_back(std::move(cur));
    cur = std::move(*inner);
  }
}

template <class Frame, class Enter, class Leave, class Waits>
void walk_inline_frames(Frame top, Enter&& enter, Leave&& leave, Waits&& waits) {
  std::vector<Frame> stack;
  walk_inline_frames(std::move(top), enter, leave, waits, stack);
}

// Calls visit(node) for every node in document order at any depth, with a stack of the lists
// left unfinished instead of recursion: visit returns the children to walk before the node's
// later siblings (its children, an image's alt), or nullptr to walk none.
template <class Visit>
void walk_inlines(std::span<const MdInline> nodes, Visit&& visit) {
  struct Rest {
    std::span<const MdInline> nodes;
  };
  walk_inline_frames(
      Rest{nodes},
      [&](const MdInline& node, Rest&) -> std::optional<Rest> {
        const std::vector<MdInline>* children = visit(node);
        if (children == nullptr) return std::nullopt;
        return Rest{*children};
      },
      [](Rest&, Rest*) {}, [](const Rest&) { return false; });
}

// Task marker of a list item: none for an ordinary item.
enum class TaskState : std::uint8_t { None, Unchecked, Checked };

// Column alignment of a table; carried for views, the HTML output does not use it.
enum class ColumnAlign : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3 };

using MdCell = std::vector<MdInline>;
using MdRow = std::vector<MdCell>;

struct MdListItem {
  BlockList blocks;
  TaskState task = TaskState::None;
  friend bool operator==(const MdListItem&, const MdListItem&) = default;
};

namespace block_kind {
struct Heading {
  std::uint8_t level = 1;                         // not clamped; renderers print what they find
  std::vector<MdInline> inlines;
  friend bool operator==(const Heading&, const Heading&) = default;
};
struct Paragraph {
  std::vector<MdInline> inlines;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};
struct BlockQuote {
  BlockList blocks;
  friend bool operator==(const BlockQuote&, const BlockQuote&) = default;
};
struct CodeBlock {
  std::string code;
  std::optional<std::string> info;                // a fenced block's info text as written
  friend bool operator==(const CodeBlock&, const CodeBlock&) = default;
};
struct BulletList {
  std::vector<MdListItem> items;
  friend bool operator==(const BulletList&, const BulletList&) = default;
};
// Numbered from 1 by the renderer; there is no start number.
struct OrderedList {
  std::vector<MdListItem> items;
  friend bool operator==(const OrderedList&, const OrderedList&) = default;
};
struct ThematicBreak {
  friend bool operator==(const ThematicBreak&, const ThematicBreak&) = default;
};
struct Table {
  // Nothing ties the three lengths together; renderers use each list on its own.
  MdRow header;
  std::vector<ColumnAlign> alignments;
  std::vector<MdRow> rows;
  friend bool operator==(const Table&, const Table&) = default;
};
struct HtmlBlock {
  std::string html;
  friend bool operator==(const HtmlBlock&, const HtmlBlock&) = default;
};
struct MathBlock {
  std::string source;
  friend bool operator==(const MathBlock&, const MathBlock&) = default;
};
}  // namespace block_kind

struct MdBlock {
  enum class Tag : std::uint8_t {
    Heading, Paragraph, BlockQuote, CodeBlock, BulletList, OrderedList, ThematicBreak, Table,
    HtmlBlock, MathBlock
  };
  using Value = std::variant<block_kind::Heading, block_kind::Paragraph, block_kind::BlockQuote,
                             block_kind::CodeBlock, block_kind::BulletList,
                             block_kind::OrderedList, block_kind::ThematicBreak,
                             block_kind::Table, block_kind::HtmlBlock, block_kind::MathBlock>;
  Value value;

  Tag tag() const { return static_cast<Tag>(value.index()); }
  friend bool operator==(const MdBlock&, const MdBlock&) = default;
};

inline InlineList::InlineList(std::vector<MdInline>&& nodes) noexcept : std::vector<MdInline>(std::move(nodes)) {}
inline InlineList::InlineList(const std::vector<MdInline>& nodes) : std::vector<MdInline>(nodes) {}
inline BlockList::BlockList(std::vector<MdBlock>&& blocks) noexcept : std::vector<MdBlock>(std::move(blocks)) {}
inline BlockList::BlockList(const std::vector<MdBlock>& blocks) : std::vector<MdBlock>(blocks) {}

// The row cut at every occurrence of the separator; each piece trimmed of white space. Empty
// pieces stay (as empty texts): "|a|" gives "", "a", "".
std::vector<std::string> split_table_row(std::string_view row, char32_t separator);

// The delimiter row cut as by split_table_row; each piece by its first and last character:
// ":x:" (and ":" alone) center, ":x" left, "x:" right, anything else (empty included) none.
std::vector<ColumnAlign> parse_table_alignments(std::string_view row, char32_t separator);

// The text cut after every line feed; each line loses the line feed and one carriage return just
// before it. A final line feed makes no empty last line; an empty text gives no lines; a
// carriage return not followed by a line feed stays in its line.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace md_parser
