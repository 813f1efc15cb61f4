#pragma once
// Records declared as field tables.
//
//   struct Point { std::string name; int64_t x = 0; std::optional<double> w; std::vector<Value> tags; };
//   template <> struct json::Record<Point> {
//     static constexpr std::string_view name = "Point";
//     static constexpr auto fields = std::tuple(
//         json::required("name", &Point::name),
//         json::required("x", &Point::x),
//         json::optional("w", &Point::w),          // member is std::optional<...>
//         json::defaulted("tags", &Point::tags));  // absent gives the empty value
//   (an optional member may also be a std::unique_ptr, for records that nest themselves)
//   };
//   auto p = json::from_text<Point>(text);
//
// A record is read from an object by key or from an array by position:
// - object: keys match byte for byte; unknown keys are skipped (any depth, no budget); a key
//   seen twice fails "duplicate field `k`"; after "}" the first absent required field in
//   declaration order fails "missing field `k`"; absent optional fields hold nothing, absent
//   defaulted fields their default (value-initialised: "", 0, false, empty list, null).
// - array: position i is field i; when the array has ended a defaulted field takes its default
//   and the others fail "invalid length i, expected struct NAME with N elements"; more elements
//   than fields fail "trailing characters".
// - anything else fails "invalid type: ..., expected struct NAME".
// A field's kind follows its member type (json/decode.h); a codec can be named instead, e.g.
// json::required<json::UsizeCodec>("count", &T::count).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "json/decode.h"

namespace json {

template <class R>
struct Record;  // specialised per record type: name and fields

enum class Need : uint8_t { Required, Optional, Defaulted };

template <class R, class M, Need N, class Codec>
struct Field {
  static constexpr Need need = N;
  std::string_view key;
  M R::*member;
};

namespace detail {
template <class T>
struct Unoptional { using type = T; };
template <class T>
struct Unoptional<std::optional<T>> { using type = T; };
}  // namespace detail

template <class Codec = void, class R, class M>
constexpr auto required(std::string_view key, M R::*member) {
  using C = std::conditional_t<std::is_void_v<Codec>, Decode<M>, Codec>;
  return Field<R, M, Need::Required, C>{key, member};
}

template <class Codec = void, class R, class M>
constexpr auto optional(std::string_view key, std::optional<M> R::*member) {
  using C = std::conditional_t<std::is_void_v<Codec>, Decode<M>, Codec>;
  return Field<R, std::optional<M>, Need::Optional, C>{key, member};
}

// An optional child record held by pointer (a record that contains itself).
template <class Codec = void, class R, class M>
constexpr auto optional(std::string_view key, std::unique_ptr<M> R::*member) {
  using C = std::conditional_t<std::is_void_v<Codec>, Decode<M>, Codec>;
  return Field<R, std::unique_ptr<M>, Need::Optional, C>{key, member};
}

template <class Codec = void, class R, class M>
constexpr auto defaulted(std::string_view key, M R::*member) {
  using C = std::conditional_t<std::is_void_v<Codec>, Decode<M>, Codec>;
  return Field<R, M, Need::Defaulted, C>{key, member};
}

template <class R>
concept IsRecord = requires { Record<R>::name; Record<R>::fields; };

namespace detail {

template <class R>
constexpr size_t field_count() { return std::tuple_size_v<std::remove_cvref_t<decltype(Record<R>::fields)>>; }

template <class R>
std::string expecting_struct() { return "struct " + std::string(Record<R>::name); }

template <class R>
std::string expecting_with_len() {
  return "struct " + std::string(Record<R>::name) + " with " + std::to_string(field_count<R>()) + " elements";
}

// The fewest bytes of text a field's value takes: an optional one may be null, and one held by
// pointer (a record that contains itself) is taken at a byte rather than measured through itself.
template <class R, class M, Need N, class C>
constexpr size_t value_min_text(const Field<R, M, N, C>&) {
  if constexpr (N != Need::Optional) {
    return min_text<C>();
  } else if constexpr (requires(M m) { m.emplace(); }) {
    return std::min<size_t>(4, min_text<C>());  // null
  } else {
    return 1;
  }
}

// The fewest bytes of text a record takes: in the object form its required members ("key":
// and the value; a key's text is never shorter than the key), in the array form every position
// up to the last one without a default; each with the commas between them and the brackets.
template <class R, size_t... I>
constexpr size_t record_min_text(std::index_sequence<I...>) {
  constexpr auto& fields = Record<R>::fields;
  constexpr size_t n = sizeof...(I);
  const size_t values[] = {value_min_text(std::get<I>(fields))..., 0};
  const Need needs[] = {std::get<I>(fields).need..., Need::Defaulted};
  const std::string_view keys[] = {std::get<I>(fields).key..., {}};
  size_t object = 2, members = 0, positions = 0;
  for (size_t i = 0; i < n; ++i) {
    if (needs[i] == Need::Required) {
      object += keys[i].size() + 3 + values[i];
      ++members;
    }
    if (needs[i] != Need::Defaulted) positions = i + 1;
  }
  if (members > 1) object += members - 1;
  size_t array = 2;
  for (size_t i = 0; i < positions; ++i) array += values[i];
  if (positions > 1) array += positions - 1;
  return std::min(object, array);
}

template <class R, class M, Need N, class C>
bool read_field(Reader& r, R& out, const Field<R, M, N, C>& f) {
  if constexpr (N == Need::Optional) {
    bool was_null = false;
    if (!r.take_null(was_null)) return false;
    if (was_null) {
      (out.*f.member).reset();
      return true;
    }
    if constexpr (requires { (out.*f.member).emplace(); }) {
      return C::read(r, (out.*f.member).emplace());
    } else {
      auto child = std::make_unique<typename M::element_type>();
      if (!C::read(r, *child)) return false;
      out.*f.member = std::move(child);
      return true;
    }
  } else {
    return C::read(r, out.*f.member);
  }
}

template <class R, class M, Need N, class C>
bool absent_field(Reader& r, R& out, const Field<R, M, N, C>& f) {
  if constexpr (N == Need::Required) {
    return r.fail("missing field `" + std::string(f.key) + "`");
  } else {
    out.*f.member = M{};
    return true;
  }
}

template <class R, size_t... I>
bool read_object(Reader& r, R& out, std::index_sequence<I...>) {
  constexpr auto& fields = Record<R>::fields;
  static_assert(sizeof...(I) <= 64, "a record holds at most 64 fields");
  uint64_t seen = 0;
  bool first = true, has = false;
  std::string_view key;
  for (;;) {
    if (!r.next_key(first, has, key)) return false;
    if (!has) break;
    size_t index = sizeof...(I);
    (void)((std::get<I>(fields).key == key ? (index = I, true) : false) || ...);
    if (index == sizeof...(I)) {
      if (!r.colon() || !r.skip_value()) return false;
      continue;
    }
    if (seen & (uint64_t{1} << index)) {
      r.peek();
      return r.fail("duplicate field `" + std::string(key) + "`");
    }
    seen |= uint64_t{1} << index;
    if (!r.colon()) return false;
    bool ok = true;
    (void)((index == I ? (ok = read_field(r, out, std::get<I>(fields)), true) : false) || ...);
    if (!ok) return false;
  }
  // Declaration order decides which absent required field is named.
  bool ok = true;
  ((ok = ok && ((seen & (uint64_t{1} << I)) || absent_field(r, out, std::get<I>(fields)))), ...);
  return ok;
}

template <class R, class M, Need N, class C>
bool absent_position(Reader& r, R& out, const Field<R, M, N, C>& f, size_t index) {
  if constexpr (N == Need::Defaulted) {
    out.*f.member = M{};
    return true;
  } else {
    return r.fail("invalid length " + std::to_string(index) + ", expected " + expecting_with_len<R>());
  }
}

template <class R, size_t I>
bool read_position(Reader& r, R& out, bool& first, bool& ended) {
  const auto& f = std::get<I>(Record<R>::fields);
  if (!ended) {
    bool has = false;
    if (!r.next_element(first, has)) return false;
    ended = !has;
  }
  if (!ended) return read_field(r, out, f);
  return absent_position<R>(r, out, f, I);
}

template <class R, size_t... I>
bool read_array(Reader& r, R& out, std::index_sequence<I...>) {
  bool first = true, ended = false;
  bool ok = true;
  ((ok = ok && read_position<R, I>(r, out, first, ended)), ...);
  if (!ok) return false;
  return ended || r.end_fixed_array();
}

}  // namespace detail

template <IsRecord R>
struct Decode<R> {
  static std::string expecting() { return detail::expecting_struct<R>(); }
  static constexpr size_t min_text() {
    return detail::record_min_text<R>(std::make_index_sequence<detail::field_count<R>()>());
  }
  static bool read(Reader& r, R& out) {
    constexpr auto seq = std::make_index_sequence<detail::field_count<R>()>();
    const int c = r.peek();
    if (c == '{') {
      if (!r.enter_object("")) return false;
      return detail::read_object(r, out, seq);
    }
    if (c == '[') {
      if (!r.enter_array("")) return false;
      return detail::read_array(r, out, seq);
    }
    if (c == -1) return r.fail_peek("EOF while parsing a value");
    return r.fail_invalid_type(expecting());
  }
};

}  // namespace json
