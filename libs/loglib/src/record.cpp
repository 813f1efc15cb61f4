/*
 * Builds the text of log records, one JSON object per line. append_record_start() writes
 * timestamp, level and thread; append_record_head() adds module, function and message and stops
 * after the payload key, so its caller must append the value and the closing brace, as
 * format_record_at() does. CallSite holds text prepared once for a place that logs, and
 * RecordBuffer lends out a string kept per thread. Perf spans are timed on the steady clock and
 * end up as ordinary records whose payload holds the measurements.
 */
#include "loglib/record.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <chrono>
#include <vector>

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
  // ASCII is decided here without a lookup in the ICU tables.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(cp);
  // The Alphabetic property leaves out decimal digits of other scripts, so the numeric categories
  // are tested as well.
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

// Makes a payload key from the source text of an argument. One leading & and one pair of quotation
// marks are removed, other characters that may not stand in a key become underscores, and
// underscores at both ends are cut. "&user.name()" gives "user.name", and "a + b" gives "a_b"
// because an underscore is not added after another. Underscores of the text itself are copied, so
// "a__b" stays as it is.
std::string payload_key(std::string_view expression) {
  std::string_view text = base::trim_white_space(expression);
  if (!text.empty() && text.front() == '&') text = base::trim_white_space(text.substr(1));
  // A lone quotation mark is both front and back, so two characters are required before a pair is
  // removed.
  if (base::utf8_count(text) >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, i);
    // An invalid sequence counts as the replacement character, which is neither letter nor digit,
    // so it turns into an underscore.
    const char32_t c = step.valid ? step.scalar : base::kReplacementChar;
    if (c == '.' || c == '_' || is_alphanumeric(c)) {
      out.append(text.substr(i, step.length));
    } else if (out.empty() || out.back() != '_') {
      out += '_';
    }
    i += step.length;
  }
  const std::size_t first = out.find_first_not_of('_');
  // Text that was empty or left only underscores gives an empty key.
  if (first == std::string::npos) return "";
  const std::size_t last = out.find_last_not_of('_');
  return out.substr(first, last - first + 1);
}

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace detail {

void append_decimal(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of room
  // and its error code needs no test.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void append_decimal(std::string& out, std::uint64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

namespace {

// The digits of the last second this thread wrote a timestamp in: records of the same second
// only add their three millisecond digits.
struct SecondDigits {
  // No cached second can be -1: append_timestamp() comes to the cache only with at least 1000 ms,
  // so the first use on a thread fills it.
  std::int64_t second = -1;
  std::size_t size = 0;
  char digits[24];
};

void append_timestamp(std::string& out, std::int64_t timestamp_ms) {
  // Also takes negative values. Without this branch 42 would be written as 0042, which is not a
  // valid JSON number.
  if (timestamp_ms < 1000) return append_decimal(out, timestamp_ms);  // no leading second digits
  thread_local SecondDigits cache;
  const std::int64_t second = timestamp_ms / 1000;
  const auto milli = static_cast<int>(timestamp_ms % 1000);
  if (second != cache.second) {
    cache.size = static_cast<std::size_t>(std::to_chars(cache.digits, cache.digits + sizeof cache.digits, second).ptr -
                                          cache.digits);
    cache.second = second;
  }
  // Leading zeros must be kept: 1005 splits into second 1 and milli 5, and is written as "1"
  // followed by "005".
  const char tail[3] = {static_cast<char>('0' + milli / 100), static_cast<char>('0' + milli / 10 % 10),
                        static_cast<char>('0' + milli % 10)};
  out.append(cache.digits, cache.size);
  out.append(tail, 3);
}

}  // namespace

// thread_json is copied as it stands, so it must already be a quoted and escaped JSON string, such
// as thread_label_json() returns. The object is left open.
void append_record_start(std::string& out, std::int64_t timestamp_ms, LogLevel level, std::string_view thread_json) {
  // The keys are fixed ASCII, so the line is put together directly rather than through a
  // json::Writer; the values are written exactly as the writer would write them.
  static constexpr std::string_view kLevelThread[] = {
      ",\"level\":\"trace\",\"thread\":", ",\"level\":\"debug\",\"thread\":", ",\"level\":\"info\",\"thread\":",
      ",\"level\":\"warn\",\"thread\":", ",\"level\":\"error\",\"thread\":"};
  out.reserve(out.size() + 256);
  out += "{\"timestamp\":";
  append_timestamp(out, timestamp_ms);
  // The level's numeric value is the index, so the table must keep the order of the enumerators. A
  // value beyond it takes the slower branch, where level_name() yields "info".
  const auto l = static_cast<std::size_t>(level);
  if (l < std::size(kLevelThread)) {
    out += kLevelThread[l];
  } else {
    out += ",\"level\":";
    json::write_string(out, level_name(level));
    out += ",\"thread\":";
  }
  out += thread_json;
}

void append_record_head(std::string& out, std::int64_t timestamp_ms, LogLevel level, std::string_view thread_json,
                        std::string_view module, std::string_view function, std::string_view message) {
  append_record_start(out, timestamp_ms, level, thread_json);
  out += ",\"module\":";
  json::write_string(out, module);
  out += ",\"function\":";
  json::write_string(out, function);
  out += ",\"message\":";
  json::write_string(out, message);
  out += ",\"payload\":";
}

}  // namespace detail

std::string format_record_at(std::int64_t timestamp_ms, LogLevel level, std::string_view thread,
                             std::string_view module, std::string_view function, std::string_view message,
                             const json::Value& payload) {
  std::string out;
  std::string thread_json;
  // append_record_start() does no escaping of the thread, so it is done here.
  json::write_string(thread_json, thread);
  detail::append_record_head(out, timestamp_ms, level, thread_json, module, function, message);
  json::write_compact(out, payload);
  out += '}';
  return out;
}

std::string format_record(LogLevel level, std::string_view thread, std::string_view module,
                          std::string_view function, std::string_view message, const json::Value& payload) {
  return format_record_at(now_ms(), level, thread, module, function, message, payload);
}

// The line is plain text, not a JSON record.
std::string serialization_failure_line(std::string_view message) {
  return "error serializing log entry: " + std::string(message);
}

namespace detail {

void emit_serialization_failure(std::string_view message) { emit_line(serialization_failure_line(message)); }

namespace {
struct ThreadBuffer {
  std::string text;
  // True while a RecordBuffer on this thread is using text.
  bool busy = false;
};
ThreadBuffer& thread_buffer() {
  thread_local ThreadBuffer buffer;
  return buffer;
}
}  // namespace

// Borrows the thread's string if it is free. When a record is built while another one on the same
// thread is unfinished, for instance because formatting an argument logs something itself, the
// inner one keeps to own_ and so cannot clear the outer one's text.
RecordBuffer::RecordBuffer() : text_(&own_) {
  ThreadBuffer& b = thread_buffer();
  if (b.busy) return;
  b.busy = true;
  b.text.clear();
  text_ = &b.text;
  leased_ = true;
}

RecordBuffer::~RecordBuffer() {
  // Only the borrower may release the string; an inner buffer that cleared busy would open it to a
  // third record while the outer one still writes.
  if (!leased_) return;
  ThreadBuffer& b = thread_buffer();
  // One huge record does not keep its memory for the rest of the thread's life.
  constexpr std::size_t kKeepBytes = 64 * 1024;
  // clear() need not give memory back, so swapping with an empty string is used to release it.
  if (b.text.capacity() > kKeepBytes) std::string().swap(b.text);
  b.busy = false;
}

// Prepares the parts of a record that stay the same each time one place logs. argument and head
// run in parallel: the index of an argument that is kept, and its escaped key with the colon. For
// the keys b, a, b the sorted order is 1, 0, 2; index 0 is skipped because 2 has the same key,
// which leaves 1 and 2.
CallSite make_call_site(std::string_view module, std::string_view function, const char* const* argument_texts,
                        std::size_t n) {
  CallSite out;
  out.module_function = ",\"module\":";
  json::write_string(out.module_function, module);
  out.module_function += ",\"function\":";
  json::write_string(out.module_function, function);
  out.module_function += ",\"message\":";

  std::vector<std::string> keys;
  for (std::size_t k = 0; k < n; ++k) keys.push_back(payload_key(argument_texts[k]));
  // Byte order of the keys; equal keys keep their argument order, so of a run of equal keys
  // the last one is the later argument, and that one is kept.
  std::vector<std::size_t> order(keys.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (std::size_t p = 0; p < order.size(); ++p) {
    if (p + 1 < order.size() && keys[order[p + 1]] == keys[order[p]]) continue;
    std::string head;
    json::write_string(head, keys[order[p]]);
    head += ':';
    out.argument.push_back(order[p]);
    out.head.push_back(std::move(head));
  }
  // True only if no argument was dropped and sorting moved none. In the example with b, a, b, two
  // of three remain, so it is false; with no arguments it is true.
  out.in_argument_order = out.argument.size() == n;
  for (std::size_t m = 0; m < out.argument.size(); ++m) {
    if (out.argument[m] != m) out.in_argument_order = false;
  }
  return out;
}

// Each call allocates an object that stays for the life of the process, so a caller should keep
// the reference and not ask again.
const CallSite& new_call_site(std::string_view module, std::string_view function,
                              std::initializer_list<const char*> argument_texts) {
  // Never deleted: records may still be logged while the process exits.
  return *new CallSite(make_call_site(module, function, argument_texts.begin(), argument_texts.size()));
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
  // Decided once at the start; perf_span_finish() goes by this flag and does not test the level
  // again.
  span.enabled = level_enabled(level);
  return span;
}

std::string format_perf_record_at(std::int64_t timestamp_ms, std::string_view thread, const PerfSpan& span,
                                  std::chrono::nanoseconds elapsed) {
  using namespace std::chrono;
  if (elapsed < nanoseconds::zero()) elapsed = nanoseconds::zero();
  // Whole seconds are split off before the conversions. For 1234567890 ns, s is 1 and n is
  // 234567890, which gives elapsed_us 1234567, cut to whole microseconds, and elapsed_ms
  // 1234.56789.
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
  // Taken before the record is formatted, so the cost of formatting is not measured.
  const auto elapsed = std::chrono::steady_clock::now() - span.start;
  emit_line(format_perf_record_at(now_ms(), thread_label(), span,
                                                std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)));
}

}  // namespace loglib
