// Layers over the line highlighting: Markdown inline text, languages injected by a grammar's
// injections query, and fenced code blocks in Markdown.
#include <algorithm>
#include <array>
#include <cstring>

#include "base/text.h"
#include "base/utf8.h"
#include "layers.h"
#include "pieces.h"
#include "synhl/grammar/registry.h"

namespace synhl::highlight {
namespace {

using lang::LanguageId;

// A fence label and the language it selects. Labels must be in lower case here, because
// fence_language lowers the word before comparing and a capital would never match.
struct FenceAlias {
  std::string_view label;
  LanguageId id;
};
constexpr std::array<FenceAlias, 35> kFenceAliases{{
    {"rs", LanguageId::Rust},         {"rust", LanguageId::Rust},
    {"py", LanguageId::Python},       {"python", LanguageId::Python},
    {"zig", LanguageId::Zig},         {"js", LanguageId::JavaScript},
    {"javascript", LanguageId::JavaScript}, {"ts", LanguageId::TypeScript},
    {"typescript", LanguageId::TypeScript}, {"json", LanguageId::Json},
    {"jsonl", LanguageId::Json},      {"toml", LanguageId::Toml},
    {"md", LanguageId::Markdown},     {"markdown", LanguageId::Markdown},
    {"css", LanguageId::Css},         {"html", LanguageId::Html},
    {"xml", LanguageId::Xml},         {"sh", LanguageId::Shell},
    {"bash", LanguageId::Shell},      {"shell", LanguageId::Shell},
    {"nu", LanguageId::Nushell},      {"nushell", LanguageId::Nushell},
    {"c", LanguageId::C},             {"h", LanguageId::C},
    {"lua", LanguageId::Lua},         {"sql", LanguageId::Sql},
    {"hcl", LanguageId::Hcl},         {"tf", LanguageId::Hcl},
    {"go", LanguageId::Go},           {"dockerfile", LanguageId::Dockerfile},
    {"diff", LanguageId::Diff},       {"patch", LanguageId::Diff},
}};

// Tells that a line is a fence, not whether it opens or closes a block; highlight_fenced_blocks
// keeps track of that. Longer fences count too, as only the first three characters are looked at.
bool is_fence_line(std::string_view line) {
  const std::string_view t = base::trim_white_space_start(line);
  return t.size() >= 3 && (t.starts_with("```") || t.starts_with("~~~"));
}

// Decides what fence_language trims from both ends of a word, so that "{.js}" becomes "js".
bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Marks a state's layer cache in use during one region's pass. The passes never nest; were one
// to start inside another, it would find the cache taken and highlight nothing rather than
// hand out a layer the outer pass is still using.
class LayerBorrow {
 public:
  // taken_ is set from the flag before the body raises it. A nested borrow therefore gets false,
  // and its destructor leaves the flag to the outer one.
  explicit LayerBorrow(bool& flag) : flag_(flag), taken_(!flag) { flag_ = true; }
  ~LayerBorrow() {
    if (taken_) flag_ = false;
  }
  LayerBorrow(const LayerBorrow&) = delete;
  LayerBorrow& operator=(const LayerBorrow&) = delete;
  bool taken() const { return taken_; }

 private:
  bool& flag_;
  bool taken_;
};

// A source's pieces per line with the line starts they refer to.
struct SourcePieces {
  // Must be declared before pieces: members are built in declaration order, and pieces is
  // constructed from this vector.
  std::vector<std::uint64_t> starts;
  LinePieces pieces;
  explicit SourcePieces(std::string_view source)
      : starts(line_starts(source)), pieces(starts, source.size(), 0, starts.size()) {}
  SourcePieces(const SourcePieces&) = delete;  // pieces point at starts
  SourcePieces& operator=(const SourcePieces&) = delete;
};

// Gives none when the walk over the whole tree meets no node that is too deep. Callers treat a cut
// at byte 0 as nothing to highlight and stop before running a query.
std::optional<DeepCut> deep_cut(TSNode root, std::size_t size) {
  const std::optional<TSNode> deep = first_deep_node(root, 0, static_cast<std::uint32_t>(size));
  if (!deep) return std::nullopt;
  return DeepCut{ts_node_start_byte(*deep), ts_node_start_point(*deep).row};
}

// Runs `query` over the root of `tree` (the text is `source`) and cuts every capture into
// pieces per line of the source, rows clipped to its last line. The source is highlighted up
// to its first node too deep to look into; captures are cut at that node's start.
void source_pieces(const Query& query, const TSTree* tree, std::string_view source, bool dark, LinePieces& pieces) {
  const TSNode root = ts_tree_root_node(tree);
  const std::optional<DeepCut> cut = deep_cut(root, source.size());
  if (cut && cut->byte == 0) return;
  QueryCursor cursor;
  if (cut) cursor.set_byte_range(0, cut->byte);
  cursor.exec(query, root, source);
  TSQueryMatch match;
  while (cursor.next_match(match)) {
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      const TSNode node = match.captures[i].node;
      const std::string_view name = query.capture_name(match.captures[i].index);
      CaptureExtent c{ts_node_start_byte(node), ts_node_end_byte(node), ts_node_start_point(node).row,
                      ts_node_end_point(node).row, capture_priority(name), style_for_capture(name, dark)};
      // The byte range limits which matches are found, not where their captures lie, so a capture
      // can still begin past the cut or cross it. With a cut at byte 100, a capture of 90 to 130
      // becomes 90 to 100 and one starting at 105 is dropped. The last row has to move with the
      // end, or pieces would be made for rows past the cut.
      if (cut && c.start >= cut->byte) continue;
      if (cut && c.end > cut->byte) {
        c.end = cut->byte;
        c.last_row = cut->row;
      }
      pieces.add(c);
    }
  }
}

// Passes no old tree, so the text is parsed from scratch at each call. The length is narrowed to
// the 32 bits tree-sitter takes.
Tree parse_alone(const Parser& parser, std::string_view text) {
  return Tree(ts_parser_parse_string(parser.get(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
}

// The content highlighted alone in language id, cut into pieces per content line; false (and
// no pieces) while the language has no layer or the parse gives no tree.
bool injected_pieces(LayerCache& cache, LanguageId id, std::string_view content, bool dark, LinePieces& pieces) {
  // Lives to the end of the function, so that the cache stays marked while the layer's parser and
  // query are in use.
  const LayerBorrow borrow(cache.borrowed);
  if (!borrow.taken()) return false;
  InjectionLayer* layer = cache.for_language(id);
  if (!layer) return false;
  const Tree tree = parse_alone(layer->parser, content);
  if (!tree) return false;
  source_pieces(layer->highlights, tree.get(), content, dark, pieces);
  return true;
}

// A region to highlight again and its language. The node belongs to the document's tree, so a list
// of these must not outlive that tree.
struct Injection {
  LanguageId id;
  TSNode node;
};

// A language set as a property of the pattern wins over one captured from the text. The result is
// a view, valid only as long as the property or text it was taken from.
std::optional<std::string_view> injection_language(const Query& query, const TSQueryMatch& match,
                                                   std::string_view text) {
  for (const QueryProperty& p : query.properties(match.pattern_index)) {
    if (p.key != "injection.language") continue;
    // A key without a value ends the search with none; the captures are not tried after it.
    if (!p.value) return std::nullopt;
    return std::string_view(*p.value);
  }
  for (std::uint16_t i = 0; i < match.capture_count; ++i) {
    if (query.capture_name(match.captures[i].index) != "injection.language") continue;
    const std::string_view name = node_text(match.captures[i].node, text);
    if (!base::utf8_is_valid(name)) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

std::uint64_t node_length(TSNode n) { return ts_node_end_byte(n) - ts_node_start_byte(n); }

}  // namespace

// The returned pointer stays valid when layers of other languages are added, because std::map
// keeps its elements in place. On null the callers leave the spans as they were.
InjectionLayer* LayerCache::for_language(LanguageId id) {
  if (auto it = layers.find(id); it != layers.end()) return &it->second;
  const std::optional<grammar::GrammarHandle> g = grammar::get(id);
  if (!g) {
    grammar::request_load(id);
    return nullptr;
  }
  const std::optional<std::string>& text = g->queries[static_cast<std::size_t>(grammar::QueryKind::Highlights)];
  if (!text) return nullptr;
  const std::string_view name = lang::name(id);
  // Parser and query are both made before anything is stored, so a layer with only one of them
  // never enters the cache.
  std::optional<Parser> parser = grammar::make_parser(name, g->language);
  if (!parser) return nullptr;
  std::optional<Query> query = grammar::compile_query(name, g->language, *text);
  if (!query) return nullptr;
  return &layers.emplace(id, InjectionLayer{std::move(*parser), std::move(*query)}).first->second;
}

// Takes the first word after the three fence characters, trims it at both ends and looks it up in
// lower case. For "~~~ {.js}" the word is "{.js}", the label "js" and the result JavaScript. Only
// the ends are trimmed, so "rust,ignore" stays one label and matches no alias. In a fence of four
// backticks the fourth is trimmed away with the word's front.
std::optional<LanguageId> fence_language(std::string_view line) {
  if (!is_fence_line(line)) return std::nullopt;
  const std::string_view after = base::trim_white_space_start(line).substr(3);
  std::size_t i = 0;
  while (i < after.size()) {  // skip white space before the word
    const base::Utf8Step step = base::utf8_next(after, i);
    if (!step.valid || !base::is_white_space(step.scalar)) break;
    i += step.length;
  }
  std::size_t j = i;
  // Bytes that are not valid UTF-8 count as part of the word; only white space ends it.
  while (j < after.size()) {
    const base::Utf8Step step = base::utf8_next(after, j);
    if (step.valid && base::is_white_space(step.scalar)) break;
    j += step.length;
  }
  std::string_view word = after.substr(i, j - i);
  while (!word.empty() && !is_label_char(word.front())) word.remove_prefix(1);
  while (!word.empty() && !is_label_char(word.back())) word.remove_suffix(1);
  if (word.empty()) return std::nullopt;
  std::string label(word);
  // Lowers ASCII letters only, which is enough for the labels in the table.
  for (char& c : label) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const FenceAlias& a : kFenceAliases) {
    if (a.label == label) return a.id;
  }
  return std::nullopt;
}

// c is the offset in the line where the current span starts; a and b are the part wanted, relative
// to that span. For spans of 4 and 6 bytes and the range [2, 7), the first gives its bytes 2 to 4
// and the second its bytes 0 to 3. Spans outside the range have a >= b and add nothing.
std::vector<StyledSpan> slice_spans(std::span<const StyledSpan> spans, std::uint64_t from, std::uint64_t to) {
  std::vector<StyledSpan> out;
  std::uint64_t c = 0;
  for (const StyledSpan& s : spans) {
    const std::uint64_t len = s.text.size();
    const std::uint64_t a = from > c ? from - c : 0;
    const std::uint64_t b = std::min(to > c ? to - c : 0, len);
    if (a < b) out.push_back(StyledSpan{s.text.substr(a, b - a), s.style});
    c += len;
    if (c >= to) break;
  }
  return out;
}

// Overwrites bytes instead of removing them, so that offsets in the buffer still match the
// document; keeping the line feeds keeps the rows matched too. A substitution is blanked whole and
// not descended into, other nodes are searched recursively.
void blank_template_substitutions(TSNode node, std::uint64_t base, std::string& buffer) {
  const std::uint32_t n = ts_node_child_count(node);
  for (std::uint32_t i = 0; i < n; ++i) {
    const TSNode child = ts_node_child(node, i);
    if (std::strcmp(ts_node_type(child), "template_substitution") != 0) {
      blank_template_substitutions(child, base, buffer);
      continue;
    }
    // Turns a document offset into a buffer offset kept within the buffer: with base 10, byte 14
    // gives 4 and byte 7 gives 0.
    const auto clamp = [&](std::uint64_t at) {
      return std::min<std::uint64_t>(at < base ? 0 : at - base, buffer.size());
    };
    for (std::uint64_t k = clamp(ts_node_start_byte(child)); k < clamp(ts_node_end_byte(child)); ++k) {
      if (buffer[k] != '\n') buffer[k] = ' ';
    }
  }
}

// Creates the cache on first use, so a state that never needs a layer holds none.
LayerCache& SyntaxState::layer_cache() const {
  if (!layers_) layers_ = std::make_unique<LayerCache>();
  return *layers_;
}

// Parses each line of the window on its own with the inline grammar and adds the captures to that
// line's marks. As a parse starts at the line's first byte, node offsets are already offsets in
// the line. Markup that runs over a line break is not seen as one construct.
void SyntaxState::add_markdown_inline_captures(std::size_t first_line, LineMarks& pieces, Lines& out) const {
  const std::optional<grammar::GrammarHandle> g = grammar::get(LanguageId::MarkdownInline);
  if (!g) {
    grammar::request_load(LanguageId::MarkdownInline);
    return;
  }
  const std::optional<std::string>& text = g->queries[static_cast<std::size_t>(grammar::QueryKind::Highlights)];
  if (!text) return;
  base::Result<Query> query = Query::compile(g->language, *text);
  if (!query) return;  // silent: the block grammar's highlighting stands alone
  const std::optional<Parser> parser = grammar::make_parser("markdown_inline", g->language);
  if (!parser) return;
  for (std::size_t i = 0; i < pieces.line_count(); ++i) {
    const std::string_view line = line_text(first_line + i);
    const Tree tree = parse_alone(*parser, line);
    if (!tree) continue;
    const TSNode root = ts_tree_root_node(tree.get());
    const std::optional<DeepCut> cut = deep_cut(root, line.size());
    if (cut && cut->byte == 0) continue;
    QueryCursor cursor;
    if (cut) cursor.set_byte_range(0, cut->byte);
    cursor.exec(*query, root, line);
    TSQueryMatch match;
    while (cursor.next_match(match)) {
      for (std::uint16_t c = 0; c < match.capture_count; ++c) {
        const TSNode node = match.captures[c].node;
        const std::uint64_t sb = ts_node_start_byte(node);
        std::uint64_t eb = ts_node_end_byte(node);
        if (cut) eb = std::min<std::uint64_t>(eb, cut->byte);
        // Also drops captures that start at or past the cut, since their end was just lowered to
        // it.
        if (sb >= eb || eb > line.size()) continue;
        const std::string_view name = query->capture_name(match.captures[c].index);
        pieces.add_on_line(i, CaptureMark{static_cast<std::uint32_t>(sb), static_cast<std::uint32_t>(eb), 0,
                                          capture_priority(name), out.style_id(style_for_capture(name, palette_dark()))});
      }
    }
  }
}

// Collects the regions of the whole tree first, then lays them over the host's spans with
// capture_pass, one after the other. A later pass paints over an earlier one, so the order of the
// list decides which language shows where regions overlap.
void SyntaxState::apply_injections(std::size_t first_line, Lines& spans) const {
  const std::optional<Query>& query = queries_[static_cast<std::size_t>(grammar::QueryKind::Injections)];
  if (!query || !tree_) return;
  // Regions are looked for up to the tree's first node too deep to look into; one reaching
  // past it is left as the host language highlighted it.
  const TSNode root = ts_tree_root_node(tree_.get());
  LayerCache& cache = layer_cache();
  if (cache.deep_version != tree_version_) {
    cache.deep = deep_cut(root, text_.size());
    cache.deep_version = tree_version_;
  }
  const std::optional<DeepCut> cut = cache.deep;
  if (cut && cut->byte == 0) return;
  std::vector<Injection> injections;
  QueryCursor cursor;
  if (cut) cursor.set_byte_range(0, cut->byte);
  cursor.exec(*query, root, text_);
  TSQueryMatch match;
  while (cursor.next_match(match)) {
    const std::optional<std::string_view> name = injection_language(*query, match, text_);
    if (!name) continue;
    std::optional<LanguageId> id = lang::from_name(*name);
    // A name that from_name does not know is read as a fence label, so the alias table serves here
    // too: "js" becomes "```js" and gives JavaScript.
    if (!id) id = fence_language("```" + std::string(*name));
    // Inline Markdown is left to add_markdown_inline_captures, which works line by line.
    if (!id || *id == LanguageId::MarkdownInline) continue;
    // One match can hold several content captures; each becomes a region of its own.
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      if (query->capture_name(match.captures[i].index) == "injection.content") {
        injections.push_back(Injection{*id, match.captures[i].node});
      }
    }
  }
  // Outer regions first, so that the regions nested in them win inside.
  std::stable_sort(injections.begin(), injections.end(),
                   [](const Injection& a, const Injection& b) { return node_length(a.node) > node_length(b.node); });
  const std::string_view text = text_;
  for (const Injection& inj : injections) {
    const std::uint64_t start = ts_node_start_byte(inj.node), end = ts_node_end_byte(inj.node);
    if (start >= end || end > text.size()) continue;
    if (cut && end > cut->byte) continue;
    if (std::strcmp(ts_node_type(inj.node), "template_string") != 0) {
      // The bytes as they are (not repaired), so that offsets in the content are offsets in
      // the document.
      capture_pass(inj.id, start, end, text.substr(start, end - start), first_line, spans);
      continue;
    }
    // A template string needs an edited copy: its backticks and substitutions are not part of the
    // embedded language. They become spaces, not gaps, so the copy keeps the length of the region.
    // front() and back() are valid because start < end was checked above.
    std::string content(text.substr(start, end - start));
    if (content.front() == '`') content.front() = ' ';
    if (content.back() == '`') content.back() = ' ';
    blank_template_substitutions(inj.node, start, content);
    // An empty content yields no pieces, so the template keeps the styles it had, while its
    // substitutions still get their passes below.
    if (!base::utf8_is_valid(content)) content.clear();
    capture_pass(inj.id, start, end, content, first_line, spans);
    const std::uint32_t n = ts_node_child_count(inj.node);
    for (std::uint32_t i = 0; i < n; ++i) {
      const TSNode child = ts_node_child(inj.node, i);
      // The expression lies between "${" and "}", two bytes and one. A substitution "${a+b}" at
      // bytes 20 to 26 gives cs 22 and ce 25. A length of 3 or less leaves no expression, and is
      // skipped.
      if (std::strcmp(ts_node_type(child), "template_substitution") != 0 || node_length(child) <= 3) continue;
      const std::uint64_t cs = ts_node_start_byte(child) + 2, ce = ts_node_end_byte(child) - 1;
      // Runs after the template's own pass, so the expression's styles are laid over that result.
      capture_pass(LanguageId::JavaScript, cs, ce, text.substr(cs, ce - cs), first_line, spans);
    }
  }
}

// Highlights content in language id and lays the pieces over the document bytes [d, e), as far as
// they fall in the window. Unless it is empty, content must match that range in length and line
// breaks, because its offsets are used as offsets from d. Styles before, after and between the
// pieces are kept.
void SyntaxState::capture_pass(LanguageId id, std::uint64_t d, std::uint64_t e, std::string_view content,
                               std::size_t first_line, Lines& spans) const {
  if (d >= e || spans.empty()) return;
  const auto line_of = [&](std::uint64_t at) {
    return static_cast<std::size_t>(std::upper_bound(line_starts_.begin(), line_starts_.end(), at) -
                                    line_starts_.begin()) - 1;
  };
  const std::size_t ld = line_of(d), le = line_of(e);
  // The region's columns in its first and last line. When the region ends right after a line feed,
  // ce is 0 and the loop below skips that last line.
  const std::uint64_t cd = d - line_starts_[ld], ce = e - line_starts_[le];
  // Clips the region's lines to the window; when they do not meet, l1 is below l0. The unsigned
  // subtraction needs spans not to be empty, which was checked at the top.
  const std::size_t l0 = std::max(ld, first_line), l1 = std::min(first_line + spans.size() - 1, le);
  if (l1 < l0) return;
  SourcePieces source(content);
  if (!injected_pieces(layer_cache(), id, content, palette_dark(), source.pieces)) return;
  LinePieces& pieces = source.pieces;
  for (std::size_t l = l0; l <= l1; ++l) {
    const std::string_view line = line_text(l);
    const std::uint64_t len = line.size();
    // Only the region's first line can start inside a line. Since content begins there, piece
    // offsets are relative to a, on later lines with a at 0.
    const std::uint64_t a = l == ld ? cd : 0;
    const std::uint64_t b = std::min(l == le ? ce : len, len);
    if (a >= b || a >= len) continue;
    const Lines::Runs runs = spans[l - first_line];
    const std::vector<StyledSpan> base(runs.begin(), runs.end());
    const std::size_t k = l - ld;
    std::vector<const CaptureSpan*> kept;
    if (k < pieces.line_count()) {
      for (const CaptureSpan& p : pieces.line(k)) {
        // Drops empty pieces and those reaching past the region's part of this line, so that the
        // substr calls below stay in the line.
        if (p.start < p.end && p.end <= b - a) kept.push_back(&p);
      }
    }
    std::vector<StyledSpan> out = slice_spans(base, 0, a);
    if (kept.empty()) {
      const std::vector<StyledSpan> middle = slice_spans(base, a, b);
      out.insert(out.end(), middle.begin(), middle.end());
    } else {
      // Cuts the part at every start and end of a kept piece, so that a piece covers a segment
      // wholly or not at all. With 10 bytes, a piece 2 to 8 of priority 1 and one 4 to 6 of
      // priority 2, the bounds are 0, 2, 4, 6, 8, 10. The second piece gets 4 to 6, the first gets
      // 2 to 4 and 6 to 8, and the rest keeps the base style.
      std::vector<std::uint64_t> bounds{0, b - a};
      for (const CaptureSpan* p : kept) {
        bounds.push_back(p->start);
        bounds.push_back(p->end);
      }
      std::sort(bounds.begin(), bounds.end());
      bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
      for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::uint64_t x0 = bounds[i], x1 = bounds[i + 1];
        const CaptureSpan* winner = nullptr;
        for (const CaptureSpan* p : kept) {
          // With >=, the later of two pieces of equal priority wins.
          if (p->start <= x0 && p->end >= x1 && (!winner || p->priority >= winner->priority)) winner = p;
        }
        if (winner) {
          out.push_back(StyledSpan{line.substr(a + x0, x1 - x0), winner->style});
        } else {
          // No piece covers this segment, so it keeps the style of the host or of an outer region
          // painted earlier.
          const std::vector<StyledSpan> gap = slice_spans(base, a + x0, a + x1);
          out.insert(out.end(), gap.begin(), gap.end());
        }
      }
    }
    const std::vector<StyledSpan> suffix = slice_spans(base, b, len);
    out.insert(out.end(), suffix.begin(), suffix.end());
    // Prefix, middle and suffix together tile the whole line again, which slice_spans relies on
    // when another region touches it.
    spans.replace(l - first_line, std::move(out));
  }
}

// Pairs the fences from the top of the window down and highlights the lines between them. The
// fence lines themselves are not touched.
void SyntaxState::highlight_fenced_blocks(std::size_t first_line, Lines& spans) const {
  // A fence with a language opens a block to highlight; one without opens nothing, so the fence
  // after it is read as an opening one again.
  struct Block {
    LanguageId language;
    std::size_t start;  // the line after its fence
  };
  const auto opened_at = [&](std::size_t fence) -> std::optional<Block> {
    const std::optional<LanguageId> id = fence_language(line_text(fence));
    if (!id) return std::nullopt;
    return Block{*id, fence + 1};
  };
  // The window may start inside a block: the nearest fence above it says.
  std::optional<Block> block;
  for (std::size_t l = std::min(first_line, line_count()); l-- > 0;) {
    if (!is_fence_line(line_text(l))) continue;
    block = opened_at(l);
    break;
  }
  const std::size_t end = first_line + spans.size();
  for (std::size_t i = first_line; i < end; ++i) {
    if (!is_fence_line(line_text(i))) continue;
    // Inside a block the next fence closes it, even if that fence carries a label of its own.
    if (block) {
      highlight_fenced_block(block->language, block->start, i, first_line, spans);
      block.reset();
    } else {
      block = opened_at(i);
    }
  }
  // A block still open at the end of the window is highlighted up to there.
  if (block) highlight_fenced_block(block->language, block->start, end, first_line, spans);
}

void SyntaxState::highlight_fenced_block(LanguageId id, std::size_t start, std::size_t end, std::size_t first_line,
                                         Lines& spans) const {
  const std::size_t s = std::max(start, first_line), t = std::min(first_line + spans.size(), end);
  if (s >= t) return;
  std::string content;
  for (std::size_t l = s; l < t; ++l) {
    // Line feeds go between lines, not after the last, so line j of the content is line s + j of
    // the document.
    if (l > s) content += '\n';
    content += line_text(l);
  }
  SourcePieces source(content);
  if (!injected_pieces(layer_cache(), id, content, palette_dark(), source.pieces)) return;
  FlattenScratch scratch;
  for (std::size_t j = 0; j < t - s; ++j) {
    const std::string_view line = line_text(s + j);
    const std::span<const CaptureSpan> pieces = source.pieces.line(j);
    const bool any = std::any_of(pieces.begin(), pieces.end(), [&](const CaptureSpan& p) {
      return p.start < p.end && p.end <= line.size();
    });
    std::vector<StyledSpan> out;
    // Here the host's styles are replaced altogether, unlike in capture_pass: a line without a
    // usable piece becomes one span in the default style.
    if (any) flatten_line(line, pieces, scratch, out);
    else out.push_back(StyledSpan{line, HighlightStyle{}});
    spans.replace(s + j - first_line, std::move(out));
  }
}

}  // namespace synhl::highlight
