#include "query_shape.h"

#include <vector>

namespace synhl {

namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '?' || c == '!' || c == '#' || c == '@' || c == '/' || c == '$';
}

// One open parenthesis or bracket, or the file itself (a sequence of patterns).
struct Frame {
  enum class Kind : std::uint8_t { Sequence, Node, Alternation, Predicate };
  Kind kind = Kind::Sequence;
  std::uint32_t fields = 0;      // field prefixes waiting for their pattern
  bool named = false;            // Node: its type was read
  bool any = false;              // a pattern was seen
  bool earlier_nullable = true;  // every pattern before the last can match nothing
  bool last_nullable = false;    // the last pattern can match nothing
  bool quantifiable = false;     // a quantifier here would apply to the last pattern

  // A sequence or alternation of patterns that can all match nothing can itself.
  bool nullable() const { return any && earlier_nullable && last_nullable; }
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
  void pattern_done(std::size_t at, bool nullable) {
    Frame& f = frames_.back();
    if (frames_.size() == 1 || f.kind == Frame::Kind::Alternation) element(at);
    depth_ -= f.fields;
    f.fields = 0;
    if (f.any) f.earlier_nullable = f.earlier_nullable && f.last_nullable;
    f.any = true;
    f.last_nullable = nullable;
    f.quantifiable = true;
  }

  void quantifier(std::size_t at, char q) {
    Frame& f = frames_.back();
    if (!f.quantifiable) return;
    element(at);
    if (q == '+') return;
    if (f.last_nullable) {
      refuse(at, std::string("Quantifier ") + q + " on a pattern that can match nothing");
      return;
    }
    f.last_nullable = true;
  }

  void open(std::size_t at, char c) {
    deeper(at);
    frames_.back().quantifiable = false;
    Frame f;
    if (c == '[') {
      f.kind = Frame::Kind::Alternation;
    } else {
      const std::size_t k = skip_blank(at + 1);
      const char next = k < text_.size() ? text_[k] : '\0';
      if (next == '#') f.kind = Frame::Kind::Predicate;
      else if (next == '(' || next == '[' || next == '"' || next == '.') f.kind = Frame::Kind::Sequence;
      else f.kind = Frame::Kind::Node;
    }
    if (f.kind != Frame::Kind::Predicate) element(at);
    frames_.push_back(f);
  }

  void close(std::size_t at) {
    if (frames_.size() == 1) return;  // unbalanced: the compiler reports it
    const Frame f = frames_.back();
    frames_.pop_back();
    depth_ -= f.fields + 1;
    if (f.kind == Frame::Kind::Predicate) {
      frames_.back().quantifiable = false;
      return;
    }
    pattern_done(at, f.kind != Frame::Kind::Node && f.nullable());
  }

  std::size_t skip_blank(std::size_t k) const {
    while (k < text_.size()) {
      const char c = text_[k];
      if (c == ';') {
        while (k < text_.size() && text_[k] != '\n') ++k;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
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
    if (c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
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
      ++pos_;
      if (frames_.back().kind != Frame::Kind::Predicate) {
        element(at);
        pattern_done(at, false);
      }
    } else if (is_name_char(c)) {
      while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
      word(at, text_.substr(at, pos_ - at));
    } else {
      ++pos_;  // anything else is the compiler's to judge
    }
  }

  void word(std::size_t at, std::string_view w) {
    Frame& f = frames_.back();
    if (pos_ < text_.size() && text_[pos_] == ':') {  // a field prefix: the compiler recurses into its pattern
      ++pos_;
      ++f.fields;
      deeper(at);
    } else if (f.kind == Frame::Kind::Predicate || w.front() == '@' || w == ".") {
      // Arguments, captures and anchors: the last pattern stays the one a quantifier applies to.
    } else if (w.front() == '!') {
      f.quantifiable = false;  // a negated field
    } else if (f.kind == Frame::Kind::Node && !f.named) {
      f.named = true;  // the node's type
    } else {  // a wildcard or a bare node name
      element(at);
      pattern_done(at, false);
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::size_t elements_ = 0;
  std::vector<Frame> frames_;
  std::optional<QueryShapeError> error_;
};

}  // namespace

std::optional<QueryShapeError> check_query_shape(std::string_view text) { return Scanner(text).run(); }

}  // namespace synhl
