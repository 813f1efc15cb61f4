#pragma once
// json::Value: the generic JSON value tree.
//
// A number keeps the form it was read in: a non-negative integer as unsigned 64-bit, a negative
// integer as signed 64-bit, anything with a fraction or exponent (or beyond 64 bits) as a double.
// Objects are ordered by key in byte order; setting a key again replaces its value. An object
// keeps its members in one sorted vector (a lookup is a binary search, no node per member).
//
//   Value v = Value::object();
//   v["name"] = "x";              // object member (a null value turns into an object first)
//   v["tags"].push_back(1);       // array element (a null value turns into an array first)
//   if (const Value* p = v.find("name")) ...
//   v.as_string(), v.as_u64() ... return nullptr / nullopt for another kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace json {

class Value;
struct Member;
using Array = std::vector<Value>;

// The members of an object, sorted by key in byte order, one per key. Iterates like a map of
// key to value (member.first, member.second; structured bindings work).
class Object {
 public:
  using iterator = std::vector<Member>::iterator;
  using const_iterator = std::vector<Member>::const_iterator;

  // Out of line: Member is complete only below Value, and every compiler must be able to
  // destroy, copy and move an Object where Value's inline members need it.
  Object();
  ~Object();
  Object(const Object&);
  Object(Object&&) noexcept;
  Object& operator=(const Object&);
  Object& operator=(Object&&) noexcept;

  // Members in any order; of a repeated key the last one is kept.
  static Object from_members(std::vector<Member> members);

  std::size_t size() const;
  bool empty() const;
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  // The member's value, inserted as null when missing.
  Value& operator[](std::string_view key);
  // Sets the key's value, inserting it in order when missing.
  void insert_or_assign(std::string key, Value value);

  friend bool operator==(const Object& a, const Object& b);

 private:
  iterator lower_bound(std::string_view key);
  std::vector<Member> members_;
};

enum class Kind : uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}                                      // NOLINT: implicit by design
  Value(bool b) : v_(b) {}                                      // NOLINT
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I i) {                                                  // NOLINT
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) v_ = static_cast<int64_t>(i);
      else v_ = static_cast<uint64_t>(i);
    } else {
      v_ = static_cast<uint64_t>(i);
    }
  }
  Value(double d) : v_(d) {}                                    // NOLINT
  Value(std::string s) : v_(std::move(s)) {}                    // NOLINT
  Value(std::string_view s) : v_(std::string(s)) {}             // NOLINT
  Value(const char* s) : v_(std::string(s)) {}                  // NOLINT
  Value(Array a) : v_(std::move(a)) {}                          // NOLINT
  Value(Object o) : v_(std::move(o)) {}                         // NOLINT

  static Value object() { return Value(Object{}); }
  static Value array() { return Value(Array{}); }
  // The exact forms, without the sign normalisation of the integer constructor.
  static Value from_u64(uint64_t u) { Value v; v.v_ = u; return v; }
  static Value from_i64(int64_t i) { Value v; v.v_ = i; return v; }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Unsigned || kind() == Kind::Signed || kind() == Kind::Float; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  std::optional<bool> as_bool() const;
  std::optional<uint64_t> as_u64() const;   // unsigned form, or a non-negative signed one
  std::optional<int64_t> as_i64() const;    // either integer form when it fits
  std::optional<double> as_f64() const;     // any number, integers converted
  const std::string* as_string() const;
  const Array* as_array() const;
  Array* as_array();
  const Object* as_object() const;
  Object* as_object();

  // Object member or nullptr (also when this is not an object).
  const Value* find(std::string_view key) const;
  // Object member, inserted as null when missing; a null value becomes an empty object first.
  // Any other kind is a broken invariant.
  Value& operator[](std::string_view key);
  // Appends to an array; a null value becomes an empty array first.
  void push_back(Value v);
  // Elements of an array or members of an object; 0 for the other kinds.
  size_t size() const;

  // Structural equality; numbers compare only within the same form (1 != 1.0), NaN != NaN.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Array, Object> v_;
};

struct Member {
  std::string first;
  Value second;
  friend bool operator==(const Member&, const Member&) = default;
};

}  // namespace json
