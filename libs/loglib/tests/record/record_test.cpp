/*
 * Checks log records from the making of payload keys to the finished line on standard error. The
 * functions in shop::orders hold the call sites, and the tests run them through capture, because
 * module, function and keys come from the place where a macro is written. Lines from those calls
 * carry the current time, so they are compared without it or by their tail, while format_record_at
 * and format_perf_record_at take the time as an argument and can be compared whole. No writer is
 * installed here, which is why the lines reach standard error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "loglib/log.h"

// The threshold is read once, on first use: fix it before any test runs.
[[maybe_unused]] static const bool kThresholdSet = (setenv("LOG_LEVEL", "debug", 1), true);

namespace shop::orders {
// Call sites in this namespace carry this module; log_without_module sits outside it and its
// record has an empty one.
LOGLIB_MODULE("shop::orders");

// A type whose conversion always fails, for the path on which no payload can be made. A to_json
// may return a base::Result, as here, or a plain json::Value, as for Money.
struct Broken {};
inline base::Result<json::Value> to_json(const Broken&) { return base::Err("no form"); }
struct Money {
  long cents;
};
inline json::Value to_json(const Money& m) { return json::Value(m.cents); }

class Checkout {
 public:
  void place_order(int count, const std::string& name) {
    const Money total{1250};
    // The keys come from the argument texts: &name gives name, count + 1 gives count_1 and the
    // literal gives its own text. The pointer is followed, so the payload holds the string itself.
    LOGLIB_INFO("order placed", count, &name, total, count + 1, "quoted");
  }
};

// The increment lets a test see whether arguments are evaluated when the record is not written.
void log_below_threshold(int& evaluated) { LOGLIB_TRACE("hidden", ++evaluated); }
// The value itself becomes the payload here, with no object and no key around it.
void log_single_text() { LOGLIB_WARN_VALUE("plain text payload", std::string("disk \"full\"")); }
void log_unconvertible() { LOGLIB_ERROR("cannot show", Broken{}); }
// The texts a and &a both give the key a, and (a + 0) gives a_0, so three arguments make two
// payload members.
void log_repeated_key(int a) { LOGLIB_DEBUG("twice", a, (a + 0), &a); }
// The literal "b" has the key b too: the later of the two is kept, wherever the keys sort.
constexpr int z_last = 26;
constexpr int a_first = 1;
void log_same_key_twice(int b) {
  // In this call another key stands between the two equal ones; in the next they are neighbours
  // and a key that sorts before them comes last.
  LOGLIB_DEBUG("same key", b, z_last, "b");
  LOGLIB_DEBUG("same key", "b", b, a_first);
}
// A null C string is logged as JSON null, next to a non-null one that is logged as text.
void log_null_text() {
  const char* name = nullptr;
  const char* city = "Lyon";
  LOGLIB_INFO("null text", name, city);
}
// Both records come from one call site and differ in length and escaping, so anything kept from
// the first would show in the second.
void place_twice() {
  Checkout().place_order(1, "a");
  Checkout().place_order(22, "b\"c");
}
// A value whose conversion logs a record of its own while the outer record is being made.
struct Noisy {
  int n;
};
// The inner record is logged before the value is returned, in the middle of the outer call's work.
inline json::Value to_json(const Noisy& v) {
  LOGLIB_INFO("converting", v.n);
  return json::Value(v.n * 10);
}
void log_nested() {
  const std::string before = "first";
  // The keys are before, Noisy_4 and Noisy_5. Sorting goes by byte, where capitals precede small
  // letters, so before is the first argument but the last member.
  LOGLIB_INFO("outer", before, Noisy{4}, (Noisy{5}));
}
// The keys are already in ascending order, the case where nothing has to be moved.
void log_keys_in_order() {
  const int alpha = 1;
  const std::string beta = "two";
  const std::vector<int> gamma = {3};
  LOGLIB_INFO("in order", alpha, beta, gamma);
}
// A value that converts stands before the one that fails, with the keys in ascending order. The
// part already converted must not appear in the output.
void log_unconvertible_in_order() {
  const int alpha = 1;
  LOGLIB_ERROR("cannot show either", alpha, shop::orders::Broken{});
}
// Keys and function name given per call instead of taken from the call site.
void log_keys_given() {
  // Given keys pass through the same clean-up as argument texts: &b becomes b, so 3 replaces 1 and
  // the payload is a 2, b 3.
  loglib::detail::log_named(loglib::LogLevel::Warn, loglib_module_path, "named_elsewhere", "keys given",
                            {"b", "a", "&b"}, 1, 2, 3);
}
void log_containers() {
  std::optional<int> none;
  std::vector<std::string> tags = {"x", "y"};
  std::map<std::string, double> prices = {{"b", 2.5}, {"a", 1.0}};
  LOGLIB_INFO("containers", none, tags, prices);
}
}  // namespace shop::orders

void log_without_module() { LOGLIB_INFO("no module"); }

namespace loglib {
namespace {

// Letters, digits and dots are kept, a run of other characters becomes one underscore, and
// underscores at either end are dropped. In f(a, b)->c the three runs between the letters each
// shrink to one, giving f_a_b_c. A text with nothing to keep gives an empty key.
TEST(PayloadKey, FromExpressions) {
  struct Case {
    const char* expression;
    const char* key;
  } cases[] = {
      {"&error.message()", "error.message"},
      {"\"count\"", "count"},
      {"a + b", "a_b"},
      {"x[0]", "x_0"},
      {"__init__", "init"},
      {"+-*/", ""},
      {"  & value ", "value"},
      {"\"", ""},
      {"\"\"", ""},
      {"f(a, b)->c", "f_a_b_c"},
      {"caf\u00e9_\u0661", "caf\u00e9_\u0661"},  // Unicode letters and digits are kept
      {"a\u2014b", "a_b"},                       // an em dash is not
      {"a\xff" "b", "a_b"},
  };
  for (const Case& c : cases) EXPECT_EQ(payload_key(c.expression), c.key) << c.expression;
}

TEST(FormatRecord, GoldenLines) {
  json::Value payload = json::Value::object();
  // Added in descending order, to show that payload keys are sorted while the outer fields keep
  // their fixed order, timestamp first and payload last.
  payload["zeta"] = 1;
  payload["alpha"] = "x";
  struct Case {
    const char* name;
    std::string message;
    json::Value payload;
    std::string line;
  } cases[] = {
      {"ObjectPayloadKeysSorted", "loaded", payload,
       R"({"timestamp":1765640527123,"level":"warn","thread":"main#1","module":"synhl::grammar",)"
       R"("function":"make_parser","message":"loaded","payload":{"alpha":"x","zeta":1}})"},
      {"EscapesKeepOneLine", "say \"hi\"\nback\\slash\t\b\f\r\x01\x1f caf\u00e9", json::Value("t"),
       R"({"timestamp":1765640527123,"level":"warn","thread":"main#1","module":"synhl::grammar",)"
       R"("function":"make_parser","message":"say \"hi\"\nback\\slash\t\b\f\r\u0001\u001f café",)"
       R"("payload":"t"})"},
      {"NullPayloadStillLast", "m", json::Value(), 
       R"({"timestamp":1765640527123,"level":"warn","thread":"main#1","module":"synhl::grammar",)"
       R"("function":"make_parser","message":"m","payload":null})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_record_at(1765640527123, LogLevel::Warn, "main#1", "synhl::grammar", "make_parser",
                               c.message, c.payload),
              c.line)
        << c.name;
  }
}

// The negative times matter because -1500 splits into a second and a remainder that are both
// negative under truncating division, and the smallest int64 has no positive counterpart to print
// after a minus sign.
TEST(FormatRecord, TimestampDigits) {
  // In this order: several records of one second, then the next one, then back again.
  const std::int64_t cases[] = {1765640527123, 1765640527000, 1765640527999, 1765640528001, 1765640527050,
                                0,             5,             999,           1000,          1001,
                                10000,         -1,            -1500,         1765640527123,
                                std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  for (const std::int64_t ts : cases) {
    const std::string line = format_record_at(ts, LogLevel::Info, "t", "m", "f", "x", json::Value());
    EXPECT_EQ(line.substr(0, line.find(',')), R"({"timestamp":)" + std::to_string(ts)) << ts;
  }
}

TEST(FormatRecord, TimestampIsNow) {
  // The two readings enclose the call. Equal values pass, since all three can fall within one
  // millisecond.
  const std::int64_t before = now_ms();
  const std::string line = format_record(LogLevel::Info, "t#2", "m", "f", "x", json::Value());
  const std::int64_t after = now_ms();
  const std::int64_t ts = std::stoll(line.substr(std::string(R"({"timestamp":)").size()));
  EXPECT_LE(before, ts);
  EXPECT_GE(after, ts);
}

// The part of a record line after its timestamp.
std::string without_timestamp(const std::string& line) {
  // The timestamp is the first field and a number holds no comma, so the first comma ends it. The
  // opening brace goes with it, and a line without a comma comes back unchanged.
  const std::size_t comma = line.find(',');
  return comma == std::string::npos ? line : line.substr(comma + 1);
}

// A plain function pointer is taken, so a lambda passed here cannot capture; callers write their
// arguments as literals inside it. Captures of standard error cannot be nested, so fn must not
// start one.
std::string capture(void (*fn)()) {
  ::testing::internal::CaptureStderr();
  fn();
  return ::testing::internal::GetCapturedStderr();
}

TEST(CallSite, NamedValuesBecomeThePayload) {
  // The label is taken on the thread that also logs, so the number in the expected line need not
  // be known beforehand.
  const std::string label = thread_label();
  const std::string out = capture([] { shop::orders::Checkout().place_order(3, "ann"); });
  EXPECT_EQ(without_timestamp(out),
            R"("level":"info","thread":")" + label +
                R"(","module":"shop::orders","function":"place_order","message":"order placed",)"
                R"("payload":{"count":3,"count_1":4,"name":"ann","quoted":"quoted","total":1250}})"
                "\n");
}

TEST(CallSite, Forms) {
  struct Case {
    const char* name;
    void (*fn)();
    std::string tail;  // the line after its timestamp
  } cases[] = {
      {"SingleValue", shop::orders::log_single_text,
       R"("function":"log_single_text","message":"plain text payload","payload":"disk \"full\""})"},
      {"LaterKeyWins", [] { shop::orders::log_repeated_key(7); },
       R"("function":"log_repeated_key","message":"twice","payload":{"a":7,"a_0":7}})"},
      {"Containers", shop::orders::log_containers,
       R"("function":"log_containers","message":"containers",)"
       R"("payload":{"none":null,"prices":{"a":1.0,"b":2.5},"tags":["x","y"]}})"},
      {"KeysAlreadyInOrder", shop::orders::log_keys_in_order,
       R"("function":"log_keys_in_order","message":"in order","payload":{"alpha":1,"beta":"two","gamma":[3]}})"},
      {"KeysGivenPerCall", shop::orders::log_keys_given,
       R"("module":"shop::orders","function":"named_elsewhere","message":"keys given","payload":{"a":2,"b":3}})"},
      {"NoModuleDeclared", log_without_module,
       R"("module":"","function":"log_without_module","message":"no module","payload":{}})"},
  };
  for (const Case& c : cases) {
    const std::string out = capture(c.fn);
    // This has to stop the test, because back() on an empty string is undefined.
    ASSERT_FALSE(out.empty()) << c.name;
    EXPECT_EQ(out.back(), '\n') << c.name;
    EXPECT_NE(out.find(c.tail + "\n"), std::string::npos) << c.name << ": " << out;
    // The first line feed is also the last character, so exactly one line was written.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << c.name;
  }
}

TEST(CallSite, NullTextIsNull) {
  const std::string out = capture(shop::orders::log_null_text);
  EXPECT_NE(out.find(R"("message":"null text","payload":{"city":"Lyon","name":null}})" "\n"), std::string::npos)
      << out;
}

TEST(CallSite, EveryRecordOfASiteCarriesItsOwnValues) {
  const std::string out = capture(shop::orders::place_twice);
  const std::size_t first = out.find('\n');
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.substr(0, first).find(R"("payload":{"count":1,"count_1":2,"name":"a","quoted":"quoted","total":1250}})"),
            std::string::npos)
      << out;
  EXPECT_NE(out.substr(first + 1).find(
                R"("payload":{"count":22,"count_1":23,"name":"b\"c","quoted":"quoted","total":1250}})" "\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find('\n', first + 1), out.size() - 1) << "two lines: " << out;
}

// The inner records come out first and in argument order, each complete, because the outer line is
// written only after its values are converted.
TEST(CallSite, RecordLoggedWhileConvertingAnotherStaysWhole) {
  const std::string out = capture(shop::orders::log_nested);
  const std::vector<std::string> expected = {
      R"("function":"to_json","message":"converting","payload":{"v.n":4}})",
      R"("function":"to_json","message":"converting","payload":{"v.n":5}})",
      R"("function":"log_nested","message":"outer","payload":{"Noisy_4":40,"Noisy_5":50,"before":"first"}})",
  };
  std::size_t start = 0;
  for (const std::string& tail : expected) {
    const std::size_t end = out.find('\n', start);
    ASSERT_NE(end, std::string::npos) << out;
    const std::string line = out.substr(start, end - start);
    // Compares the end of the line with the tail. The min keeps the subtraction from wrapping
    // around when a line is shorter than the tail.
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), tail.size())), tail) << out;
    EXPECT_EQ(line.rfind(R"({"timestamp":)", 0), 0u) << line;
    start = end + 1;
  }
  EXPECT_EQ(start, out.size()) << out;
}

// A value written straight into the line must read exactly as its json::Value written compact.
template <class T>
void expect_direct_text(const T& value, const std::string& name) {
  // Text already in the string must survive, since the value is appended to a line in progress.
  std::string direct = "prefix:";
  ASSERT_TRUE(detail::write_log_value(direct, value)) << name;
  base::Result<json::Value> converted = to_log_value(value);
  ASSERT_TRUE(converted) << name;
  EXPECT_EQ(direct, "prefix:" + json::to_compact(converted.value())) << name;
}

// The calls state no expected text, only that both ways of writing agree. A change that alters
// both alike passes here and must be caught by the tests with literal lines.
TEST(CallSite, DirectValueTextMatchesTheJsonValue) {
  const int seven = 7;
  const int* no_int = nullptr;
  const char* no_text = nullptr;
  char text_buffer[] = "buf\x7f";
  json::Value nested = json::Value::object();
  nested["b"] = json::Value::array();
  nested["b"].push_back(1.25);
  nested["a"] = "x\ny";
  expect_direct_text(0, "zero");
  expect_direct_text(-1, "minus one");
  expect_direct_text(std::numeric_limits<std::int64_t>::min(), "int64 min");
  expect_direct_text(std::numeric_limits<std::uint64_t>::max(), "uint64 max");
  expect_direct_text(static_cast<unsigned char>(200), "unsigned char");
  expect_direct_text(static_cast<signed char>(-5), "signed char");
  expect_direct_text(static_cast<short>(-300), "short");
  expect_direct_text(u'\u00e9', "char16_t");
  expect_direct_text(true, "true");
  expect_direct_text(false, "false");
  expect_direct_text('q', "char");
  expect_direct_text('"', "quote char");
  expect_direct_text('\x01', "control char");
  expect_direct_text(1.5, "double");
  expect_direct_text(3.0, "integral double");
  expect_direct_text(1e16, "large double");
  expect_direct_text(1e-7, "small double");
  expect_direct_text(-0.0, "negative zero");
  // JSON has no form for this or for infinity, so both paths must choose the same substitute.
  expect_direct_text(std::numeric_limits<double>::quiet_NaN(), "nan");
  expect_direct_text(std::numeric_limits<double>::infinity(), "infinity");
  expect_direct_text(2.5f, "float");
  // Widened to double this is 0.10000000149011612, so the paths differ if only one of them widens
  // before printing.
  expect_direct_text(0.1f, "float not exact");
  expect_direct_text(std::string("say \"hi\"\t\x1f caf\u00e9 \xff end"), "escapes and invalid UTF-8");
  expect_direct_text(std::string(), "empty text");
  expect_direct_text(std::string_view("view"), "string_view");
  expect_direct_text("literal", "literal");
  expect_direct_text(static_cast<const char*>(text_buffer), "C string");
  expect_direct_text(static_cast<char*>(text_buffer), "mutable C string");
  expect_direct_text(no_text, "null C string");
  expect_direct_text(&seven, "pointer");
  expect_direct_text(no_int, "null pointer");
  expect_direct_text(std::optional<int>(), "empty optional");
  expect_direct_text(std::optional<std::string>("x"), "optional text");
  expect_direct_text(std::vector<int>(), "empty vector");
  expect_direct_text(std::vector<std::vector<std::string>>{{"a"}, {}, {"b", "c"}}, "nested vectors");
  // Elements of this vector are proxy objects and not real bools, so they must not be taken for
  // some other type.
  expect_direct_text(std::vector<bool>{true, false}, "vector of bool");
  expect_direct_text(std::map<std::string, double>{{"b", 2.5}, {"a", 1.0}, {"\xc3\xa9", 3.0}}, "map");
  expect_direct_text(std::map<std::string, int, std::less<>>{{"z", 1}, {"y", 2}}, "map with less<>");
  // Iteration yields b before a while a json::Value writes its keys sorted, so writing in
  // iteration order would give a different text.
  expect_direct_text(std::map<std::string, int, std::greater<>>{{"a", 1}, {"b", 2}}, "map in reverse order");
  expect_direct_text(std::map<std::string, std::optional<int>>{{"k", std::nullopt}}, "map of optionals");
  expect_direct_text(std::map<std::string, int>(), "empty map");
  expect_direct_text(shop::orders::Money{-99}, "to_json type");
  expect_direct_text(std::vector<shop::orders::Money>{{1}, {2}}, "vector of to_json type");
  expect_direct_text(nested, "json value");
  expect_direct_text(json::Value(), "json null");
}

// One failing element makes the whole container fail. An empty optional holds nothing to convert
// and therefore succeeds, even for a type that always fails.
TEST(CallSite, DirectValueFailsLikeTheJsonValue) {
  std::string out;
  EXPECT_FALSE(detail::write_log_value(out, shop::orders::Broken{}));
  EXPECT_FALSE(detail::write_log_value(out, std::vector<shop::orders::Broken>(1)));
  EXPECT_FALSE(detail::write_log_value(out, std::map<std::string, shop::orders::Broken>{{"k", {}}}));
  EXPECT_FALSE(detail::write_log_value(out, std::optional<shop::orders::Broken>(shop::orders::Broken{})));
  EXPECT_TRUE(detail::write_log_value(out, std::optional<shop::orders::Broken>()));
}

// With b = 7 the first call ends with the literal, so the text b is kept; the second ends with the
// variable, so 7 is kept.
TEST(CallSite, RepeatedKeyKeepsTheLaterValue) {
  const std::string out = capture([] { shop::orders::log_same_key_twice(7); });
  EXPECT_NE(out.find(R"("payload":{"b":"b","z_last":26}})" "\n"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("payload":{"a_first":1,"b":7}})" "\n"), std::string::npos) << out;
}

// The whole output is compared, so neither a partial record nor the values that did convert may be
// written beside the error line.
TEST(CallSite, FailedConversionReplacesTheLine) {
  EXPECT_EQ(capture(shop::orders::log_unconvertible), "error serializing log entry: cannot show\n");
  EXPECT_EQ(capture(shop::orders::log_unconvertible_in_order), "error serializing log entry: cannot show either\n");
}

TEST(CallSite, BelowThresholdWritesNothingButEvaluates) {
  int evaluated = 0;
  ::testing::internal::CaptureStderr();
  shop::orders::log_below_threshold(evaluated);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(evaluated, 1);
}

TEST(PerfSpan, RecordAndThreshold) {
  PerfSpan span{true, LogLevel::Debug, "load", "synhl::grammar", "make_parser", "src/grammar.cpp", 42, {}};
  // 1500000250 ns are 1500.00025 ms with the fraction kept, but 1500000 us with the last 250 ns
  // cut off. The rss fields are written as null and not left out.
  EXPECT_EQ(format_perf_record_at(1765640527123, "main#1", span, std::chrono::nanoseconds(1'500'000'250)),
            R"({"timestamp":1765640527123,"level":"debug","thread":"main#1","module":"synhl::grammar",)"
            R"("function":"make_parser","message":"perf span","payload":{"elapsed_ms":1500.00025,)"
            R"("elapsed_us":1500000,"file":"src/grammar.cpp","line":42,"rss_bytes":null,)"
            R"("rss_delta_bytes":null,"span":"load"}})");

  ::testing::internal::CaptureStderr();
  { LOGLIB_PERF_SPAN(hidden, LogLevel::Trace, "below threshold"); }
  // A span logs when it goes out of scope, so the inner braces must close before the captured text
  // is read. The line check at the end of this test counts back exactly three lines to the second
  // span, so adding or removing a line between them breaks it.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  { LOGLIB_PERF_SPAN(shown, LogLevel::Debug, "measured"); }
  const std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find(R"("message":"perf span","payload":{"elapsed_ms":)"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("line":)" + std::to_string(__LINE__ - 3)), std::string::npos) << out;
  EXPECT_NE(out.find(R"("span":"measured"}})"), std::string::npos) << out;
}

}  // namespace
}  // namespace loglib
