/*
 * Stores a JSON value as a variant and an object as a vector of members sorted by key, without
 * repeats. Lookups binary-search that vector, and inserts go in at the position the search
 * returns, so both depend on the order staying intact. The typed accessors give an empty optional
 * or a null pointer on a type mismatch, while the building calls turn a null value into the
 * container they need and end in a fatal error on other types.
 */
#include "json/value.h"

#include <algorithm>

#include "base/fatal.h"

namespace json {

Object::Object() = default;
Object::~Object() = default;
Object::Object(const Object&) = default;
Object::Object(Object&&) noexcept = default;
Object& Object::operator=(const Object&) = default;
Object& Object::operator=(Object&&) noexcept = default;

namespace {
// Compares through a view, so a search needs no temporary std::string for the key.
bool key_less(const Member& m, std::string_view key) { return std::string_view(m.first) < key; }
}  // namespace

Object Object::from_members(std::vector<Member> members) {
  Object o;
  const auto strictly_less = [](const Member& a, const Member& b) { return a.first < b.first; };
  // Looks for a neighbouring pair that does not strictly increase, which catches both disorder and
  // repeats: keys a, b, b stop at the second pair. Empty and one-member input has no pair and is
  // taken as is.
  if (std::adjacent_find(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        return !strictly_less(a, b);
      }) == members.end()) {
    o.members_ = std::move(members);  // already in order without repeats: the common case
    return o;
  }
  // A stable sort keeps repeated keys in input order, so the last of each run is the one kept.
  std::stable_sort(members.begin(), members.end(),
                   strictly_less);
  o.members_.reserve(members.size());
  for (Member& m : members) {
    // Equal keys are adjacent after the sort, so checking the last kept member is enough: a:1,
    // b:2, a:3 sorts to a:1, a:3, b:2 and ends as a:3, b:2.
    if (!o.members_.empty() && o.members_.back().first == m.first) o.members_.back().second = std::move(m.second);
    else o.members_.push_back(std::move(m));
  }
  return o;
}

std::size_t Object::size() const { return members_.size(); }
bool Object::empty() const { return members_.empty(); }
Object::iterator Object::begin() { return members_.begin(); }
Object::iterator Object::end() { return members_.end(); }
Object::const_iterator Object::begin() const { return members_.begin(); }
Object::const_iterator Object::end() const { return members_.end(); }

Object::iterator Object::lower_bound(std::string_view key) {
  return std::lower_bound(members_.begin(), members_.end(), key, key_less);
}

Object::iterator Object::find(std::string_view key) {
  auto it = lower_bound(key);
  // The search stops at the first key not less than the wanted one, which may be a greater key,
  // hence the equality check.
  return it != members_.end() && it->first == key ? it : members_.end();
}

Object::const_iterator Object::find(std::string_view key) const {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, key_less);
  return it != members_.end() && it->first == key ? it : members_.end();
}

// The reference points into the vector, so a later insert of a new key can invalidate it.
Value& Object::operator[](std::string_view key) {
  auto it = lower_bound(key);
  if (it == members_.end() || it->first != key) it = members_.insert(it, Member{std::string(key), Value()});
  return it->second;
}

void Object::insert_or_assign(std::string key, Value value) {
  auto it = lower_bound(key);
  if (it != members_.end() && it->first == key) it->second = std::move(value);
  else members_.insert(it, Member{std::move(key), std::move(value)});
}

// Sorted storage makes the result independent of the order in which members were added.
bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

std::optional<bool> Value::as_bool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<uint64_t> Value::as_u64() const {
  if (auto* u = std::get_if<uint64_t>(&v_)) return *u;
  if (auto* i = std::get_if<int64_t>(&v_); i && *i >= 0) return static_cast<uint64_t>(*i);
  return std::nullopt;
}

std::optional<int64_t> Value::as_i64() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  // Checked before the cast: 9223372036854775808 is one past INT64_MAX and gives nullopt.
  if (auto* u = std::get_if<uint64_t>(&v_); u && *u <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(*u);
  return std::nullopt;
}

std::optional<double> Value::as_f64() const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
  if (auto* u = std::get_if<uint64_t>(&v_)) return static_cast<double>(*u);
  if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  return std::nullopt;
}

const std::string* Value::as_string() const { return std::get_if<std::string>(&v_); }
const Array* Value::as_array() const { return std::get_if<Array>(&v_); }
Array* Value::as_array() { return std::get_if<Array>(&v_); }
const Object* Value::as_object() const { return std::get_if<Object>(&v_); }
Object* Value::as_object() { return std::get_if<Object>(&v_); }

const Value* Value::find(std::string_view key) const {
  const Object* o = as_object();
  if (!o) return nullptr;
  auto it = o->find(key);
  // Null means either a missing key or a value that is not an object.
  return it == o->end() ? nullptr : &it->second;
}

Value& Value::operator[](std::string_view key) {
  if (is_null()) v_ = Object{};
  Object* o = as_object();
  if (!o) base::fatal("json::Value::operator[] on a value that is not an object");
  return (*o)[key];
}

void Value::push_back(Value v) {
  if (is_null()) v_ = Array{};
  Array* a = as_array();
  if (!a) base::fatal("json::Value::push_back on a value that is not an array");
  a->push_back(std::move(v));
}

// Counts elements or members only; a string gives 0, not its length.
size_t Value::size() const {
  if (auto* a = as_array()) return a->size();
  if (auto* o = as_object()) return o->size();
  return 0;
}

// The variant compares the held type first, so 1 held as int64_t differs from 1 held as uint64_t,
// though as_i64 returns 1 for both.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace json
