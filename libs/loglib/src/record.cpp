#include "loglib/record.h"

#include <unicode/uchar.h>

#include <chrono>
#include <unordered_map>

#include "base/text.h"
#include "base/utf8.h"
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
  std::string out;
  out.reserve(128);
  json::Writer w(out, json::Style::Compact);
  w.begin_object();
  w.key("timestamp");
  w.i64(timestamp_ms);
  w.key("level");
  w.string(level_name(level));
  w.key("thread");
  w.string(thread);
  w.key("module");
  w.string(module);
  w.key("function");
  w.string(function);
  w.key("message");
  w.string(message);
  w.key("payload");
  w.value(payload);
  w.end_object();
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
  emit_line(format_record(level, thread_label(), module, function, message, payload));
}

void emit_serialization_failure(std::string_view message) { emit_line(serialization_failure_line(message)); }

const std::string& call_site_key(const char* expression) {
  // Call sites are few; past the bound keys are still right, just derived each time.
  constexpr std::size_t kMaxSites = 4096;
  thread_local std::unordered_map<const char*, std::string> keys;
  thread_local std::string scratch;
  if (auto it = keys.find(expression); it != keys.end()) return it->second;
  if (keys.size() < kMaxSites) return keys.emplace(expression, payload_key(expression)).first->second;
  scratch = payload_key(expression);
  return scratch;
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
  emit_line(format_perf_record_at(now_ms(), thread_label(), span,
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
}

}  // namespace loglib
