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
// keys and JSON text are only made for records that pass it. A value converts when it is a
// json::Value, a bool, number or text (a null C string: null), a pointer (the value it points
// to; null: null), an optional (empty: null), a vector (array), a map with text keys (object),
// or a type with a to_json(const T&) found by argument-dependent lookup that returns
// json::Value or base::Result<json::Value>. A failed conversion turns the line into
// "error serializing log entry: {message}". Texts, numbers and their containers are written
// into the line directly; only to_json types build a json::Value on the way.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/numtext.h"
#include "json/value.h"
#include "json/write.h"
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
// A text map whose iteration order is byte order of its keys, the order of a JSON object.
template <class T>
struct is_byte_ordered_text_map : std::false_type {};
template <class V, class A>
struct is_byte_ordered_text_map<std::map<std::string, V, std::less<std::string>, A>> : std::true_type {};
template <class V, class A>
struct is_byte_ordered_text_map<std::map<std::string, V, std::less<>, A>> : std::true_type {};

template <class T>
concept HasToJson = requires(const T& v) { to_json(v); };

// A C string pointer: text, or null when the pointer is null.
template <class T>
inline constexpr bool is_c_string_v =
    std::is_pointer_v<T> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>;

void append_decimal(std::string& out, std::int64_t value);
void append_decimal(std::string& out, std::uint64_t value);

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
  } else if constexpr (detail::is_c_string_v<U>) {
    if (!value) return json::Value(nullptr);
    return json::Value(std::string_view(value));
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

// Appends the compact JSON text of to_log_value(value) to out, written straight from the value
// where it has a direct form (no json::Value is built for texts, numbers and their
// containers). False when a conversion fails; out then holds part of the text.
template <class T>
bool write_log_value(std::string& out, const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, json::Value>) {
    json::write_compact(out, value);
  } else if constexpr (std::is_same_v<U, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<U, char>) {
    json::write_string(out, std::string_view(&value, 1));
  } else if constexpr (std::is_integral_v<U>) {
    if constexpr (std::is_signed_v<U>) {
      append_decimal(out, static_cast<std::int64_t>(value));
    } else {
      append_decimal(out, static_cast<std::uint64_t>(value));
    }
  } else if constexpr (std::is_floating_point_v<U>) {
    base::append_json(out, static_cast<double>(value));
  } else if constexpr (is_c_string_v<U>) {
    if (value) json::write_string(out, value);
    else out += "null";
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    json::write_string(out, std::string_view(value));
  } else if constexpr ((std::is_pointer_v<U> && !std::is_void_v<std::remove_pointer_t<U>>) || is_optional<U>::value) {
    if (!value) {
      out += "null";
      return true;
    }
    return write_log_value(out, *value);
  } else if constexpr (is_vector<U>::value) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : value) {
      if (!first) out.push_back(',');
      first = false;
      if (!write_log_value(out, item)) return false;
    }
    out.push_back(']');
  } else if constexpr (is_byte_ordered_text_map<U>::value) {
    out.push_back('{');
    bool first = true;
    for (const auto& [k, item] : value) {
      if (!first) out.push_back(',');
      first = false;
      json::write_string(out, k);
      out.push_back(':');
      if (!write_log_value(out, item)) return false;
    }
    out.push_back('}');
  } else {
    // Maps in another order and types with their own to_json go through a json::Value.
    base::Result<json::Value> v = to_log_value(value);
    if (!v) return false;
    json::write_compact(out, v.value());
  }
  return true;
}

void emit_serialization_failure(std::string_view message);
// The most arguments one call site may log.
inline constexpr std::size_t kMaxCallSiteArguments = 256;

// What every record of one call site shares, made once per call site (and never destroyed:
// threads may log while the process exits).
struct CallSite {
  // The line's text from the module to the message's key:
  // ,"module":"...","function":"...","message":
  std::string module_function;
  // The payload's members in key order, one per key: the argument each takes its value from
  // (of a repeated key the later one) and its head "key": as JSON text.
  std::vector<std::size_t> argument;
  std::vector<std::string> head;
  // Every argument has a key of its own and they come in key order: values go straight in.
  bool in_argument_order = false;
};
CallSite make_call_site(std::string_view module, std::string_view function, const char* const* argument_texts,
                        std::size_t n);
// make_call_site kept for the rest of the process.
const CallSite& new_call_site(std::string_view module, std::string_view function,
                              std::initializer_list<const char*> argument_texts);

// A record line up to the module: {"timestamp":...,"level":"...","thread":"..."
void append_record_start(std::string& out, std::int64_t timestamp_ms, LogLevel level, std::string_view thread_json);
// A record line up to its payload: {"timestamp":...,"message":"...","payload":
void append_record_head(std::string& out, std::int64_t timestamp_ms, LogLevel level, std::string_view thread_json,
                        std::string_view module, std::string_view function, std::string_view message);

// The calling thread's record line buffer, kept from record to record so a record costs no
// allocation. A record logged while another one is being put together on the same thread (from
// inside a to_json) gets a buffer of its own.
class RecordBuffer {
 public:
  RecordBuffer();
  ~RecordBuffer();
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;
  std::string& text() { return *text_; }

 private:
  std::string* text_;
  std::string own_;
  bool leased_ = false;
};

// Appends a call site's payload object: each argument under its key, keys in byte order, of a
// repeated key the later argument. False when a value could not be converted.
template <class... A>
bool append_named_payload(std::string& out, const CallSite& site, const A&... args) {
  constexpr std::size_t n = sizeof...(A);
  static_assert(n <= kMaxCallSiteArguments, "too many values for one log record");
  if constexpr (n == 0) {
    out += "{}";
    return true;
  } else {
    if (site.in_argument_order) {
      out.push_back('{');
      bool ok = true;
      std::size_t m = 0;
      auto put = [&](const auto& arg) {
        if (!ok) return;
        if (m > 0) out.push_back(',');
        out.append(site.head[m++]);
        ok = write_log_value(out, arg);
      };
      (put(args), ...);
      if (!ok) return false;
      out.push_back('}');
      return true;
    }
    // The values are written in argument order behind the line, then the object is put
    // together from them in key order and moved down over them.
    const std::size_t values_at = out.size();
    std::array<std::size_t, n + 1> bounds{};
    bool ok = true;
    std::size_t i = 0;
    auto add = [&](const auto& arg) {
      if (!ok) return;
      bounds[i++] = out.size();
      ok = write_log_value(out, arg);
    };
    (add(args), ...);
    if (!ok) return false;
    bounds[n] = out.size();
    const std::size_t members = site.argument.size();
    std::size_t need = 2 + members;
    for (std::size_t m = 0; m < members; ++m) {
      const std::size_t k = site.argument[m];
      need += site.head[m].size() + (bounds[k + 1] - bounds[k]);
    }
    const std::size_t object_at = out.size();
    out.reserve(object_at + need);  // no reallocation below: the values are copied from out itself
    out.push_back('{');
    for (std::size_t m = 0; m < members; ++m) {
      if (m > 0) out.push_back(',');
      const std::size_t k = site.argument[m];
      out.append(site.head[m]);
      out.append(out.data() + bounds[k], bounds[k + 1] - bounds[k]);
    }
    out.push_back('}');
    out.erase(values_at, object_at - values_at);
    return true;
  }
}

// Appends the line a named-values call site makes (LOGLIB_INFO(message, a, b)); false when a
// value could not be converted.
template <class... A>
bool append_call_site_line(std::string& line, LogLevel level, std::string_view message, const CallSite& site,
                           const A&... args) {
  append_record_start(line, now_ms(), level, thread_label_json());
  line.append(site.module_function);
  json::write_string(line, message);
  line += ",\"payload\":";
  if (!append_named_payload(line, site, args...)) return false;
  line.push_back('}');
  return true;
}

// Hands on the line put together by append_line(buffer) in the thread's buffer, or the
// serialisation failure line of message when it fails.
template <class AppendLine>
void emit_record_with(std::string_view message, const AppendLine& append_line) {
  RecordBuffer buffer;
  std::string& line = buffer.text();
  if (!append_line(line)) return emit_serialization_failure(message);
  emit_line(line);
}

// site() gives the call site's shared text, made on its first record that passes the threshold.
template <class Site, class... A>
void log_site(LogLevel level, std::string_view message, const Site& site, std::string_view module,
              std::string_view function, const A&... args) {
  if (!level_enabled(level)) return;
  const CallSite& s = site(module, function);
  emit_record_with(message, [&](std::string& line) { return append_call_site_line(line, level, message, s, args...); });
}

// The same for code that passes its keys' texts (and maybe a function name of its own) per
// call: the call site's text is made for every record.
template <class... A>
void log_named(LogLevel level, std::string_view module, std::string_view function, std::string_view message,
               const std::array<const char*, sizeof...(A)>& keys, const A&... args) {
  if (!level_enabled(level)) return;
  const CallSite site = make_call_site(module, function, keys.data(), keys.size());
  emit_record_with(message,
                   [&](std::string& line) { return append_call_site_line(line, level, message, site, args...); });
}

template <class V>
void log_value(LogLevel level, std::string_view module, std::string_view function, std::string_view message,
               const V& value) {
  if (!level_enabled(level)) return;
  emit_record_with(message, [&](std::string& line) {
    append_record_head(line, now_ms(), level, thread_label_json(), module, function, message);
    if (!write_log_value(line, value)) return false;
    line.push_back('}');
    return true;
  });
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

// The lambda gives each call site its own CallSite, made once from the argument texts.
#define LOGLIB_LOG(level, message, ...)                                                                  \
  ::loglib::detail::log_site(                                                                             \
      (level), (message),                                                                                 \
      [](std::string_view loglib_module_, std::string_view loglib_function_) -> const ::loglib::detail::CallSite& { \
        static const ::loglib::detail::CallSite& loglib_site_ =                                           \
            ::loglib::detail::new_call_site(loglib_module_, loglib_function_, {LOGLIB_STRINGS(__VA_ARGS__)}); \
        return loglib_site_;                                                                              \
      },                                                                                                  \
      loglib_module_path, __func__ __VA_OPT__(, ) __VA_ARGS__)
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
