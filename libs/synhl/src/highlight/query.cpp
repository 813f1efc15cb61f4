/*
 * Compiles tree-sitter query text and filters the matches by the text predicates, which
 * tree-sitter parses but leaves to its caller to evaluate. Query::compile runs the shape check,
 * has tree-sitter build the query, then turns the predicate steps of each pattern into a list of
 * conditions and a list of properties, both found by pattern index. A QueryCursor needs exec
 * before next_match or next_capture, because exec records the query and the source text they
 * filter with. Each match then goes through Query::satisfies, which reads node text out of that
 * source by byte offset.
 */
#include "synhl/query.h"

#include <re2/re2.h>

#include <algorithm>
#include <span>

#include "query_shape.h"

namespace synhl {

// One condition on a match. When other_capture is set the operator is Eq and strings is empty;
// otherwise strings holds at least one value. regex is set for Match alone, and only once it has
// compiled without error, so satisfies can use both unchecked.
struct Query::Predicate {
  enum class Op : std::uint8_t { Eq, Match, AnyOf };
  Op op = Op::Eq;
  bool negate = false;
  bool any = false;
  std::uint32_t capture = 0;
  std::optional<std::uint32_t> other_capture;  // #eq? @a @b
  std::vector<std::string> strings;
  std::shared_ptr<const re2::RE2> regex;
};

struct Query::Pattern {
  std::vector<Predicate> predicates;
  std::vector<QueryProperty> properties;
};

namespace {

std::string_view error_kind(TSQueryError e) {
  switch (e) {
    case TSQueryErrorSyntax: return "Invalid syntax";
    case TSQueryErrorNodeType: return "Invalid node type";
    case TSQueryErrorField: return "Invalid field name";
    case TSQueryErrorCapture: return "Invalid capture name";
    case TSQueryErrorStructure: return "Impossible pattern";
    case TSQueryErrorLanguage: return "Incompatible language";
    default: return "Invalid query";
  }
}

// Takes in the punctuation of predicate names, so that an error quotes a word such as "any-of?"
// whole.
bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '?' || c == '!';
}

// Row and column both count from 1, and the column counts bytes. In "ab\ncd" offset 4 is the "d":
// the second row starts at 3, so the result is "2:2". An offset past the end is reported as the
// end.
std::string position_text(std::string_view text, std::uint32_t offset) {
  offset = std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(text.size()));
  std::size_t row = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++row;
      line_start = i + 1;
    }
  }
  return std::to_string(row) + ":" + std::to_string(offset - line_start + 1);
}

std::string error_at(std::string_view text, std::uint32_t offset) {
  return "Query error at " + position_text(text, offset) + ". ";
}

std::string compile_error(std::string_view text, std::uint32_t offset, TSQueryError kind) {
  std::string out = error_at(text, offset);
  out.append(error_kind(kind));
  std::size_t end = offset;
  while (end < text.size() && is_word(text[end])) ++end;
  if (end > offset) out.append(" ").append(text.substr(offset, end - offset));
  return out;
}

}  // namespace

base::Result<Parser> new_parser(const TSLanguage* language) {
  Parser parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), language)) {
    return base::Err("Incompatible language version " + std::to_string(ts_language_version(language)) +
                     ". Expected minimum " + std::to_string(TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION) +
                     ", maximum " + std::to_string(TREE_SITTER_LANGUAGE_VERSION));
  }
  return parser;
}

base::Result<Query> Query::compile(const TSLanguage* language, std::string_view text) {
  // This has to come before ts_query_new: it refuses text whose nesting, size or repetition of
  // patterns that can match nothing would cost the compiler or the cursor too much.
  if (std::optional<QueryShapeError> refused = check_query_shape(text)) {
    return base::Err(error_at(text, refused->offset) + refused->what);
  }
  std::uint32_t offset = 0;
  TSQueryError kind = TSQueryErrorNone;
  TSQuery* raw = ts_query_new(language, text.data(), static_cast<std::uint32_t>(text.size()), &offset, &kind);
  if (!raw) return base::Err(compile_error(text, offset, kind));
  Query q;
  // Owned from here on, so the error returns below release the compiled query.
  q.query_ = std::shared_ptr<TSQuery>(raw, ts_query_delete);

  // One entry per pattern, even for those without predicates, so that a match's pattern_index can
  // be used directly as the index.
  auto patterns = std::make_shared<std::vector<Pattern>>(ts_query_pattern_count(raw));
  for (std::uint32_t p = 0; p < patterns->size(); ++p) {
    // Only on an error, which ends the compile: the position costs a scan from the file start.
    const auto where = [&] { return error_at(text, ts_query_start_byte_for_pattern(raw, p)); };
    std::uint32_t count = 0;
    const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(raw, p, &count);
    std::uint32_t i = 0;
    // The predicates of a pattern arrive as one flat array, each closed by a Done step. (#eq? @a
    // "x") is String, Capture, String, Done: pred covers the first three and i moves on past the
    // Done.
    while (i < count) {
      std::uint32_t end = i;
      while (end < count && steps[end].type != TSQueryPredicateStepTypeDone) ++end;
      std::span<const TSQueryPredicateStep> pred(steps + i, end - i);
      i = end + 1;
      if (pred.empty() || pred[0].type != TSQueryPredicateStepTypeString) continue;
      auto str = [&](const TSQueryPredicateStep& s) {
        std::uint32_t n = 0;
        const char* v = ts_query_string_value_for_id(raw, s.value_id, &n);
        return std::string(v, n);
      };
      const std::string name = str(pred[0]);
      if (name == "set!") {
        QueryProperty prop;
        std::size_t k = 1;
        if (k < pred.size() && pred[k].type == TSQueryPredicateStepTypeCapture) ++k;  // #set! @cap key value
        if (k >= pred.size() || pred[k].type != TSQueryPredicateStepTypeString) {
          return base::Err(where() + "#set! needs a key");
        }
        prop.key = str(pred[k]);
        // The value is optional: (#set! key) leaves it unset, which property() reports as an empty
        // string.
        if (k + 1 < pred.size() && pred[k + 1].type == TSQueryPredicateStepTypeString) prop.value = str(pred[k + 1]);
        (*patterns)[p].properties.push_back(std::move(prop));
        continue;
      }
      Predicate pr;
      std::string_view base = name;
      if (base.starts_with("not-")) {
        pr.negate = true;
        base.remove_prefix(4);
      }
      // "any-of?" is an operator of its own and must keep its prefix, or "of?" would be left and
      // match nothing below. This also lets "not-any-of?" work: the step above has already cut it
      // to "any-of?" with negate set.
      if (base.starts_with("any-") && base != "any-of?") {
        pr.any = true;
        base.remove_prefix(4);
      }
      if (base.starts_with("not-")) {  // any-not-eq?
        pr.negate = true;
        base.remove_prefix(4);
      }
      if (base == "eq?") pr.op = Predicate::Op::Eq;
      else if (base == "match?") pr.op = Predicate::Op::Match;
      else if (base == "any-of?") pr.op = Predicate::Op::AnyOf;
      else continue;  // a predicate for another tool (#is?, #select-adjacent!, ...)

      if (pred.size() < 3 || pred[1].type != TSQueryPredicateStepTypeCapture) {
        return base::Err(where() + "#" + name + " needs a capture and a value");
      }
      pr.capture = pred[1].value_id;
      if (pr.op == Predicate::Op::Eq) {
        if (pred.size() != 3) return base::Err(where() + "#" + name + " takes two arguments");
        if (pred[2].type == TSQueryPredicateStepTypeCapture) pr.other_capture = pred[2].value_id;
        else pr.strings.push_back(str(pred[2]));
      } else {
        for (std::size_t k = 2; k < pred.size(); ++k) {
          if (pred[k].type != TSQueryPredicateStepTypeString) {
            return base::Err(where() + "#" + name + " takes strings after its capture");
          }
          pr.strings.push_back(str(pred[k]));
        }
        if (pr.op == Predicate::Op::Match) {
          if (pr.strings.size() != 1) return base::Err(where() + "#" + name + " takes one pattern");
          re2::RE2::Options options;
          // A bad pattern is returned as an error with RE2's own message, so RE2 need not log it
          // as well.
          options.set_log_errors(false);
          auto re = std::make_shared<re2::RE2>(pr.strings[0], options);
          if (!re->ok()) return base::Err(where() + "invalid regex \"" + pr.strings[0] + "\": " + re->error());
          pr.regex = std::move(re);
        }
      }
      (*patterns)[p].predicates.push_back(std::move(pr));
    }
  }
  q.patterns_ = std::move(patterns);
  return q;
}

std::uint32_t Query::pattern_count() const { return ts_query_pattern_count(query_.get()); }
std::uint32_t Query::capture_count() const { return ts_query_capture_count(query_.get()); }

std::string_view Query::capture_name(std::uint32_t id) const {
  std::uint32_t len = 0;
  const char* name = ts_query_capture_name_for_id(query_.get(), id, &len);
  return name ? std::string_view(name, len) : std::string_view();
}

std::optional<std::uint32_t> Query::capture_id(std::string_view name) const {
  for (std::uint32_t i = 0; i < capture_count(); ++i) {
    if (capture_name(i) == name) return i;
  }
  return std::nullopt;
}

const std::vector<QueryProperty>& Query::properties(std::uint32_t pattern) const {
  // Static, so that an index out of range can still be answered with a reference.
  static const std::vector<QueryProperty> kNone;
  return pattern < patterns_->size() ? (*patterns_)[pattern].properties : kNone;
}

// No value means the key was not set; an empty one means it was set without a value. When a key is
// set twice in a pattern, the first wins.
std::optional<std::string_view> Query::property(std::uint32_t pattern, std::string_view key) const {
  for (const QueryProperty& p : properties(pattern)) {
    if (p.key == key) return p.value ? std::optional<std::string_view>(*p.value) : std::optional<std::string_view>("");
  }
  return std::nullopt;
}

// Clamped to the source, so a node reaching past its end gives what is there: with 10 bytes of
// source, a node at [8, 14) gives the last two and one at [12, 14) gives an empty view. Clamping
// start first keeps the bounds of the second clamp in order.
std::string_view node_text(TSNode node, std::string_view source) {
  const std::size_t start = std::min<std::size_t>(ts_node_start_byte(node), source.size());
  const std::size_t end = std::clamp<std::size_t>(ts_node_end_byte(node), start, source.size());
  return source.substr(start, end - start);
}

// All predicates of the pattern must hold. One whose capture took no node in this match is passed
// over, since an optional part of a pattern may be absent.
bool Query::satisfies(const TSQueryMatch& match, std::string_view source) const {
  if (match.pattern_index >= patterns_->size()) return true;
  auto first_node = [&](std::uint32_t capture) -> std::optional<TSNode> {
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      if (match.captures[i].index == capture) return match.captures[i].node;
    }
    return std::nullopt;
  };
  for (const Predicate& pr : (*patterns_)[match.pattern_index].predicates) {
    if (pr.other_capture) {
      const std::optional<TSNode> a = first_node(pr.capture), b = first_node(*pr.other_capture);
      if (!a || !b) continue;
      // Rejects when the outcome equals negate: equal texts fail #not-eq?, different texts fail
      // #eq?. Only the first node of each capture is compared.
      if ((node_text(*a, source) == node_text(*b, source)) == pr.negate) return false;
      continue;
    }
    // A quantified capture can hold several nodes. By default each of them must hit; with "any-"
    // one is enough.
    bool seen = false, all = true, some = false;
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      if (match.captures[i].index != pr.capture) continue;
      seen = true;
      const std::string_view text = node_text(match.captures[i].node, source);
      bool hit = false;
      switch (pr.op) {
        case Predicate::Op::Eq: hit = text == pr.strings[0]; break;
        case Predicate::Op::Match:
          // The regex may match anywhere in the text; a pattern for the whole text needs its own ^
          // and $.
          hit = re2::RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *pr.regex);
          break;
        case Predicate::Op::AnyOf:
          hit = std::find(pr.strings.begin(), pr.strings.end(), text) != pr.strings.end();
          break;
      }
      // Negation applies per node, before the results are combined. For nodes "a" and "b" against
      // "a", #not-eq? fails because of the first, while #any-not-eq? holds because of the second.
      if (pr.negate) hit = !hit;
      all = all && hit;
      some = some || hit;
    }
    if (!seen) continue;
    if (pr.any ? !some : !all) return false;
  }
  return true;
}

QueryCursor::QueryCursor() : cursor_(ts_query_cursor_new()) {}

void QueryCursor::set_byte_range(std::uint32_t start, std::uint32_t end) {
  ts_query_cursor_set_byte_range(cursor_.get(), start, end);
}

// Keeps the address of the query, which must therefore stay alive and in place until the last
// match is read.
void QueryCursor::exec(const Query& query, TSNode node, std::string_view source) {
  query_ = &query;
  source_ = source;
  ts_query_cursor_exec(cursor_.get(), query.raw(), node);
}

bool QueryCursor::next_match(TSQueryMatch& match) {
  while (ts_query_cursor_next_match(cursor_.get(), &match)) {
    if (query_->satisfies(match, source_)) return true;
  }
  return false;
}

// A match comes back once for each of its captures, with index telling which one is meant, so its
// predicates are evaluated each time.
bool QueryCursor::next_capture(TSQueryMatch& match, std::uint32_t& index) {
  while (ts_query_cursor_next_capture(cursor_.get(), &match, &index)) {
    if (query_->satisfies(match, source_)) return true;
    // Drops the rejected match from the cursor, so that its remaining captures are not handed out
    // and tested again.
    ts_query_cursor_remove_match(cursor_.get(), match.id);
  }
  return false;
}

}  // namespace synhl
