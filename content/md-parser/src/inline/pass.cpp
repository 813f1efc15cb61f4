#include "inline/pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"
#include "render/inline_stream.h"

namespace md_parser::inline_ {
namespace {

namespace k = inline_kind;

bool is_ascii_punctuation(unsigned char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Three delimiters: the text of each piece of a run that opens nothing.
constexpr const char* kRun3(char d) { return d == '*' ? "***" : "___"; }

// The bytes at which the main loop stops; everything else is pushed as text in runs.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> t{};
  for (const char c : {'\n', '\\', '`', '*', '_', '~', '$', '!', '<', '['}) {
    t[static_cast<unsigned char>(c)] = true;
  }
  return t;
}();

// Appends s with every invalid UTF-8 sequence as U+FFFD. s starts and ends on the boundaries
// of the text's characters (every special character is ASCII, and an invalid sequence never
// takes an ASCII byte in).
void append_clean(std::string& out, std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t run = i;
    while (run < s.size() && static_cast<unsigned char>(s[run]) < 0x80) ++run;
    out.append(s.data() + i, run - i);
    i = run;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x80) {
      const base::Utf8Step step = base::utf8_next(s, i);
      if (step.valid) out.append(s.data() + i, step.length);
      else base::utf8_append(out, base::kReplacementChar);
      i += step.length;
    }
  }
}

// The end of the run of c that starts at i, eight bytes at a time.
std::size_t end_of_run(std::string_view s, std::size_t i, char c) {
  const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(c);
  while (i + 8 <= s.size()) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word != pattern) break;
    i += 8;
  }
  while (i < s.size() && s[i] == c) ++i;
  return i;
}

bool is_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::size_t find_byte(std::string_view s, std::size_t from, char c) {
  if (from >= s.size()) return s.size();
  const void* hit = std::memchr(s.data() + from, c, s.size() - from);
  return hit == nullptr ? s.size() : static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
}

// Buffers above this many bytes are given back when a parse ends, so that a thread that once
// parsed a long text does not hold memory of its size.
constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 18;

template <class T>
void release_if_large(T& buffer) {
  if (buffer.capacity() * sizeof(typename T::value_type) > kKeptBufferBytes) T().swap(buffer);
}

struct ThreadLevels {
  std::vector<std::unique_ptr<LevelBuffers>> levels;
  bool busy = false;
};
thread_local ThreadLevels t_levels;

}  // namespace

LevelSet::LevelSet() : levels_(t_levels.busy ? &own_ : &t_levels.levels) {
  if (levels_ != &own_) t_levels.busy = true;
}

LevelSet::~LevelSet() {
  if (levels_ == &own_) return;
  for (const auto& b : *levels_) {
    release_if_large(b->pending);
    release_if_large(b->scratch);
    release_if_large(b->squares);
    release_if_large(b->rounds);
    release_if_large(b->pairs);
    release_if_large(b->ticks);
    release_if_large(b->seen);
  }
  t_levels.busy = false;
}

LevelBuffers& LevelSet::level(std::size_t depth) {
  auto& levels = *levels_;
  while (levels.size() <= depth) levels.push_back(std::make_unique<LevelBuffers>());
  return *levels[depth];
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

template <class Sink>
Pass<Sink>::Pass(std::string_view text, std::size_t depth, Context<Sink>& context)
    : text_(text), depth_(depth), ctx_(context), sink_(context.sink), buf_(context.level(depth)) {
  buf_.pending.clear();
}

template <class Sink>
void Pass<Sink>::run() {
  const std::size_t size = text_.size();
  while (pos_ < size) {
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (!kSpecial[c]) {
      std::size_t end = pos_ + 1;
      while (end < size && !kSpecial[static_cast<unsigned char>(text_[end])]) ++end;
      ctx_.steps += end - pos_;
      push_text(pos_, end);
      pos_ = end;
      continue;
    }
    ++ctx_.steps;
    switch (c) {
      case '\n': line_feed(); break;
      case '\\': backslash(); break;
      case '`': backtick(); break;
      case '*':
      case '_': emphasis(static_cast<char>(c)); break;
      case '~': tilde(); break;
      case '$': dollar(); break;
      case '!': exclamation(); break;
      case '<': less_than(); break;
      default: left_bracket(); break;
    }
  }
  flush();
}

template <class Sink>
void Pass<Sink>::nested(std::size_t from, std::size_t to) {
  Pass inner(text_.substr(from, to - from), depth_ + 1, ctx_);
  inner.run();
}

// ---- characters -------------------------------------------------------------------------------

template <class Sink>
char32_t Pass<Sink>::char_at(std::size_t i) const {
  const auto b = static_cast<unsigned char>(text_[i]);
  if (b < 0x80) return b;
  return base::utf8_next(text_, i).scalar;  // U+FFFD when invalid
}

template <class Sink>
std::size_t Pass<Sink>::char_length(std::size_t i) const {
  if (static_cast<unsigned char>(text_[i]) < 0x80) return 1;
  return base::utf8_next(text_, i).length;
}

// The character that ends just before byte i (i > 0). A lead byte always starts a character
// when the text is read forwards, so a well-formed sequence found by stepping back is the
// character a forward reading has there; anything else is part of an invalid sequence.
template <class Sink>
char32_t Pass<Sink>::char_before(std::size_t i) const {
  const auto last = static_cast<unsigned char>(text_[i - 1]);
  if (last < 0x80) return last;
  std::size_t lead = i - 1;
  while (lead > 0 && i - lead < 4 && is_continuation(static_cast<unsigned char>(text_[lead]))) {
    --lead;
  }
  const base::Utf8Step step = base::utf8_next(text_, lead);
  return step.valid && lead + step.length == i ? step.scalar : base::kReplacementChar;
}

template <class Sink>
bool Pass<Sink>::at_least_two_chars(std::size_t from) const {
  return from < text_.size() && from + char_length(from) < text_.size();
}

template <class Sink>
std::string_view Pass<Sink>::clean(std::size_t from, std::size_t to, std::string& scratch) const {
  const std::string_view s = text_.substr(from, to - from);
  if (is_ascii(s) || base::utf8_is_valid(s)) return s;
  scratch.clear();
  append_clean(scratch, s);
  return scratch;
}

// ---- pending text ----------------------------------------------------------------------------
//
// Pending text is mostly a stretch of the text as it stands: it is kept as a view of the text
// and copied into the level's buffer only when it stops being one (an escape, invalid UTF-8, a
// piece that does not follow on).

template <class Sink>
bool Pass<Sink>::pending_empty() const {
  return buffered_ ? buf_.pending.empty() : pending_view_.empty();
}

template <class Sink>
std::string& Pass<Sink>::pending_buffer() {
  if (!buffered_) {
    buf_.pending.assign(pending_view_);
    buffered_ = true;
  }
  return buf_.pending;
}

template <class Sink>
bool Pass<Sink>::view_ends_at(std::size_t at) const {
  return pending_view_.data() + pending_view_.size() == text_.data() + at;
}

template <class Sink>
void Pass<Sink>::push(char c) {
  if (pending_empty()) {
    pending_start_ = pos_;
    buffered_ = false;
    pending_view_ = text_.substr(pos_, 0);
  }
  if (!buffered_) {
    const std::size_t end = pending_start_ + pending_view_.size();
    if (end < text_.size() && text_[end] == c) {
      pending_view_ = text_.substr(pending_start_, pending_view_.size() + 1);
      return;
    }
  }
  pending_buffer() += c;
}

template <class Sink>
void Pass<Sink>::push_text(std::size_t from, std::size_t to) {
  const std::string_view slice = text_.substr(from, to - from);
  const bool clean_already = is_ascii(slice) || base::utf8_is_valid(slice);
  if (pending_empty()) {
    pending_start_ = from;
    buffered_ = !clean_already;
    pending_view_ = clean_already ? slice : std::string_view();
    if (!clean_already) {
      buf_.pending.clear();
      append_clean(buf_.pending, slice);
    }
    return;
  }
  if (!buffered_ && clean_already && view_ends_at(from)) {
    pending_view_ = text_.substr(pending_start_, to - pending_start_);
    return;
  }
  append_clean(pending_buffer(), slice);
}

template <class Sink>
void Pass<Sink>::flush() {
  if (pending_empty()) return;
  sink_.text(buffered_ ? std::string_view(buf_.pending) : pending_view_, pending_start_, pos_);
  buf_.pending.clear();
  pending_view_ = {};
  buffered_ = false;
}

// ---- constructs -------------------------------------------------------------------------------

template <class Sink>
void Pass<Sink>::line_feed() {
  std::string_view pending = buffered_ ? std::string_view(buf_.pending) : pending_view_;
  const bool hard = pending.ends_with("  ") || pending.ends_with('\\');
  if (hard) {
    while (!pending.empty() && (pending.back() == ' ' || pending.back() == '\\')) {
      pending.remove_suffix(1);
    }
  } else {
    pending = base::trim_white_space_end(pending);
  }
  if (buffered_) buf_.pending.resize(pending.size());
  else pending_view_ = pending;
  // The text keeps the range of what was pending before the trim.
  flush();
  sink_.line_break(hard, pos_);
  ++pos_;
}

template <class Sink>
void Pass<Sink>::backslash() {
  if (pos_ + 1 < text_.size() && is_ascii_punctuation(static_cast<unsigned char>(text_[pos_ + 1]))) {
    push(text_[pos_ + 1]);
    pos_ += 2;
  } else {
    push('\\');
    ++pos_;
  }
}

template <class Sink>
void Pass<Sink>::backtick() {
  const std::size_t at = pos_;
  const std::size_t m = run_length(at, '`', true);
  flush();
  const std::size_t close = find_code_close(at + m, m);
  if (close == kNone) {
    for (std::size_t i = 0; i < m; ++i) push('`');
    pos_ += m;
    return;
  }
  std::string& content = buf_.scratch;
  content.clear();
  append_clean(content, text_.substr(at + m, close - (at + m)));
  std::replace(content.begin(), content.end(), '\n', ' ');
  std::string_view shown = content;
  if (shown.size() >= 3 && shown.front() == ' ' && shown.back() == ' ') {
    shown = shown.substr(1, shown.size() - 2);
  }
  sink_.code(shown, at, close + m);
  pos_ = close + m;
}

template <class Sink>
void Pass<Sink>::emphasis(char d) {
  const std::size_t at = pos_;
  if (!can_nest()) {  // deeper marks are text
    push(d);
    ++pos_;
    return;
  }
  const std::size_t r = run_length(at, d, true);
  const std::size_t n = std::min<std::size_t>(r, 3);
  flush();
  std::size_t close = find_emphasis_close(at + n, d, n);
  if (close != kNone) return emphasis_span(at, r, n, close);
  // The group is text. Inside a long run each next group tries the same search; while those
  // fail too the groups follow one another as text pieces (each try flushes the group before
  // it), reported at once.
  std::size_t group_at = at;
  std::size_t group_n = n;
  std::size_t pieces = 0;
  pos_ = at + n;
  while (group_n == 3 && pos_ < run_end_ && run_char_ == d) {
    ++ctx_.steps;
    const std::size_t next_r = run_end_ - pos_;
    const std::size_t next_n = std::min<std::size_t>(next_r, 3);
    // The search of a group of three starts in the run: its rest is the one candidate, as the
    // first search (which failed) marked the run's end. A shorter last group searches anew.
    if (next_n == 3) close = d == '*' && next_r == 6 ? pos_ + 3 : kNone;
    else close = find_emphasis_close(pos_ + next_n, d, next_n);
    ++pieces;
    if (close != kNone) {
      sink_.repeated(std::string_view(kRun3(d)), pieces, at);
      return emphasis_span(pos_, next_r, next_n, close);
    }
    group_at = pos_;
    group_n = next_n;
    pos_ += next_n;
  }
  if (pieces > 0) sink_.repeated(std::string_view(kRun3(d)), pieces, at);
  pending_start_ = group_at;
  buffered_ = false;
  pending_view_ = text_.substr(group_at, group_n);
}

// The span opened by the n delimiters at `at` (a run of r) and closed at `close`.
template <class Sink>
void Pass<Sink>::emphasis_span(std::size_t at, std::size_t r, std::size_t n, std::size_t close) {
  const Container kind = r == 1   ? Container::Emphasis
                         : r == 2 ? Container::Strong
                                  : Container::StrongEmphasis;
  sink_.open(Open{kind, {}, {}});
  nested(at + n, close);
  sink_.close(at, close + n);
  pos_ = close + n;
}

template <class Sink>
void Pass<Sink>::tilde() {
  const std::size_t at = pos_;
  if (!is(at + 1, '~')) {
    push('~');
    ++pos_;
    return;
  }
  std::size_t close = kNone;
  if (can_nest()) {
    flush();
    if (at_least_two_chars(at + 2)) close = find_pair(at + 2, '~', strike_failed_);
  }
  if (close == kNone) {
    push('~');
    push('~');
    pos_ += 2;
    return;
  }
  sink_.open(Open{Container::Strike, {}, {}});
  nested(at + 2, close);
  sink_.close(at, close + 2);
  pos_ = close + 2;
}

template <class Sink>
void Pass<Sink>::dollar() {
  const std::size_t at = pos_;
  flush();
  if (at + 1 >= text_.size() || base::is_white_space(char_at(at + 1))) {
    push('$');
    ++pos_;
    return;
  }
  if (text_[at + 1] == '$') {
    std::size_t close = kNone;
    if (at_least_two_chars(at + 2)) close = find_pair(at + 2, '$', display_failed_);
    if (close == kNone) {
      push('$');
      push('$');
      pos_ += 2;
      return;
    }
    sink_.math(clean(at + 2, close, buf_.scratch), true, at, close + 2);
    pos_ = close + 2;
    return;
  }
  const std::size_t close = find_inline_math_close(at + 1);
  if (close == kNone) {
    push('$');
    ++pos_;
    return;
  }
  sink_.math(clean(at + 1, close, buf_.scratch), false, at, close + 1);
  pos_ = close + 1;
}

template <class Sink>
void Pass<Sink>::exclamation() {
  const std::size_t at = pos_;
  if (!is(at + 1, '[')) {
    push('!');
    ++pos_;
    return;
  }
  flush();
  if (can_nest() && link(at + 1, at, Container::Image)) return;
  // A following "[" is then tried as a link of its own.
  push('!');
  ++pos_;
}

template <class Sink>
void Pass<Sink>::less_than() {
  const std::size_t at = pos_;
  flush();
  const std::size_t close = find_angle_close(at + 1);
  if (close == kNone) {
    push('<');
    ++pos_;
    return;
  }
  const std::string_view s = clean(at + 1, close, buf_.scratch);
  const bool autolink = s.find("://") != std::string_view::npos ||
                        (s.find('@') != std::string_view::npos &&
                         s.find(' ') == std::string_view::npos);
  if (autolink) sink_.autolink(s, at, close + 1);
  else sink_.html(s, at, close + 1);
  pos_ = close + 1;
}

template <class Sink>
void Pass<Sink>::left_bracket() {
  const std::size_t at = pos_;
  flush();
  if (is(at + 1, '[') && wiki_link()) return;
  if (can_nest() && link(at, at, Container::Link)) return;
  push('[');
  ++pos_;
}

template <class Sink>
bool Pass<Sink>::wiki_link() {
  const std::size_t at = pos_;
  // The scan ends at the first "]"; a line feed, a "[" or the end means no wiki link (so two
  // scans never cover the same characters).
  std::size_t j = at + 2;
  for (; j < text_.size(); ++j) {
    ++ctx_.steps;
    const char c = text_[j];
    if (c == '\n' || c == '[') return false;
    if (c == ']') break;
  }
  if (j >= text_.size() || !is(j + 1, ']')) return false;
  const std::string_view inner = clean(at + 2, j, buf_.scratch);
  const std::size_t bar = inner.find('|');
  const std::string_view target = base::trim_white_space(inner.substr(0, bar));
  const std::string_view label =
      bar == std::string_view::npos ? target : base::trim_white_space(inner.substr(bar + 1));
  if (target.empty()) return false;
  sink_.wiki_link(target, label.empty() ? target : label, at, j + 2);
  pos_ = j + 2;
  return true;
}

// "[" label "](" destination ")" with the "[" at `open`; the construct starts at `from` (the
// "!" of an image). Reports it and moves past it, or reports nothing.
template <class Sink>
bool Pass<Sink>::link(std::size_t open, std::size_t from, Container kind) {
  const std::size_t close = matching(open);
  if (close == kNone || !is(close + 1, '(')) return false;
  const std::size_t paren_close = matching(close + 1);
  if (paren_close == kNone) return false;
  const std::string_view dest =
      base::trim_white_space(clean(close + 2, paren_close, buf_.scratch));
  Open parts{kind, {}, {}};
  const std::size_t gt = dest.find('>');
  if (dest.starts_with('<') && gt != std::string_view::npos) {
    parts.url = dest.substr(1, gt - 1);
    parts.title_source = dest.substr(gt + 1);
  } else {
    const std::size_t blank = dest.find_first_of(" \t");
    parts.url = dest.substr(0, blank);
    if (blank != std::string_view::npos) parts.title_source = dest.substr(blank);
  }
  sink_.open(parts);
  nested(open + 1, close);
  sink_.close(from, paren_close + 1);
  pos_ = paren_close + 1;
  return true;
}

// ---- searches ---------------------------------------------------------------------------------

template <class Sink>
std::size_t Pass<Sink>::run_length(std::size_t i, char c, bool remember) {
  if (c == run_char_ && i >= run_start_ && i < run_end_) return run_end_ - i;
  const std::size_t j = end_of_run(text_, i, c);
  ctx_.steps += j - i;
  if (remember) {
    run_char_ = c;
    run_start_ = i;
    run_end_ = j;
  }
  return j - i;
}

// The first run of exactly m backticks at or after `from`. `from` follows a whole run, so the
// runs from there on are whole runs of the text, which the table lists.
template <class Sink>
std::size_t Pass<Sink>::find_code_close(std::size_t from, std::size_t m) {
  ++ctx_.steps;
  if (!ticked_) list_ticks();
  if (text_.size() <= std::numeric_limits<std::uint32_t>::max()) {
    const auto& ticks = buf_.ticks;
    const auto key = std::pair<std::uint32_t, std::uint32_t>(static_cast<std::uint32_t>(m),
                                                             static_cast<std::uint32_t>(from));
    const auto it = std::lower_bound(ticks.begin(), ticks.end(), key);
    return it != ticks.end() && it->first == m ? it->second : kNone;
  }
  for (std::size_t j = from; j < text_.size();) {  // a text of 4 GiB or more has no table
    const std::size_t tick = find_byte(text_, j, '`');
    if (tick == text_.size()) break;
    const std::size_t run = run_length(tick, '`', false);
    if (run == m) return tick;
    j = tick + run;
  }
  return kNone;
}

template <class Sink>
void Pass<Sink>::list_ticks() {
  ticked_ = true;
  auto& ticks = buf_.ticks;
  ticks.clear();
  if (text_.size() > std::numeric_limits<std::uint32_t>::max()) return;
  ctx_.steps += text_.size();
  for (std::size_t i = find_byte(text_, 0, '`'); i < text_.size(); i = find_byte(text_, i, '`')) {
    const std::size_t j = end_of_run(text_, i, '`');
    ticks.emplace_back(static_cast<std::uint32_t>(j - i), static_cast<std::uint32_t>(i));
    i = j;
  }
  std::sort(ticks.begin(), ticks.end());
}

// The first run of exactly n delimiters d from `from` on; a backslash skips itself and the next
// character, runs of another length are skipped whole, and for "_" the content before the
// closing run must hold more than white space.
template <class Sink>
std::size_t Pass<Sink>::find_emphasis_close(std::size_t from, char d, std::size_t n) {
  // Every position a search of this kind passes is marked. A later search (from further right)
  // that reaches a marked position walks on from there as the earlier one did; that one found
  // nothing (a search that finds its close is never followed by one that reaches its
  // positions), and whatever this one's content so far, it accepts no closing run that the
  // earlier one turned down: so the search ends there.
  if (!seen_ready_) {
    buf_.seen.assign(text_.size(), 0);
    seen_ready_ = true;
  }
  const auto kind = static_cast<std::uint8_t>(1u << ((d == '_' ? 3 : 0) + n - 1));
  bool only_space = true;  // the content so far is white space ("_" needs more)
  std::size_t j = from;
  while (j < text_.size()) {
    ++ctx_.steps;
    if (buf_.seen[j] & kind) break;
    buf_.seen[j] |= kind;
    const auto c = static_cast<unsigned char>(text_[j]);
    if (c == '\\') {
      only_space = false;
      j += 1 + (j + 1 < text_.size() ? char_length(j + 1) : 1);
      continue;
    }
    if (c == static_cast<unsigned char>(d)) {
      const std::size_t run = run_length(j, d, false);
      if (run == n && (d != '_' || !only_space)) return j;
      only_space = false;
      j += run;
      continue;
    }
    if (c < 0x80) {
      if (only_space && !base::is_white_space(c)) only_space = false;
      ++j;
    } else {
      const base::Utf8Step step = base::utf8_next(text_, j);
      if (only_space && !base::is_white_space(step.valid ? step.scalar : base::kReplacementChar)) {
        only_space = false;
      }
      j += step.length;
    }
  }
  return kNone;
}

template <class Sink>
std::size_t Pass<Sink>::find_pair(std::size_t from, char c, std::size_t& failed_from) {
  if (failed_from != kNone && from >= failed_from) return kNone;
  for (std::size_t j = from; j + 1 < text_.size();) {
    const std::size_t hit = find_byte(text_, j, c);
    ctx_.steps += hit - j + 1;
    if (hit + 1 >= text_.size()) break;
    if (text_[hit + 1] == c) return hit;
    j = hit + 1;
  }
  failed_from = from;
  return kNone;
}

template <class Sink>
std::size_t Pass<Sink>::find_inline_math_close(std::size_t from) {
  // Whether a "$" closes depends only on its neighbours, so a failure from further left holds.
  if (math_failed_ != kNone && from >= math_failed_) return kNone;
  for (std::size_t j = from; j < text_.size(); ++j) {
    const std::size_t hit = find_byte(text_, j, '$');
    ctx_.steps += hit - j + 1;
    if (hit == text_.size()) break;
    j = hit;
    if (is(j + 1, '$')) continue;
    if (base::is_white_space(char_before(j))) continue;
    return j;
  }
  math_failed_ = from;
  return kNone;
}

template <class Sink>
std::size_t Pass<Sink>::find_angle_close(std::size_t from) {
  if (angle_failed_ != kNone && from >= angle_failed_ && from < angle_stop_) return kNone;
  std::size_t j = from;
  for (; j < text_.size(); ++j) {
    ++ctx_.steps;
    if (text_[j] == '\n') break;
    if (text_[j] == '>') return j;
  }
  angle_failed_ = from;
  angle_stop_ = j;
  return kNone;
}

// The close that matches the bracket at `open`: the first "]" (or ")") after it at depth 0,
// a backslash skipping the next character. An opener after the last close of its kind has
// none. Otherwise brackets are matched by scanning forward from the opener while each scan
// stays short and all of them within about twice the text; past that the pass walks the text
// once and keeps every matched pair (hostile texts of many open brackets).
template <class Sink>
std::size_t Pass<Sink>::matching(std::size_t open) {
  std::size_t& last = text_[open] == '[' ? last_square_close_ : last_round_close_;
  if (last == kUnknown) {
    const char close = text_[open] == '[' ? ']' : ')';
    const std::size_t at = text_.rfind(close);
    last = at == std::string_view::npos ? kNone : at;
  }
  if (last == kNone || last < open) return kNone;
  // Counted from the start of the text, the backslashes pair up; a bracket after an odd run of
  // them is escaped, so the walk skips it. The main loop takes such a one as escaped too and
  // hardly ever asks about it; it is matched by a scan of its own.
  std::size_t backslashes = 0;
  while (backslashes < open && text_[open - 1 - backslashes] == '\\') ++backslashes;
  const bool walked = backslashes % 2 == 0 && text_.size() <= std::numeric_limits<std::uint32_t>::max();
  if (walked && !matched_ && scan_budget_ == kNone) scan_budget_ = 2 * text_.size() + 64;
  if (walked && !matched_) {
    std::size_t budget = std::min(scan_budget_, kLongestScan);
    const std::size_t before = budget;
    const std::size_t close = scan_close(open, budget);
    scan_budget_ -= before - budget;
    if (close != kUnknown) return close;
    match_brackets();
  }
  if (walked) {
    const auto& pairs = buf_.pairs;
    const auto it = std::lower_bound(
        pairs.begin(), pairs.end(), open,
        [](const std::pair<std::uint32_t, std::uint32_t>& p, std::size_t at) { return p.first < at; });
    return it != pairs.end() && it->first == open ? it->second : kNone;
  }
  std::size_t unlimited = kNone;
  return scan_close(open, unlimited);
}

// The matching close by a scan from `open`, taking each byte it reads from `budget`; kUnknown
// when the budget runs out first.
template <class Sink>
std::size_t Pass<Sink>::scan_close(std::size_t open, std::size_t& budget) {
  const char o = text_[open];
  const char c = o == '[' ? ']' : ')';
  std::size_t depth = 0;
  for (std::size_t j = open + 1; j < text_.size(); ++j) {
    if (budget == 0) return kUnknown;
    --budget;
    ++ctx_.steps;
    const char x = text_[j];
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

template <class Sink>
void Pass<Sink>::match_brackets() {
  // Scanning from an opener for the close at depth 0 (a backslash skipping the next character)
  // finds the close that pops the opener off a stack in one walk over the text. Only matched
  // pairs are kept; an opener without a pair is known by its absence. (A text of 4 GiB or more
  // has no table: every bracket is then matched by a scan.)
  matched_ = true;
  auto& pairs = buf_.pairs;
  auto& squares = buf_.squares;
  auto& rounds = buf_.rounds;
  pairs.clear();
  squares.clear();
  rounds.clear();
  if (text_.size() > std::numeric_limits<std::uint32_t>::max()) return;
  ctx_.steps += text_.size();
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      squares.push_back(static_cast<std::uint32_t>(i));
    } else if (c == '(') {
      rounds.push_back(static_cast<std::uint32_t>(i));
    } else if (c == ']' || c == ')') {
      auto& stack = c == ']' ? squares : rounds;
      if (!stack.empty()) {
        pairs.emplace_back(stack.back(), static_cast<std::uint32_t>(i));
        stack.pop_back();
      }
    }
  }
  std::sort(pairs.begin(), pairs.end());
}

// ---- the tree sink ----------------------------------------------------------------------------

void TreeSink::add(MdInline node, std::size_t from, std::size_t to) {
  if (!frames_.empty()) {
    frames_.back().children.push_back(std::move(node));
    return;
  }
  out_.nodes.push_back(std::move(node));
  out_.ranges.emplace_back(from, to);
}

void TreeSink::text(std::string_view text, std::size_t from, std::size_t to) {
  add(MdInline{k::Text{std::string(text)}}, from, to);
}

void TreeSink::repeated(std::string_view text, std::size_t count, std::size_t from) {
  for (std::size_t i = 0; i < count; ++i) {
    add(MdInline{k::Text{std::string(text)}}, from + i * text.size(), from + (i + 1) * text.size());
  }
}

void TreeSink::line_break(bool hard, std::size_t at) {
  if (hard) add(MdInline{k::HardBreak{}}, at, at + 1);
  else add(MdInline{k::SoftBreak{}}, at, at + 1);
}

void TreeSink::code(std::string_view content, std::size_t from, std::size_t to) {
  add(MdInline{k::Code{std::string(content)}}, from, to);
}

void TreeSink::html(std::string_view inside, std::size_t from, std::size_t to) {
  std::string html;
  html.reserve(inside.size() + 2);
  html += '<';
  html += inside;
  html += '>';
  add(MdInline{k::Html{std::move(html)}}, from, to);
}

void TreeSink::math(std::string_view source, bool display, std::size_t from, std::size_t to) {
  if (display) add(MdInline{k::DisplayMath{std::string(source)}}, from, to);
  else add(MdInline{k::Math{std::string(source)}}, from, to);
}

void TreeSink::autolink(std::string_view address, std::size_t from, std::size_t to) {
  std::vector<MdInline> label;
  label.push_back(MdInline{k::Text{std::string(address)}});
  add(MdInline{k::Link{std::move(label), std::string(address), std::nullopt}}, from, to);
}

void TreeSink::wiki_link(std::string_view target, std::string_view shown, std::size_t from,
                         std::size_t to) {
  std::vector<MdInline> label;
  label.push_back(MdInline{k::Text{std::string(shown)}});
  std::string url = "wiki:";
  url += target;
  add(MdInline{k::Link{std::move(label), std::move(url), std::nullopt}}, from, to);
}

void TreeSink::open(const Open& open) {
  Frame frame{open.kind, {}, std::nullopt, {}};
  if (open.kind == Container::Link || open.kind == Container::Image) {
    frame.url = std::string(open.url);
    frame.title = parse_link_title(open.title_source);
  }
  frames_.push_back(std::move(frame));
}

void TreeSink::close(std::size_t from, std::size_t to) {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  MdInline node;
  switch (frame.kind) {
    case Container::Emphasis: node.value = k::Emphasis{std::move(frame.children)}; break;
    case Container::Strong: node.value = k::Strong{std::move(frame.children)}; break;
    case Container::StrongEmphasis:
      node.value = k::StrongEmphasis{std::move(frame.children)};
      break;
    case Container::Strike: node.value = k::Strike{std::move(frame.children)}; break;
    case Container::Link:
      node.value = k::Link{std::move(frame.children), std::move(frame.url), std::move(frame.title)};
      break;
    case Container::Image:
      node.value = k::Image{std::move(frame.children), std::move(frame.url), std::move(frame.title)};
      break;
  }
  add(std::move(node), from, to);
}

template class Pass<TreeSink>;
template class Pass<render::HtmlSink>;

// ---- entry points -----------------------------------------------------------------------------

PassOutput parse_counting(std::string_view text, std::size_t& steps) {
  TreeSink sink;
  steps += parse_into(text, sink);
  return sink.take();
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
