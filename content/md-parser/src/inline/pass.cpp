#include "inline/pass.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"

namespace md_parser::inline_ {
namespace {

namespace k = inline_kind;

bool is_ascii_punctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

std::string trimmed(std::string_view s) { return std::string(base::trim_white_space(s)); }

}  // namespace

InlineCursor::InlineCursor(std::string_view text) : text_len(text.size()) {
  chars.reserve(text.size());
  offsets.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, i);
    chars.push_back(step.scalar);
    offsets.push_back(i);
    i += step.length;
  }
}

std::string InlineCursor::text(std::size_t from, std::size_t to) const {
  std::string s;
  s.reserve(to > from ? to - from : 0);
  for (std::size_t i = from; i < to && i < chars.size(); ++i) base::utf8_append(s, chars[i]);
  return s;
}

std::optional<std::string> parse_link_title(std::string_view source) {
  const std::string_view s = base::trim_white_space(source);
  if (s.empty()) return std::nullopt;
  char close = 0;
  if (s.front() == '"') close = '"';
  else if (s.front() == '\'') close = '\'';
  else if (s.front() == '(') close = ')';
  else return std::nullopt;
  const std::size_t end = s.find(close, 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(s.substr(1, end - 1));
}

Pass::Pass(std::string_view text, std::size_t depth, std::size_t& steps)
    : cur_(text), depth_(depth), steps_(steps) {}

PassOutput Pass::parse_inlines() {
  while (cur_.pos < cur_.size()) {
    ++steps_;
    const char32_t c = cur_.chars[cur_.pos];
    switch (c) {
      case '\n': line_feed(); break;
      case '\\': backslash(); break;
      case '`': backtick(); break;
      case '*':
      case '_': emphasis(c); break;
      case '~': tilde(); break;
      case '$': dollar(); break;
      case '!': exclamation(); break;
      case '<': less_than(); break;
      case '[': left_bracket(); break;
      default:
        push(c);
        ++cur_.pos;
        break;
    }
  }
  flush();
  return std::move(out_);
}

std::vector<MdInline> Pass::nested(std::size_t from, std::size_t to) {
  const std::string content = cur_.text(from, to);
  Pass inner(content, depth_ + 1, steps_);
  return std::move(inner.parse_inlines().nodes);
}

// ---- pending text ----------------------------------------------------------------------------

void Pass::push(char32_t c) {
  if (pending_.empty()) pending_start_ = cur_.pos;
  base::utf8_append(pending_, c);
}

void Pass::push_run(char32_t c, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) push(c);
}

void Pass::flush() {
  if (pending_.empty()) return;
  out_.nodes.push_back(MdInline{k::Text{std::move(pending_)}});
  out_.ranges.emplace_back(cur_.offset(pending_start_), cur_.offset(cur_.pos));
  pending_.clear();
}

void Pass::append(MdInline node, std::size_t from, std::size_t to) {
  out_.nodes.push_back(std::move(node));
  out_.ranges.emplace_back(cur_.offset(from), cur_.offset(to));
}

// ---- constructs -------------------------------------------------------------------------------

void Pass::line_feed() {
  const bool hard = pending_.ends_with("  ") || pending_.ends_with('\\');
  if (hard) {
    while (!pending_.empty() && (pending_.back() == ' ' || pending_.back() == '\\')) {
      pending_.pop_back();
    }
  } else {
    pending_.resize(base::trim_white_space_end(pending_).size());
  }
  // The text keeps the range of what was pending before the trim.
  flush();
  const std::size_t at = cur_.pos;
  if (hard) append(MdInline{k::HardBreak{}}, at, at + 1);
  else append(MdInline{k::SoftBreak{}}, at, at + 1);
  ++cur_.pos;
}

void Pass::backslash() {
  const std::size_t at = cur_.pos;
  if (at + 1 < cur_.size() && is_ascii_punctuation(cur_.chars[at + 1])) {
    push(cur_.chars[at + 1]);
    cur_.pos += 2;
  } else {
    push('\\');
    ++cur_.pos;
  }
}

void Pass::backtick() {
  const std::size_t at = cur_.pos;
  const std::size_t m = run_length(at, '`', true);
  flush();
  const std::size_t close = find_code_close(at + m, m);
  if (close == kNone) {
    push_run('`', m);
    cur_.pos += m;
    return;
  }
  std::string content;
  for (std::size_t i = at + m; i < close; ++i) {
    base::utf8_append(content, cur_.chars[i] == '\n' ? U' ' : cur_.chars[i]);
  }
  if (content.size() >= 3 && content.front() == ' ' && content.back() == ' ') {
    content = content.substr(1, content.size() - 2);
  }
  append(MdInline{k::Code{std::move(content)}}, at, close + m);
  cur_.pos = close + m;
}

void Pass::emphasis(char32_t d) {
  const std::size_t at = cur_.pos;
  if (!can_nest()) {  // deeper marks are text
    push(d);
    ++cur_.pos;
    return;
  }
  const std::size_t r = run_length(at, d, true);
  const std::size_t n = std::min<std::size_t>(r, 3);
  flush();
  const std::size_t close = find_emphasis_close(at + n, d, n);
  if (close == kNone) {
    push_run(d, n);
    cur_.pos += n;
    return;
  }
  std::vector<MdInline> children = nested(at + n, close);
  MdInline node;
  if (r == 1) node.value = k::Emphasis{std::move(children)};
  else if (r == 2) node.value = k::Strong{std::move(children)};
  else node.value = k::StrongEmphasis{std::move(children)};
  append(std::move(node), at, close + n);
  cur_.pos = close + n;
}

void Pass::tilde() {
  const std::size_t at = cur_.pos;
  if (!cur_.is(at + 1, '~')) {
    push('~');
    ++cur_.pos;
    return;
  }
  std::size_t close = kNone;
  if (can_nest()) {
    flush();
    if (cur_.size() - (at + 2) >= 2) close = find_pair(at + 2, '~', strike_failed_);
  }
  if (close == kNone) {
    push_run('~', 2);
    cur_.pos += 2;
    return;
  }
  append(MdInline{k::Strike{nested(at + 2, close)}}, at, close + 2);
  cur_.pos = close + 2;
}

void Pass::dollar() {
  const std::size_t at = cur_.pos;
  flush();
  if (at + 1 >= cur_.size() || base::is_white_space(cur_.chars[at + 1])) {
    push('$');
    ++cur_.pos;
    return;
  }
  if (cur_.chars[at + 1] == '$') {
    std::size_t close = kNone;
    if (cur_.size() - (at + 2) >= 2) close = find_pair(at + 2, '$', display_failed_);
    if (close == kNone) {
      push_run('$', 2);
      cur_.pos += 2;
      return;
    }
    append(MdInline{k::DisplayMath{cur_.text(at + 2, close)}}, at, close + 2);
    cur_.pos = close + 2;
    return;
  }
  const std::size_t close = find_inline_math_close(at + 1);
  if (close == kNone) {
    push('$');
    ++cur_.pos;
    return;
  }
  append(MdInline{k::Math{cur_.text(at + 1, close)}}, at, close + 1);
  cur_.pos = close + 1;
}

void Pass::exclamation() {
  const std::size_t at = cur_.pos;
  if (!cur_.is(at + 1, '[')) {
    push('!');
    ++cur_.pos;
    return;
  }
  flush();
  if (can_nest()) {
    if (auto link = parse_link(at + 1)) {
      append(MdInline{k::Image{std::move(link->label), std::move(link->url),
                               std::move(link->title)}},
             at, link->end);
      cur_.pos = link->end;
      return;
    }
  }
  // A following "[" is then tried as a link of its own.
  push('!');
  ++cur_.pos;
}

void Pass::less_than() {
  const std::size_t at = cur_.pos;
  flush();
  const std::size_t close = find_angle_close(at + 1);
  if (close == kNone) {
    push('<');
    ++cur_.pos;
    return;
  }
  std::string s = cur_.text(at + 1, close);
  MdInline node;
  const bool autolink = s.find("://") != std::string::npos ||
                        (s.find('@') != std::string::npos && s.find(' ') == std::string::npos);
  if (autolink) {
    std::vector<MdInline> label;
    label.push_back(MdInline{k::Text{s}});
    node.value = k::Link{std::move(label), std::move(s), std::nullopt};
  } else {
    node.value = k::Html{"<" + s + ">"};
  }
  append(std::move(node), at, close + 1);
  cur_.pos = close + 1;
}

void Pass::left_bracket() {
  const std::size_t at = cur_.pos;
  flush();
  if (cur_.is(at + 1, '[') && wiki_link()) return;
  if (can_nest()) {
    if (auto link = parse_link(at)) {
      append(MdInline{k::Link{std::move(link->label), std::move(link->url),
                              std::move(link->title)}},
             at, link->end);
      cur_.pos = link->end;
      return;
    }
  }
  push('[');
  ++cur_.pos;
}

bool Pass::wiki_link() {
  const std::size_t at = cur_.pos;
  // The scan ends at the first "]"; a line feed, a "[" or the end means no wiki link (so two
  // scans never cover the same characters).
  std::size_t j = at + 2;
  for (; j < cur_.size(); ++j) {
    ++steps_;
    const char32_t c = cur_.chars[j];
    if (c == '\n' || c == '[') return false;
    if (c == ']') break;
  }
  if (j >= cur_.size() || !cur_.is(j + 1, ']')) return false;
  const std::string inner = cur_.text(at + 2, j);
  const std::size_t bar = inner.find('|');
  const std::string target = trimmed(std::string_view(inner).substr(0, bar));
  const std::string label =
      bar == std::string::npos ? target : trimmed(std::string_view(inner).substr(bar + 1));
  if (target.empty()) return false;
  std::vector<MdInline> shown;
  shown.push_back(MdInline{k::Text{label.empty() ? target : label}});
  append(MdInline{k::Link{std::move(shown), "wiki:" + target, std::nullopt}}, at, j + 2);
  cur_.pos = j + 2;
  return true;
}

std::optional<LinkParts> Pass::parse_link(std::size_t open) {
  const std::size_t close = matching(open);
  if (close == kNone || !cur_.is(close + 1, '(')) return std::nullopt;
  const std::size_t paren_close = matching(close + 1);
  if (paren_close == kNone) return std::nullopt;
  const std::string raw = cur_.text(close + 2, paren_close);
  const std::string_view dest = base::trim_white_space(raw);
  LinkParts link;
  std::string_view title_source;
  const std::size_t gt = dest.find('>');
  if (dest.starts_with('<') && gt != std::string_view::npos) {
    link.url = std::string(dest.substr(1, gt - 1));
    title_source = dest.substr(gt + 1);
  } else {
    const std::size_t blank = dest.find_first_of(" \t");
    link.url = std::string(dest.substr(0, blank));
    if (blank != std::string_view::npos) title_source = dest.substr(blank);
  }
  link.title = parse_link_title(title_source);
  link.label = nested(open + 1, close);
  link.end = paren_close + 1;
  return link;
}

// ---- searches ---------------------------------------------------------------------------------

std::size_t Pass::run_length(std::size_t i, char32_t c, bool remember) {
  if (c == run_char_ && i >= run_start_ && i < run_end_) return run_end_ - i;
  std::size_t j = i;
  while (j < cur_.size() && cur_.chars[j] == c) {
    ++steps_;
    ++j;
  }
  if (remember) {
    run_char_ = c;
    run_start_ = i;
    run_end_ = j;
  }
  return j - i;
}

std::size_t Pass::find_code_close(std::size_t from, std::size_t m) {
  // `from` follows a whole run, so a search from here reads the text exactly as an earlier,
  // failed one from further left did: it fails too.
  if (auto it = code_failed_.find(m); it != code_failed_.end() && it->second <= from) return kNone;
  for (std::size_t j = from; j < cur_.size();) {
    ++steps_;
    if (cur_.chars[j] != '`') {
      ++j;
      continue;
    }
    const std::size_t k = run_length(j, '`', false);
    if (k == m) return j;
    j += k;
  }
  code_failed_.emplace(m, from);
  return kNone;
}

std::size_t Pass::find_emphasis_close(std::size_t from, char32_t d, std::size_t n) {
  std::size_t& failed = emphasis_failed_[d == '_' ? 1 : 0][n];
  bool only_space = true;  // the content so far is white space ("_" needs more)
  bool rejected = false;
  std::size_t j = from;
  while (j < cur_.size()) {
    ++steps_;
    const char32_t c = cur_.chars[j];
    if (c == '\\') {
      only_space = false;
      j += 2;
      continue;
    }
    if (c == d) {
      const std::size_t k = run_length(j, d, false);
      if (k == n) {
        if (d != '_' || !only_space) return j;
        rejected = true;
      }
      only_space = false;
      j += k;
      continue;
    }
    // After an ordinary character every scan, wherever it started, stands at the same next
    // character; from there on this one repeats an earlier scan that found nothing (unless this
    // one already turned a candidate down, which can make a later one acceptable).
    if (!rejected && failed != kNone && j >= failed) break;
    if (!base::is_white_space(c)) only_space = false;
    ++j;
  }
  failed = std::min(failed, from);
  return kNone;
}

std::size_t Pass::find_pair(std::size_t from, char32_t c, std::size_t& failed_from) {
  if (failed_from != kNone && from >= failed_from) return kNone;
  for (std::size_t j = from; j + 1 < cur_.size(); ++j) {
    ++steps_;
    if (cur_.chars[j] == c && cur_.chars[j + 1] == c) return j;
  }
  failed_from = from;
  return kNone;
}

std::size_t Pass::find_inline_math_close(std::size_t from) {
  // Whether a "$" closes depends only on its neighbours, so a failure from further left holds.
  if (math_failed_ != kNone && from >= math_failed_) return kNone;
  for (std::size_t j = from; j < cur_.size(); ++j) {
    ++steps_;
    if (cur_.chars[j] != '$') continue;
    if (cur_.is(j + 1, '$')) continue;
    if (base::is_white_space(cur_.chars[j - 1])) continue;
    return j;
  }
  math_failed_ = from;
  return kNone;
}

std::size_t Pass::find_angle_close(std::size_t from) {
  if (angle_failed_ != kNone && from >= angle_failed_ && from < angle_stop_) return kNone;
  std::size_t j = from;
  for (; j < cur_.size(); ++j) {
    ++steps_;
    if (cur_.chars[j] == '\n') break;
    if (cur_.chars[j] == '>') return j;
  }
  angle_failed_ = from;
  angle_stop_ = j;
  return kNone;
}

std::size_t Pass::matching(std::size_t open) {
  if (!matched_) match_brackets();
  if (match_[open] != kUnset) return match_[open];
  // A bracket the walk saw as escaped: scan from it directly.
  const char32_t o = cur_.chars[open];
  const char32_t c = o == '[' ? U']' : U')';
  std::size_t depth = 0;
  for (std::size_t j = open + 1; j < cur_.size(); ++j) {
    ++steps_;
    const char32_t x = cur_.chars[j];
    if (x == '\\') {
      ++j;
    } else if (x == o) {
      ++depth;
    } else if (x == c) {
      if (depth == 0) return j;
      --depth;
    }
  }
  return kNone;
}

void Pass::match_brackets() {
  // Scanning from an opener for the close at depth 0 (a backslash skipping the next character)
  // finds the close that pops the opener off a stack in one walk over the text.
  match_.assign(cur_.size(), kUnset);
  std::vector<std::size_t> squares, rounds;
  for (std::size_t i = 0; i < cur_.size(); ++i) {
    ++steps_;
    const char32_t c = cur_.chars[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[' || c == '(') {
      (c == '[' ? squares : rounds).push_back(i);
      match_[i] = kNone;
    } else if (c == ']' || c == ')') {
      auto& stack = c == ']' ? squares : rounds;
      if (!stack.empty()) {
        match_[stack.back()] = i;
        stack.pop_back();
      }
    }
  }
  matched_ = true;
}

// ---- entry points -----------------------------------------------------------------------------

PassOutput parse_counting(std::string_view text, std::size_t& steps) {
  return Pass(text, 0, steps).parse_inlines();
}

std::vector<PositionedInline> parse_with_positions(std::string_view text) {
  std::size_t steps = 0;
  PassOutput pass = parse_counting(text, steps);
  std::vector<PositionedInline> out;
  out.reserve(pass.nodes.size());
  for (std::size_t i = 0; i < pass.nodes.size(); ++i) {
    out.push_back({std::move(pass.nodes[i]), pass.ranges[i].first, pass.ranges[i].second});
  }
  return out;
}

std::vector<MdInline> parse_text(std::string_view text) {
  std::size_t steps = 0;
  return std::move(parse_counting(text, steps).nodes);
}

}  // namespace md_parser::inline_

namespace md_parser {

std::vector<MdCell> parse_table_cells(std::vector<std::string> cells) {
  std::vector<MdCell> out;
  out.reserve(cells.size());
  for (const std::string& c : cells) out.push_back(inline_::parse_text(c));
  return out;
}

}  // namespace md_parser
