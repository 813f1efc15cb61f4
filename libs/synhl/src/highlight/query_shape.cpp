#include "query_shape.h"

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <vector>

namespace synhl {

namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '?' || c == '!' || c == '#' || c == '@' || c == '/' || c == '$';
}

// The compiler's identifier characters (node, field, capture and predicate names); a byte of a
// multi-byte character counts too, so a name here is never shorter than the compiler's.
bool is_ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '?' || c == '!' || static_cast<unsigned char>(c) >= 0x80;
}

bool is_ident_start(char c) { return is_ident_char(c) && c != '.' && c != '?' && c != '!'; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One open parenthesis or bracket, or the file itself (a sequence of patterns).
struct Frame {
  enum class Kind : std::uint8_t { Sequence, Node, Alternation, Predicate };
  Kind kind = Kind::Sequence;
  std::uint32_t fields = 0;      // field prefixes waiting for their pattern
  std::uint32_t field_at = 0;    // where the first of them starts
  std::uint32_t anchor_at = 0;   // Node: where an anchor after the last pattern stands, if anchored
  bool anchored = false;
  bool named = false;            // Node: its type was read
  std::uint32_t patterns = 0;    // patterns seen (a predicate counts, as a pattern of no steps)
  bool earlier_empty = true;     // every pattern before the last has no steps
  bool earlier_nullable = true;  // every pattern before the last can match nothing
  bool some_earlier_empty = false;  // some pattern before the last has no steps
  bool last_empty = false;       // the last pattern has no steps
  bool last_nullable = false;    // the last pattern can match nothing (as one of no steps can)
  bool quantifiable = false;     // a quantifier or capture here would apply to the last pattern

  // A group of patterns has no steps when none of them has; it can match nothing when each of
  // them can.
  bool sequence_empty() const { return earlier_empty && (patterns == 0 || last_empty); }
  bool sequence_nullable() const { return earlier_nullable && (patterns == 0 || last_nullable); }
  // An alternation has a step between each two alternatives; the compiler follows the chain of
  // first steps through all of them, so it ends where the last alternative's chain ends, or at
  // once at an alternative of no steps.
  bool alternation_empty() const { return patterns <= 1 && last_empty; }
  bool alternation_nullable() const { return some_earlier_empty || patterns == 0 || last_nullable; }
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) { frames_.push_back(Frame{}); }

  std::optional<QueryShapeError> run() {
    while (pos_ < text_.size() && !error_) step();
    return error_;
  }

 private:
  void refuse(std::size_t at, std::string what) {
    if (!error_) error_ = QueryShapeError{static_cast<std::uint32_t>(at), std::move(what)};
  }

  // One more element that becomes a step of the compiled query (or more than one, never less).
  void element(std::size_t at) {
    if (++elements_ > kMaxQueryElements) {
      refuse(at, "More than " + std::to_string(kMaxQueryElements) + " pattern elements in one query");
    }
  }

  void deeper(std::size_t at) {
    if (++depth_ > kMaxQueryDepth) refuse(at, "Nesting deeper than " + std::to_string(kMaxQueryDepth) + " levels");
  }

  // A pattern of the current frame ended; the field prefixes before it are done. A top-level
  // pattern ends in a step of its own, and so does each alternative of an alternation.
  void pattern_done(std::size_t at, bool empty, bool nullable, bool suffixed) {
    Frame& f = frames_.back();
    if (f.fields > 0 && empty) {
      refuse(f.field_at, "Field on a pattern that holds no node");
      return;
    }
    if (frames_.size() == 1 || f.kind == Frame::Kind::Alternation) element(at);
    depth_ -= f.fields;
    f.fields = 0;
    if (f.patterns > 0) {
      f.earlier_empty = f.earlier_empty && f.last_empty;
      f.earlier_nullable = f.earlier_nullable && f.last_nullable;
      f.some_earlier_empty = f.some_earlier_empty || f.last_empty;
    }
    ++f.patterns;
    f.last_empty = empty;
    f.last_nullable = nullable || empty;
    f.quantifiable = suffixed;
    f.anchored = false;
  }

  void quantifier(std::size_t at, char q) {
    Frame& f = frames_.back();
    if (!f.quantifiable) return;
    element(at);
    // A whole top-level pattern repeated with "+" is started afresh at each node; inside
    // another pattern the cursor would go round the repetition for ever.
    const bool whole_pattern = frames_.size() == 1;
    if (f.last_nullable && (q != '+' || !whole_pattern)) {
      refuse(at, std::string("Quantifier ") + q + " on a pattern that can match nothing");
      return;
    }
    if (q != '+') f.last_nullable = true;
  }

  void capture(std::size_t at, std::string_view word) {
    // "@a@b" is two captures to the compiler.
    for (std::size_t i = 0; i < word.size();) {
      std::size_t end = i + 1;
      while (end < word.size() && word[end] != '@') ++end;
      std::string_view name = word.substr(i + 1, end - i - 1);
      std::size_t n = 0;
      while (n < name.size() && is_ident_char(name[n])) ++n;
      name = name.substr(0, n);
      if (frames_.back().kind != Frame::Kind::Predicate && frames_.back().quantifiable &&
          frames_.back().last_empty) {
        refuse(at + i, "Capture @" + std::string(name) + " on a pattern that holds no node");
        return;
      }
      if (!name.empty() && capture_names_.insert(name).second && capture_names_.size() > kMaxQueryCaptureNames) {
        refuse(at + i, "More than " + std::to_string(kMaxQueryCaptureNames) + " capture names in one query");
        return;
      }
      i = end;
    }
  }

  // A string the compiler keeps for the predicates: a predicate's name, a quoted argument
  // (unescaped) or a bare-word one. It keeps each distinct string once, whether quoted or not.
  void predicate_string(std::size_t at, std::string_view s) {
    if (predicate_strings_.insert(s).second && predicate_strings_.size() > kMaxQueryPredicateStrings) {
      refuse(at, "More than " + std::to_string(kMaxQueryPredicateStrings) + " predicate strings in one query");
    }
  }

  // A quoted argument, between its quotes as written. The compiler reads "\n", "\r", "\t" and
  // "\0" as control characters and any other escaped character as itself.
  void quoted_predicate_string(std::size_t at, std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos) {
      predicate_string(at, raw);
      return;
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == '\\' && i + 1 < raw.size()) {
        c = raw[++i];
        c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == '0' ? '\0' : c;
      }
      value += c;
    }
    unescaped_.push_back(std::move(value));
    predicate_string(at, unescaped_.back());
  }

  // A predicate's name or bare-word argument, or a character the compiler reads apart there
  // (the "#" or "." before the name; anything else misplaced is its to report).
  void predicate_word() {
    const std::size_t at = pos_;
    if (!is_ident_start(text_[pos_])) {
      ++pos_;
      return;
    }
    while (pos_ < text_.size() && is_ident_char(text_[pos_])) ++pos_;
    predicate_string(at, text_.substr(at, pos_ - at));
  }

  // What a parenthesis opens, as the compiler decides it.
  Frame::Kind opened_kind(std::size_t at) const {
    std::size_t k = skip_blank(at + 1);
    const char next = k < text_.size() ? text_[k] : '\0';
    if (next == '#' || next == '.') return Frame::Kind::Predicate;
    if (next == '(' || next == '[' || next == '"') return Frame::Kind::Sequence;
    if (!is_ident_start(next)) return Frame::Kind::Node;  // malformed: the compiler reports it
    // An old-style predicate: a name ending in "?" or "!".
    while (k < text_.size() && is_ident_char(text_[k])) ++k;
    return text_[k - 1] == '?' || text_[k - 1] == '!' ? Frame::Kind::Predicate : Frame::Kind::Node;
  }

  void open(std::size_t at, char c) {
    deeper(at);
    frames_.back().quantifiable = false;
    Frame f;
    f.kind = c == '[' ? Frame::Kind::Alternation : opened_kind(at);
    if (f.kind != Frame::Kind::Predicate) element(at);
    frames_.push_back(f);
  }

  void close(std::size_t at) {
    if (frames_.size() == 1) return;  // unbalanced: the compiler reports it
    const Frame f = frames_.back();
    frames_.pop_back();
    depth_ -= f.fields + 1;
    switch (f.kind) {
      case Frame::Kind::Predicate:
        // A pattern of no steps where a pattern stands; nothing may follow it.
        pattern_done(at, true, true, false);
        break;
      case Frame::Kind::Node:
        if (f.anchored && f.patterns > 0 && f.last_empty) {
          refuse(f.anchor_at, "Anchor after a pattern that holds no node");
          return;
        }
        pattern_done(at, false, false, true);
        break;
      case Frame::Kind::Sequence:
        pattern_done(at, f.sequence_empty(), f.sequence_nullable(), true);
        break;
      case Frame::Kind::Alternation:
        pattern_done(at, f.alternation_empty(), f.alternation_nullable(), true);
        break;
    }
  }

  std::size_t skip_blank(std::size_t k) const {
    while (k < text_.size()) {
      const char c = text_[k];
      if (c == ';') {
        while (k < text_.size() && text_[k] != '\n') ++k;
      } else if (is_blank(c)) {
        ++k;
      } else {
        break;
      }
    }
    return k;
  }

  void step() {
    const std::size_t at = pos_;
    const char c = text_[pos_];
    if (c == ';' || is_blank(c)) {
      pos_ = skip_blank(pos_);
    } else if (c == '(' || c == '[') {
      ++pos_;
      open(at, c);
    } else if (c == ')' || c == ']') {
      ++pos_;
      close(at);
    } else if (c == '*' || c == '+' || c == '?') {
      ++pos_;
      quantifier(at, c);
    } else if (c == '"') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
      const std::size_t end = std::min(pos_, text_.size());
      ++pos_;
      if (frames_.back().kind == Frame::Kind::Predicate) {
        quoted_predicate_string(at, text_.substr(at + 1, end - at - 1));
      } else {
        element(at);
        pattern_done(at, false, false, true);
      }
    } else if (frames_.back().kind == Frame::Kind::Predicate && c != '@' && (c == '#' || is_ident_char(c))) {
      predicate_word();
    } else if (c == '_' && wildcard_here()) {
      // The compiler takes the one character as a wildcard and reads what follows apart:
      // "_??" is a wildcard made optional twice.
      ++pos_;
      element(at);
      pattern_done(at, false, false, true);
    } else if (is_name_char(c)) {
      while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
      word(at, text_.substr(at, pos_ - at));
    } else {
      ++pos_;  // anything else is the compiler's to judge
    }
  }

  // Whether a pattern may start here (not a node's type, not a predicate's argument).
  bool wildcard_here() const {
    const Frame& f = frames_.back();
    return f.kind != Frame::Kind::Predicate && !(f.kind == Frame::Kind::Node && !f.named);
  }

  void word(std::size_t at, std::string_view w) {
    Frame& f = frames_.back();
    const std::size_t after = skip_blank(pos_);
    if (w.front() == '@') {
      capture(at, w);
    } else if (f.kind == Frame::Kind::Predicate) {
      // Arguments.
    } else if (after < text_.size() && text_[after] == ':') {
      // A field prefix (blanks may stand before its colon): the compiler recurses into its pattern.
      pos_ = after + 1;
      if (f.fields++ == 0) f.field_at = static_cast<std::uint32_t>(at);
      deeper(at);
    } else if (w == ".") {
      // An anchor: the last pattern stays the one a quantifier applies to.
      if (f.kind == Frame::Kind::Node) {
        f.anchored = true;
        f.anchor_at = static_cast<std::uint32_t>(at);
      }
    } else if (w.front() == '!') {
      f.quantifiable = false;  // a negated field
    } else if (f.kind == Frame::Kind::Node && !f.named) {
      f.named = true;  // the node's type
    } else {  // a wildcard or a bare node name
      element(at);
      pattern_done(at, false, false, true);
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::size_t elements_ = 0;
  std::vector<Frame> frames_;
  std::unordered_set<std::string_view> capture_names_;
  std::unordered_set<std::string_view> predicate_strings_;
  std::deque<std::string> unescaped_;  // the quoted predicate strings that held an escape
  std::optional<QueryShapeError> error_;
};

}  // namespace

std::optional<QueryShapeError> check_query_shape(std::string_view text) { return Scanner(text).run(); }

}  // namespace synhl
