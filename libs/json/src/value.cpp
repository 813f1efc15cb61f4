#include "json/value.h"

#include "base/fatal.h"

namespace json {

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
  if (auto* u = std::get_if<uint64_t>(&v_); u && *u <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(*u);
  return std::nullopt;
}

std::optional<double> Value::as_f64() const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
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
  return it == o->end() ? nullptr : &it->second;
}

Value& Value::operator[](std::string_view key) {
  if (is_null()) v_ = Object{};
  Object* o = as_object();
  if (!o) base::fatal("json::Value::operator[] on a value that is not an object");
  auto it = o->find(key);
  if (it == o->end()) it = o->emplace(std::string(key), Value()).first;
  return it->second;
}

void Value::push_back(Value v) {
  if (is_null()) v_ = Array{};
  Array* a = as_array();
  if (!a) base::fatal("json::Value::push_back on a value that is not an array");
  a->push_back(std::move(v));
}

size_t Value::size() const {
  if (auto* a = as_array()) return a->size();
  if (auto* o = as_object()) return o->size();
  return 0;
}

bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace json
