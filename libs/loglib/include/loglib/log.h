#pragma once
// Call-site logging.
//
//   namespace synhl::grammar {
//   LOGLIB_MODULE("synhl::grammar");      // once per namespace: the records' module path
//   void make_parser() {
//     LOGLIB_INFO("grammar loaded", name, &error.message(), bytes.size());
//     // payload {"bytes.size":..,"error.message":..,"name":..}, function "make_parser"
//     LOGLIB_WARN_VALUE("grammar missing", path);   // payload is the value itself
//   }
//   }
//
// The arguments are always evaluated (their side effects happen whatever the threshold);
// keys and JSON values are only built for records that pass it. A value converts when it is a
// json::Value, a bool, number or text, a pointer (the value it points to), an optional (empty: null), a vector (array), a map with
// text keys (object), or a type with a to_json(const T&) found by argument-dependent lookup
// that returns json::Value or base::Result<json::Value>. A failed conversion turns the line
// into "error serializing log entry: {message}".

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "json/value.h"
#include "loglib/emit.h"
#include "loglib/level.h"
#include "loglib/perf.h"
#include "loglib/record.h"
#include "loglib/thread.h"

// The module path of code that declares none.
inline constexpr std::string_view loglib_module_path = "";

#define LOGLIB_MODULE(path) [[maybe_unused]] inline constexpr std::string_view loglib_module_path = path

namespace loglib {

template <class T>
base::Result<json::Value> to_log_value(const T& value);

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_text_map : std::false_type {};
template <class V, class C, class A>
struct is_text_map<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
concept HasToJson = requires(const T& v) { to_json(v); };

}  // namespace detail

template <class T>
base::Result<json::Value> to_log_value(const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, json::Value>) {
    return value;
  } else if constexpr (std::is_same_v<U, bool>) {
    return json::Value(value);
  } else if constexpr (std::is_same_v<U, char>) {
    return json::Value(std::string(1, value));
  } else if constexpr (std::is_integral_v<U>) {
    return json::Value(value);
  } else if constexpr (std::is_floating_point_v<U>) {
    return json::Value(static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return json::Value(std::string_view(value));
  } else if constexpr (std::is_pointer_v<U> && !std::is_void_v<std::remove_pointer_t<U>>) {
    // &value at a call site logs the value it points to; a null pointer logs null.
    if (!value) return json::Value(nullptr);
    return to_log_value(*value);
  } else if constexpr (detail::is_optional<U>::value) {
    if (!value) return json::Value(nullptr);
    return to_log_value(*value);
  } else if constexpr (detail::is_vector<U>::value) {
    json::Value out = json::Value::array();
    for (const auto& item : value) {
      base::Result<json::Value> v = to_log_value(item);
      if (!v) return base::Err(v.error());
      out.push_back(std::move(v).value());
    }
    return out;
  } else if constexpr (detail::is_text_map<U>::value) {
    json::Value out = json::Value::object();
    for (const auto& [k, item] : value) {
      base::Result<json::Value> v = to_log_value(item);
      if (!v) return base::Err(v.error());
      out[k] = std::move(v).value();
    }
    return out;
  } else if constexpr (detail::HasToJson<U>) {
    return base::Result<json::Value>(to_json(value));
  } else {
    static_assert(sizeof(U) == 0, "no JSON form for this log payload value: give it a to_json()");
  }
}

namespace detail {

void emit_record(LogLevel level, std::string_view module, std::string_view function,
                 std::string_view message, const json::Value& payload);
void emit_serialization_failure(std::string_view message);
// The most arguments one call site may log.
inline constexpr std::size_t kMaxCallSiteArguments = 256;
// payload_key of a call site's argument text (a string literal), kept per thread by the
// literal's address so a busy call site does not derive its keys again for every record. The
// key stays valid at least until kMaxCallSiteArguments more keys were asked for.
const std::string& call_site_key(const char* expression);
// Where each of n keys goes in byte order (place[k]); equal keys keep their argument order,
// so of a repeated key the last one is kept.
void key_order(const std::string* const* keys, std::size_t n, std::size_t* place);

// The payload object of a call site's arguments under their keys; nullopt when a value could
// not be converted.
template <class... A>
std::optional<json::Value> call_site_payload(const std::array<const char*, sizeof...(A)>& keys, const A&... args) {
  static_assert(sizeof...(A) <= kMaxCallSiteArguments, "too many values for one log record");
  // The members go straight to their place in key order (the keys are known before any
  // value is converted), so the object needs no sorting afterwards.
  std::array<const std::string*, sizeof...(A)> names{};
  std::array<std::size_t, sizeof...(A)> place{};
  for (std::size_t k = 0; k < sizeof...(A); ++k) names[k] = &call_site_key(keys[k]);
  key_order(names.data(), sizeof...(A), place.data());
  std::vector<json::Member> members(sizeof...(A));
  bool ok = true;
  std::size_t i = 0;
  auto add = [&](const auto& arg) {
    const std::size_t k = i++;
    if (!ok) return;
    base::Result<json::Value> v = to_log_value(arg);
    if (!v) {
      ok = false;
      return;
    }
    members[place[k]] = json::Member{*names[k], std::move(v).value()};
  };
  (add(args), ...);
  (void)add;  // no arguments: nothing to add
  if (!ok) return std::nullopt;
  return json::Value(json::Object::from_members(std::move(members)));
}

template <class... A>
void log_named(LogLevel level, std::string_view module, std::string_view function, std::string_view message,
               const std::array<const char*, sizeof...(A)>& keys, const A&... args) {
  if (!level_enabled(level)) return;
  std::optional<json::Value> payload = call_site_payload(keys, args...);
  if (!payload) return emit_serialization_failure(message);
  emit_record(level, module, function, message, *payload);
}

template <class V>
void log_value(LogLevel level, std::string_view module, std::string_view function, std::string_view message,
               const V& value) {
  if (!level_enabled(level)) return;
  base::Result<json::Value> v = to_log_value(value);
  if (!v) return emit_serialization_failure(message);
  emit_record(level, module, function, message, v.value());
}

}  // namespace detail
}  // namespace loglib

// Stringifies each argument, separated by commas: LOGLIB_STRINGS(a, b.c()) -> "a", "b.c()".
#define LOGLIB_PARENS ()
#define LOGLIB_EXPAND(...) LOGLIB_EXPAND3(LOGLIB_EXPAND3(LOGLIB_EXPAND3(LOGLIB_EXPAND3(__VA_ARGS__))))
#define LOGLIB_EXPAND3(...) LOGLIB_EXPAND2(LOGLIB_EXPAND2(LOGLIB_EXPAND2(LOGLIB_EXPAND2(__VA_ARGS__))))
#define LOGLIB_EXPAND2(...) LOGLIB_EXPAND1(LOGLIB_EXPAND1(LOGLIB_EXPAND1(LOGLIB_EXPAND1(__VA_ARGS__))))
#define LOGLIB_EXPAND1(...) __VA_ARGS__
#define LOGLIB_STRINGS(...) __VA_OPT__(LOGLIB_EXPAND(LOGLIB_STRINGS_STEP(__VA_ARGS__)))
#define LOGLIB_STRINGS_STEP(first, ...) #first __VA_OPT__(, LOGLIB_STRINGS_AGAIN LOGLIB_PARENS(__VA_ARGS__))
#define LOGLIB_STRINGS_AGAIN() LOGLIB_STRINGS_STEP

#define LOGLIB_LOG(level, message, ...)                                                       \
  ::loglib::detail::log_named((level), loglib_module_path, __func__, (message),                \
                              {LOGLIB_STRINGS(__VA_ARGS__)} __VA_OPT__(, ) __VA_ARGS__)
#define LOGLIB_LOG_VALUE(level, message, value) \
  ::loglib::detail::log_value((level), loglib_module_path, __func__, (message), (value))

#define LOGLIB_TRACE(message, ...) LOGLIB_LOG(::loglib::LogLevel::Trace, message __VA_OPT__(, ) __VA_ARGS__)
#define LOGLIB_DEBUG(message, ...) LOGLIB_LOG(::loglib::LogLevel::Debug, message __VA_OPT__(, ) __VA_ARGS__)
#define LOGLIB_INFO(message, ...) LOGLIB_LOG(::loglib::LogLevel::Info, message __VA_OPT__(, ) __VA_ARGS__)
#define LOGLIB_WARN(message, ...) LOGLIB_LOG(::loglib::LogLevel::Warn, message __VA_OPT__(, ) __VA_ARGS__)
#define LOGLIB_ERROR(message, ...) LOGLIB_LOG(::loglib::LogLevel::Error, message __VA_OPT__(, ) __VA_ARGS__)

#define LOGLIB_TRACE_VALUE(message, value) LOGLIB_LOG_VALUE(::loglib::LogLevel::Trace, message, value)
#define LOGLIB_DEBUG_VALUE(message, value) LOGLIB_LOG_VALUE(::loglib::LogLevel::Debug, message, value)
#define LOGLIB_INFO_VALUE(message, value) LOGLIB_LOG_VALUE(::loglib::LogLevel::Info, message, value)
#define LOGLIB_WARN_VALUE(message, value) LOGLIB_LOG_VALUE(::loglib::LogLevel::Warn, message, value)
#define LOGLIB_ERROR_VALUE(message, value) LOGLIB_LOG_VALUE(::loglib::LogLevel::Error, message, value)

// A perf span named name that finishes when var goes out of scope.
#define LOGLIB_PERF_SPAN(var, level, name)                                                    \
  ::loglib::ScopedPerfSpan var(::loglib::perf_span_start((level), (name), loglib_module_path, \
                                                         __func__, __FILE__, __LINE__))
