#pragma once
// Typed decoding: Decode<T>::read(reader, out) reads one T at the reader's position, straight
// from the tokens. Decode<T>::expecting() names T in invalid-type errors.
//
// Each kind may say the fewest bytes of text a value of it takes when it reads
// (Codec::min_text(); json::min_text<Codec>() gives it, 1 when the kind does not say): a list's
// count from its text is bounded by it, so a malformed list gets no room beyond what a list of
// its text that reads could need.
//
// Kinds provided here:
//   std::string "a string"   bool "a boolean"   uint32_t "u32"   uint64_t "u64"   UsizeCodec "usize"
//   int64_t "i64"   double "f64" (integers convert)   json::Value (anything, null included)
//   std::vector<T> "a sequence"   std::optional<T> (null gives nothing)
//   std::map<std::string, T> "a map" (a repeated key keeps the later value)
// Records (json/record.h) and the envelopes (json/envelopes.h) add their own.
//
//   base::Result<T> from_text(text)   the whole text must be exactly one T (white space around it
//                                     allowed); errors carry " at line L column C".
//   from_owned_text<T>(std::move(s))  the same of a text given away: a json::RawValue in it that
//                                     is most of the text keeps the text rather than a copy

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/list_chunks.h"
#include "json/reader.h"
#include "json/value.h"

namespace json {

template <class T>
struct Decode;

// The fewest bytes of text a value read by Codec takes when it reads without error.
template <class Codec>
constexpr std::size_t min_text() {
  if constexpr (requires { { Codec::min_text() } -> std::convertible_to<std::size_t>; }) {
    return Codec::min_text();
  } else {
    return 1;  // any JSON value takes a byte
  }
}

template <>
struct Decode<std::string> {
  static std::string expecting() { return "a string"; }
  static constexpr std::size_t min_text() { return 2; }  // ""
  static bool read(Reader& r, std::string& out) { return r.read_string(out); }
};

template <>
struct Decode<bool> {
  static std::string expecting() { return "a boolean"; }
  static constexpr std::size_t min_text() { return 4; }  // true
  static bool read(Reader& r, bool& out) { return r.read_bool(out); }
};

template <>
struct Decode<Value> {
  static std::string expecting() { return "any valid JSON value"; }
  static bool read(Reader& r, Value& out) { return r.read_value(out); }
};

namespace detail {

// Integer kinds accept only integers written without fraction or exponent, within range; "-0"
// is one of them (0, for the unsigned kinds too), "-0.0" and "-0e0" are not.
template <class Int>
bool read_integer(Reader& r, Int& out, std::string_view word) {
  Number n;
  if (!r.read_number(n, word)) return false;
  switch (n.form) {
    case Number::Form::Float:
      if (n.minus_zero) {
        out = 0;
        return true;
      }
      return r.fail("invalid type: " + Reader::describe(n) + ", expected " + std::string(word));
    case Number::Form::Unsigned:
      if (n.u > static_cast<uint64_t>(std::numeric_limits<Int>::max()))
        return r.fail_invalid_value(Reader::describe(n), word);
      out = static_cast<Int>(n.u);
      return true;
    case Number::Form::Signed:
      if constexpr (std::numeric_limits<Int>::is_signed) {
        if (n.i >= static_cast<int64_t>(std::numeric_limits<Int>::min())) {
          out = static_cast<Int>(n.i);
          return true;
        }
      }
      return r.fail_invalid_value(Reader::describe(n), word);
  }
  return false;
}

}  // namespace detail

template <>
struct Decode<uint32_t> {
  static std::string expecting() { return "u32"; }
  static bool read(Reader& r, uint32_t& out) { return detail::read_integer(r, out, "u32"); }
};

template <>
struct Decode<uint64_t> {
  static std::string expecting() { return "u64"; }
  static bool read(Reader& r, uint64_t& out) { return detail::read_integer(r, out, "u64"); }
};

// Counts held as unsigned 64-bit whose errors name a kind of their own.
struct UsizeCodec {
  static std::string expecting() { return "usize"; }
  static bool read(Reader& r, uint64_t& out) { return detail::read_integer(r, out, "usize"); }
};

template <>
struct Decode<int64_t> {
  static std::string expecting() { return "i64"; }
  static bool read(Reader& r, int64_t& out) { return detail::read_integer(r, out, "i64"); }
};

template <>
struct Decode<double> {
  static std::string expecting() { return "f64"; }
  static bool read(Reader& r, double& out) {
    Number n;
    if (!r.read_number(n, "f64")) return false;
    switch (n.form) {
      case Number::Form::Unsigned: out = static_cast<double>(n.u); break;
      case Number::Form::Signed: out = static_cast<double>(n.i); break;
      case Number::Form::Float: out = n.f; break;
    }
    return true;
  }
};

template <class T>
struct Decode<std::optional<T>> {
  static std::string expecting() { return "option"; }
  static constexpr std::size_t min_text() { return std::min<std::size_t>(4, json::min_text<Decode<T>>()); }  // null
  static bool read(Reader& r, std::optional<T>& out) {
    bool was_null = false;
    if (!r.take_null(was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    return Decode<T>::read(r, out.emplace());
  }
};

// A list takes exactly the room of its elements, and never holds a long list's room twice.
// Nothing is reserved from what the text claims: the first elements wait in chunks that never
// move (json/list_chunks.h), and a short list moves into its room when it ends, read in one
// walk. A list that passes what the chunks hold has the rest of its elements counted from the
// text (a quick count that checks nothing: the reading that follows checks the text, and
// succeeds only where the count is exact), is given its room, and reads the rest straight into
// it. The count is at most what the rest of the text holds of elements of Codec's min_text, so
// a malformed list (a flood of commas, numbers where records belong) asks for no more room
// than a list of its length that reads. A list that fails part-way leaves `out` empty; a
// value that is not a list leaves it as it was.
template <class T, class Codec = Decode<T>>
bool read_list(Reader& r, std::vector<T>& out) {
  if (!r.enter_array("a sequence")) return false;
  detail::ListChunks<T> chunks;
  std::vector<T> list;
  bool first = true, has = false, counted = false;
  for (;;) {
    if (!r.next_element(first, has)) break;
    if (!has) {
      if (!counted) {
        list.reserve(chunks.size());
        chunks.move_to(list);
      }
      out = std::move(list);
      return true;
    }
    if (!counted && chunks.full()) {
      list.reserve(chunks.size() + r.count_elements_left(min_text<Codec>()));
      chunks.move_to(list);
      counted = true;
    }
    if (!Codec::read(r, counted ? list.emplace_back() : chunks.emplace_back())) break;
  }
  out = std::vector<T>();
  return false;
}

template <class T>
struct Decode<std::vector<T>> {
  static std::string expecting() { return "a sequence"; }
  static constexpr std::size_t min_text() { return 2; }  // []
  static bool read(Reader& r, std::vector<T>& out) { return read_list(r, out); }
};

template <class T>
struct Decode<std::map<std::string, T>> {
  static std::string expecting() { return "a map"; }
  static constexpr std::size_t min_text() { return 2; }  // {}
  static bool read(Reader& r, std::map<std::string, T>& out) {
    if (!r.enter_object("a map")) return false;
    out.clear();
    bool first = true, has = false;
    std::string_view key;
    for (;;) {
      if (!r.next_key(first, has, key)) return false;
      if (!has) return true;
      std::string k(key);
      if (!r.colon()) return false;
      T v{};
      if (!Decode<T>::read(r, v)) return false;
      out.insert_or_assign(std::move(k), std::move(v));
    }
  }
};

// Reads the reader's whole text as exactly one T.
template <class T, class Codec = Decode<T>>
base::Result<T> read_whole(Reader& r) {
  T value{};
  if (!Codec::read(r, value) || !r.finish()) return base::Err(r.error_text());
  return value;
}

// Reads the whole text as exactly one T.
template <class T, class Codec = Decode<T>>
base::Result<T> from_text(std::string_view text) {
  Reader r(text);
  return read_whole<T, Codec>(r);
}

// The same of a text handed over: what is read may share it (see Reader's shared text).
template <class T, class Codec = Decode<T>>
base::Result<T> from_owned_text(std::string text) {
  Reader r(std::make_shared<const std::string>(std::move(text)));
  return read_whole<T, Codec>(r);
}

// The value tree is read out of line: inlined into callers, GCC 12 warns (wrongly) that the
// variant inside the result may be used uninitialised.
template <>
base::Result<Value> from_text<Value, Decode<Value>>(std::string_view text);

// The value tree of a whole text.
inline base::Result<Value> parse(std::string_view text) { return from_text<Value>(text); }

}  // namespace json
