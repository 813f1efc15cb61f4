#pragma once
// ParseError: what the reader expected, what it found, and where (a byte offset of the whole
// diagram text). Parsed<T>: a reader's value or its error. The public entry only shows the
// display text; tests and the statement readers work with the fields.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/fatal.h"

namespace libdiag::parse {

struct ParseError {
  std::string expected;
  std::string found;
  size_t byte = 0;

  // "expected {}, found {} at byte {}", each field written plainly.
  std::string message() const;
  bool operator==(const ParseError&) const = default;
};

inline ParseError make_error(std::string_view expected, std::string_view found, size_t byte) {
  return ParseError{std::string(expected), std::string(found), byte};
}

template <class T>
class [[nodiscard]] Parsed {
 public:
  Parsed(T value) : v_(std::in_place_index<0>, std::move(value)) {}       // NOLINT: implicit
  Parsed(ParseError e) : v_(std::in_place_index<1>, std::move(e)) {}      // NOLINT: implicit

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & {
    if (!ok()) base::fatal("Parsed::value on an error");
    return std::get<0>(v_);
  }
  T&& value() && {
    if (!ok()) base::fatal("Parsed::value on an error");
    return std::get<0>(std::move(v_));
  }
  const T& value() const& {
    if (!ok()) base::fatal("Parsed::value on an error");
    return std::get<0>(v_);
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const ParseError& error() const {
    if (ok()) base::fatal("Parsed::error on a value");
    return std::get<1>(v_);
  }

 private:
  std::variant<T, ParseError> v_;
};

// A step that yields nothing on success.
struct Done {};
using Step = Parsed<Done>;
inline Step done() { return Done{}; }

}  // namespace libdiag::parse
