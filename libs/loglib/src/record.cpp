#include "loglib/record.h"

#include <unicode/uchar.h>

#include <charconv>
#include <array>
#include <chrono>
#include <unordered_map>

#include "base/text.h"
#include "base/utf8.h"
#include "global.h"
#include "json/write.h"
#include "loglib/emit.h"
#include "loglib/log.h"
#include "loglib/thread.h"

namespace loglib {
namespace {

// Letters and digits in the Unicode sense: the Alphabetic property or a numeric category.
bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

std::string payload_key(std::string_view expression) {
  std::string_view text = base::trim_white_space(expression);
  if (!text.empty() && text.front() == '&') text = base::trim_white_space(text.substr(1));
  if (base::utf8_count(text) >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, i);
    const char32_t c = step.valid ? step.scalar : base::kReplacementChar;
    if (c == '.' || c == '_' || is_alphanumeric(c)) {
      out.append(text.substr(i, step.length));
    } else if (out.empty() || out.back() != '_') {
      out += '_';
    }
    i += step.length;
  }
  const std::size_t first = out.find_first_not_of('_');
  if (first == std::string::npos) return "";
  const std::size_t last = out.find_last_not_of('_');
  return out.substr(first, last - first + 1);
}

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string format_record_at(std::int64_t timestamp_ms, LogLevel level, std::string_view thread,
                             std::string_view module, std::string_view function, std::string_view message,
                             const json::Value& payload) {
  // The keys are fixed ASCII, so the line is put together directly rather than through a
  // json::Writer; the values are written exactly as the writer would write them.
  std::string out;
  out.reserve(160 + thread.size() + module.size() + function.size() + message.size());
  out += "{\"timestamp\":";
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, timestamp_ms).ptr);
  out += ",\"level\":";
  json::write_string(out, level_name(level));
  out += ",\"thread\":";
  json::write_string(out, thread);
  out += ",\"module\":";
  json::write_string(out, module);
  out += ",\"function\":";
  json::write_string(out, function);
  out += ",\"message\":";
  json::write_string(out, message);
  out += ",\"payload\":";
  json::write_compact(out, payload);
  out += '}';
  return out;
}

std::string format_record(LogLevel level, std::string_view thread, std::string_view module,
                          std::string_view function, std::string_view message, const json::Value& payload) {
  return format_record_at(now_ms(), level, thread, module, function, message, payload);
}

std::string serialization_failure_line(std::string_view message) {
  return "error serializing log entry: " + std::string(message);
}

namespace detail {

void emit_record(LogLevel level, std::string_view module, std::string_view function,
                 std::string_view message, const json::Value& payload) {
  emit_owned_line(format_record(level, thread_label(), module, function, message, payload));
}

void emit_serialization_failure(std::string_view message) { emit_owned_line(serialization_failure_line(message)); }

void key_order(const std::string* const* keys, std::size_t n, std::size_t* place) {
  // A call site has a handful of arguments: count, for each key, the keys that go before it.
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t before = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const int c = keys[j]->compare(*keys[k]);
      if (c < 0 || (c == 0 && j < k)) ++before;
    }
    place[k] = before;
  }
}

const std::string& call_site_key(const char* expression) {
  // Call sites are few; past the bound keys are still right, just derived each time, into a
  // ring long enough for every argument of one call site.
  constexpr std::size_t kMaxSites = 4096;
  thread_local std::unordered_map<const char*, std::string> keys;
  thread_local std::array<std::string, kMaxCallSiteArguments> overflow;
  thread_local std::size_t next = 0;
  if (auto it = keys.find(expression); it != keys.end()) return it->second;
  if (keys.size() < kMaxSites) return keys.emplace(expression, payload_key(expression)).first->second;
  std::string& slot = overflow[next];
  next = (next + 1) % overflow.size();
  slot = payload_key(expression);
  return slot;
}

}  // namespace detail

PerfSpan perf_span_start(LogLevel level, std::string_view name, std::string_view module,
                         std::string_view function, std::string_view file, std::uint32_t line) {
  PerfSpan span;
  span.level = level;
  span.name = name;
  span.module = module;
  span.function = function;
  span.file = file;
  span.line = line;
  span.start = std::chrono::steady_clock::now();
  span.enabled = level_enabled(level);
  return span;
}

std::string format_perf_record_at(std::int64_t timestamp_ms, std::string_view thread, const PerfSpan& span,
                                  std::chrono::nanoseconds elapsed) {
  using namespace std::chrono;
  if (elapsed < nanoseconds::zero()) elapsed = nanoseconds::zero();
  const auto s = duration_cast<seconds>(elapsed).count();
  const auto n = (elapsed - seconds(s)).count();
  json::Value payload = json::Value::object();
  payload["elapsed_ms"] = (static_cast<double>(n) / 1e9 + static_cast<double>(s)) * 1000.0;
  payload["elapsed_us"] = json::Value::from_i64(s * 1000000 + n / 1000);
  payload["file"] = span.file;
  payload["line"] = span.line;
  payload["rss_bytes"] = nullptr;
  payload["rss_delta_bytes"] = nullptr;
  payload["span"] = span.name;
  return format_record_at(timestamp_ms, span.level, thread, span.module, span.function, "perf span", payload);
}

void perf_span_finish(const PerfSpan& span) {
  if (!span.enabled) return;
  const auto elapsed = std::chrono::steady_clock::now() - span.start;
  detail::emit_owned_line(format_perf_record_at(now_ms(), thread_label(), span,
                                                std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
}

}  // namespace loglib
