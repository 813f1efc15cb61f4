#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "loglib/log.h"

// The threshold is read once, on first use: fix it before any test runs.
[[maybe_unused]] static const bool kThresholdSet = (setenv("LOG_LEVEL", "debug", 1), true);

namespace shop::orders {
LOGLIB_MODULE("shop::orders");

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
    LOGLIB_INFO("order placed", count, &name, total, count + 1, "quoted");
  }
};

void log_below_threshold(int& evaluated) { LOGLIB_TRACE("hidden", ++evaluated); }
void log_single_text() { LOGLIB_WARN_VALUE("plain text payload", std::string("disk \"full\"")); }
void log_unconvertible() { LOGLIB_ERROR("cannot show", Broken{}); }
void log_repeated_key(int a) { LOGLIB_DEBUG("twice", a, (a + 0), &a); }
// The literal "b" has the key b too: the later of the two is kept, wherever the keys sort.
constexpr int z_last = 26;
constexpr int a_first = 1;
void log_same_key_twice(int b) {
  LOGLIB_DEBUG("same key", b, z_last, "b");
  LOGLIB_DEBUG("same key", "b", b, a_first);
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

TEST(FormatRecord, TimestampIsNow) {
  const std::int64_t before = now_ms();
  const std::string line = format_record(LogLevel::Info, "t#2", "m", "f", "x", json::Value());
  const std::int64_t after = now_ms();
  const std::int64_t ts = std::stoll(line.substr(std::string(R"({"timestamp":)").size()));
  EXPECT_LE(before, ts);
  EXPECT_GE(after, ts);
}

// The part of a record line after its timestamp.
std::string without_timestamp(const std::string& line) {
  const std::size_t comma = line.find(',');
  return comma == std::string::npos ? line : line.substr(comma + 1);
}

std::string capture(void (*fn)()) {
  ::testing::internal::CaptureStderr();
  fn();
  return ::testing::internal::GetCapturedStderr();
}

TEST(CallSite, NamedValuesBecomeThePayload) {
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
      {"NoModuleDeclared", log_without_module,
       R"("module":"","function":"log_without_module","message":"no module","payload":{}})"},
  };
  for (const Case& c : cases) {
    const std::string out = capture(c.fn);
    ASSERT_FALSE(out.empty()) << c.name;
    EXPECT_EQ(out.back(), '\n') << c.name;
    EXPECT_NE(out.find(c.tail + "\n"), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << c.name;
  }
}

TEST(CallSite, RepeatedKeyKeepsTheLaterValue) {
  const std::string out = capture([] { shop::orders::log_same_key_twice(7); });
  EXPECT_NE(out.find(R"("payload":{"b":"b","z_last":26}})" "\n"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("payload":{"a_first":1,"b":7}})" "\n"), std::string::npos) << out;
}

TEST(CallSite, FailedConversionReplacesTheLine) {
  EXPECT_EQ(capture(shop::orders::log_unconvertible), "error serializing log entry: cannot show\n");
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
  EXPECT_EQ(format_perf_record_at(1765640527123, "main#1", span, std::chrono::nanoseconds(1'500'000'250)),
            R"({"timestamp":1765640527123,"level":"debug","thread":"main#1","module":"synhl::grammar",)"
            R"("function":"make_parser","message":"perf span","payload":{"elapsed_ms":1500.00025,)"
            R"("elapsed_us":1500000,"file":"src/grammar.cpp","line":42,"rss_bytes":null,)"
            R"("rss_delta_bytes":null,"span":"load"}})");

  ::testing::internal::CaptureStderr();
  { LOGLIB_PERF_SPAN(hidden, LogLevel::Trace, "below threshold"); }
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
