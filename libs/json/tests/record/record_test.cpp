// Typed records: object and array forms, absent/null/repeated/extra members, number kinds,
// envelopes and the path/value pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "json/envelopes.h"
#include "json/write.h"

namespace {

// Mixes the three sorts of member: `type` has to be present, `status` and `capital` may be absent
// or null, and `any` and `count` keep their default values (a null tree and 0) when the input
// leaves them out.
struct Holder {
  std::string type;
  std::optional<std::string> status;
  std::optional<double> capital;
  json::Value any;
  uint64_t count = 0;
};

}  // namespace

// The unnamed namespace is closed around this because a specialization has to be declared in a
// namespace that encloses `json`. It also has to come before the first read of a Holder, which
// would otherwise instantiate the primary template.
template <>
struct json::Record<Holder> {
  // Error texts quote this name, as in "expected struct Holder", so changing it changes the
  // expected strings below.
  static constexpr std::string_view name = "Holder";
  // The order here is also the order of positions in the array form: in `["t",null,1.5,{},2]` the
  // 1.5 goes to `capital` and the 2 to `count`. Moving an entry leaves the object form readable
  // but shifts the array form. UsizeCodec makes errors for `count` say usize although the field is
  // a uint64_t.
  static constexpr auto fields = std::tuple(
      json::required("type", &Holder::type), json::optional("status", &Holder::status),
      json::optional("capital", &Holder::capital), json::defaulted("any", &Holder::any),
      json::defaulted<json::UsizeCodec>("count", &Holder::count));
};

namespace {

// A successful read gives a marker text instead of an error, so an input that was wrongly accepted
// shows up as an ordinary mismatch and error() is not called on a good result.
template <class T>
std::string error_of(std::string_view text) {
  auto r = json::from_text<T>(text);
  return r.ok() ? std::string("(read without error)") : r.error();
}

// As error_of, but with the codec named by the caller. This is how a bare uint64_t is read as
// usize, where the default codec would say u64.
template <class T, class Codec>
std::string codec_error(std::string_view text) {
  auto r = json::from_text<T, Codec>(text);
  return r.ok() ? std::string("(read without error)") : r.error();
}

// The columns follow one pattern: a scalar of the wrong kind is reported after its last byte, a
// list or map before its opening bracket. So `12` gives column 2, `[1]` gives 0 and ` {}` gives 1.
// "Invalid type" means another kind of value, "invalid value" an integer outside the range. An
// integer above 64 bits is taken as floating point, which is why 18446744073709551616 is an
// invalid type for u64 while 9223372036854775808 is an invalid value for i64.
TEST(Kinds, InvalidTypeAndValueTexts) {
  struct Case { const char* name; std::string got; std::string want; };
  const Case cases[] = {
      {"text given integer", error_of<std::string>("12"), "invalid type: integer `12`, expected a string at line 1 column 2"},
      {"text given null", error_of<std::string>("null"), "invalid type: null, expected a string at line 1 column 4"},
      {"text given list", error_of<std::string>("[1]"), "invalid type: sequence, expected a string at line 1 column 0"},
      {"text given map", error_of<std::string>(" {}"), "invalid type: map, expected a string at line 1 column 1"},
      {"boolean given integer", error_of<bool>("1"), "invalid type: integer `1`, expected a boolean at line 1 column 1"},
      {"boolean given string with escapes", error_of<bool>(R"("a\"b\n")"), R"(invalid type: string "a\"b\n", expected a boolean at line 1 column 8)"},
      {"boolean given false-like", error_of<bool>("fals"), "EOF while parsing a value at line 1 column 4"},
      {"u32 too large", error_of<uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"u32 negative", error_of<uint32_t>("-1"), "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {"u32 given fraction", error_of<uint32_t>("2.5"), "invalid type: floating point `2.5`, expected u32 at line 1 column 3"},
      {"u32 given 3.0", error_of<uint32_t>("3.0"), "invalid type: floating point `3.0`, expected u32 at line 1 column 3"},
      {"u32 given exponent", error_of<uint32_t>("1e2"), "invalid type: floating point `100.0`, expected u32 at line 1 column 3"},
      {"u64 beyond 64 bits", error_of<uint64_t>("18446744073709551616"), "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20"},
      {"i64 too large", error_of<int64_t>("9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
      {"i64 given 1.0", error_of<int64_t>("1.0"), "invalid type: floating point `1.0`, expected i64 at line 1 column 3"},
      {"usize negative", codec_error<uint64_t, json::UsizeCodec>("-1"), "invalid value: integer `-1`, expected usize at line 1 column 2"},
      {"f64 given string", error_of<double>(R"("1")"), R"(invalid type: string "1", expected f64 at line 1 column 3)"},
      {"f64 beyond range", error_of<double>("-1e999"), "number out of range at line 1 column 6"},
      {"list given null", error_of<std::vector<std::string>>("null"), "invalid type: null, expected a sequence at line 1 column 4"},
      {"list element wrong", error_of<std::vector<std::string>>(R"(["a",1])"), "invalid type: integer `1`, expected a string at line 1 column 6"},
      {"map given list", error_of<std::map<std::string, int64_t>>("[]"), "invalid type: sequence, expected a map at line 1 column 0"},
  };
  // The reads already ran while the table was being built; this loop compares the texts and goes
  // on after a mismatch, with the row's name in the message.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// The integer inputs sit on the last accepted value of their types, next to the refused neighbours
// in the test above. A double also takes input written as an integer.
TEST(Kinds, AcceptedValues) {
  EXPECT_EQ(*json::from_text<uint32_t>("4294967295"), 4294967295u);
  EXPECT_EQ(*json::from_text<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(*json::from_text<int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*json::from_text<double>("3"), 3.0);
  EXPECT_EQ(*json::from_text<double>("-3"), -3.0);
  EXPECT_EQ(*json::from_text<double>("1e6"), 1000000.0);
  EXPECT_EQ(*json::from_text<std::string>(R"("t\u0079pe")"), "type");
  // The dereference takes off the result of the read; what is left is the optional itself, empty
  // because null was given.
  EXPECT_EQ(*json::from_text<std::optional<int64_t>>("null"), std::nullopt);
  // A repeated key in a map is accepted and the last value wins, so `b` ends as 3. Record members
  // differ: there a repeat is an error.
  auto m = json::from_text<std::map<std::string, int64_t>>(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(*m, (std::map<std::string, int64_t>{{"a", 2}, {"b", 3}}));
}

// "-0" is written without fraction or exponent: every integer kind reads it as 0, unsigned ones
// included; with a fraction or an exponent it stays a floating point number they refuse.
TEST(Kinds, MinusZero) {
  struct Case { const char* name; std::string got; std::string want; };
  // Turns either outcome into one comparable text, "read N" or the error. std::to_string takes a
  // number, so the rows for the optional and for Holder first use transform to get the number out,
  // which leaves an error as it is.
  auto read = [](auto r) { return r.ok() ? "read " + std::to_string(*r) : r.error(); };
  const Case cases[] = {
      {"u32", read(json::from_text<uint32_t>("-0")), "read 0"},
      {"u64", read(json::from_text<uint64_t>(" -0 ")), "read 0"},
      {"usize", read(json::from_text<uint64_t, json::UsizeCodec>("-0")), "read 0"},
      {"i64", read(json::from_text<int64_t>("-0")), "read 0"},
      {"optional i64", read(json::from_text<std::optional<int64_t>>("-0").transform([](auto v) { return *v; })), "read 0"},
      {"u32 given -0.0", read(json::from_text<uint32_t>("-0.0")), "invalid type: floating point `-0.0`, expected u32 at line 1 column 4"},
      {"u64 given -0e0", read(json::from_text<uint64_t>("-0e0")), "invalid type: floating point `-0.0`, expected u64 at line 1 column 4"},
      {"i64 given -0E+5", read(json::from_text<int64_t>("-0E+5")), "invalid type: floating point `-0.0`, expected i64 at line 1 column 5"},
      {"usize given -0.00", read(json::from_text<uint64_t, json::UsizeCodec>("-0.00")), "invalid type: floating point `-0.0`, expected usize at line 1 column 5"},
      {"i64 given -00", read(json::from_text<int64_t>("-00")), "invalid number at line 1 column 3"},
      {"record field", read(json::from_text<Holder>(R"({"type":"t","count":-0})").transform([](auto h) { return h.count; })), "read 0"},
      {"array form field", read(json::from_text<Holder>(R"(["t",null,null,null,-0])").transform([](auto h) { return h.count; })), "read 0"},
      {"record field -0.0", read(json::from_text<Holder>(R"({"type":"t","count":-0.0})").transform([](auto h) { return h.count; })),
       "invalid type: floating point `-0.0`, expected usize at line 1 column 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  // The float kind and a value tree keep the sign.
  auto f = json::from_text<double>("-0");
  ASSERT_TRUE(f.ok());
  // -0.0 == 0.0 is true, so the comparison alone could not tell whether the sign was lost; signbit
  // does.
  EXPECT_TRUE(*f == 0.0 && std::signbit(*f));
  auto v = json::parse("-0");
  ASSERT_TRUE(v.ok());
  // An integer has no negative zero, so the tree holds this as a float and it is written with a
  // fraction.
  EXPECT_EQ(json::to_compact(*v), "-0.0");
}

// A row with an empty `error` has to be read; the others have to fail with exactly that text. A
// duplicate is reported right after the repeated key, before its value: in the `status` row the
// second key ends at column 34. An earlier null counts as having been given. A missing member is
// reported at the closing brace, since until then it could still come. Unknown keys may repeat,
// but their values still have to be well-formed JSON.
TEST(Record, ObjectForm) {
  struct Case { const char* name; std::string text; std::string error; };
  const Case cases[] = {
      {"only required", R"({"type":"t"})", ""},
      {"optional null is nothing", R"({"type":"t","status":null,"capital":null})", ""},
      {"optional null then again", R"({"type":"t","status":null,"status":"x"})", "duplicate field `status` at line 1 column 34"},
      {"required twice", R"({"type":"t","type":"u"})", "duplicate field `type` at line 1 column 18"},
      {"missing required", R"({"status":"x"})", "missing field `type` at line 1 column 14"},
      {"escaped key matches", R"({"t\u0079pe":"t"})", ""},
      {"key differing in case is skipped", R"({"type":"t","Type":5})", ""},
      {"key with space is skipped", R"({"type":"t"," type":5})", ""},
      {"extra key twice with any value", R"({"extra":{"a":[1,{"b":null}]},"type":"t","extra":null})", ""},
      {"extra key must still be JSON", R"({"type":"t","extra":[1,}])", "expected value at line 1 column 24"},
      {"defaulted given null", R"({"type":"t","count":null})", "invalid type: null, expected usize at line 1 column 24"},
      {"defaulted value given null", R"({"type":"t","any":null})", ""},
      {"wrong kind of whole", R"("x")", R"(invalid type: string "x", expected struct Holder at line 1 column 3)"},
      {"null whole", "null", "invalid type: null, expected struct Holder at line 1 column 4"},
      {"trailing comma", R"({"type":"t",})", "trailing comma at line 1 column 13"},
      {"stray letter after", R"({"type":"t"}x)", "trailing characters at line 1 column 13"},
      {"white space after", "{\"type\":\"t\"} \n\t\r", ""},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<Holder>(c.text);
    if (c.error.empty()) {
      // The message asks for error() only when the read failed, since a good result has none to
      // show.
      EXPECT_TRUE(r.ok()) << c.name << ": " << (r.ok() ? "" : r.error());
    } else {
      // ASSERT ends the test here if the input was accepted, so the next line does not ask a good
      // result for its error.
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
  // The members come in another order than in `fields`, and `capital` is given as an integer, so
  // matching goes by key and 2 is widened to 2.0.
  auto h = json::from_text<Holder>(R"({"count":3,"status":null,"type":"t","capital":2,"any":{"k":[]}})");
  ASSERT_TRUE(h.ok()) << h.error();
  EXPECT_EQ(h->type, "t");
  EXPECT_EQ(h->status, std::nullopt);
  EXPECT_EQ(h->capital, 2.0);
  EXPECT_EQ(json::to_compact(h->any), R"({"k":[]})");
  EXPECT_EQ(h->count, 3u);
}

// Positions replace names here, so `status` and `capital` cannot be left out as they can in the
// object form; their places need at least a null. The defaulted members at the end may be missing,
// which makes three elements the shortest accepted array, though the length error speaks of 5.
// After the fifth element nothing but the closing bracket is accepted: in
// `["t",null,null,null,0,1]` the extra 1 is refused at column 23.
TEST(Record, ArrayForm) {
  struct Case { const char* name; std::string text; std::string error; };
  const Case cases[] = {
      {"all five", R"(["t",null,1.5,{},2])", ""},
      {"defaulted tail may be missing", R"(["t","s",null])", ""},
      {"optional position must be present", R"(["t"])", "invalid length 1, expected struct Holder with 5 elements at line 1 column 5"},
      {"empty array", "[]", "invalid length 0, expected struct Holder with 5 elements at line 1 column 2"},
      {"one too many", R"(["t",null,null,null,0,1])", "trailing characters at line 1 column 23"},
      {"comma before the end", R"(["t",null,null,null,0,])", "trailing comma at line 1 column 23"},
      {"wrong kind at a position", R"([1])", "invalid type: integer `1`, expected a string at line 1 column 2"},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<Holder>(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.name << ": " << (r.ok() ? "" : r.error());
    } else {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
  // Three elements stop before `any` and `count`, so these two show their defaults.
  auto h = json::from_text<Holder>(R"(["t","s",null])");
  ASSERT_TRUE(h.ok());
  EXPECT_EQ(h->status, "s");
  EXPECT_TRUE(h->any.is_null());
  EXPECT_EQ(h->count, 0u);
}

TEST(Record, DepthBudgetCountsOnlyWhatIsRead) {
  // Gives an object whose `any` member holds `depth` lists, one inside the other.
  auto with_any = [](int depth) { return "{\"type\":\"t\",\"any\":" + std::string(depth, '[') + std::string(depth, ']') + "}"; };
  // The object itself uses one level, so 126 lists make 127 levels and still pass.
  EXPECT_TRUE(json::from_text<Holder>(with_any(126)).ok());
  // One more list makes 128 levels. The text before the lists is 18 bytes long, so the 127th
  // bracket, where reading stops, is at 18 + 127 = 145.
  EXPECT_EQ(error_of<Holder>(with_any(127)), "recursion limit exceeded at line 1 column 145");
  // An unknown member is skipped, not built, and uses none of the budget: 1000 levels pass here
  // where 127 failed in `any`.
  const std::string deep_extra = "{\"extra\":" + std::string(1000, '[') + std::string(1000, ']') + ",\"type\":\"t\"}";
  EXPECT_TRUE(json::from_text<Holder>(deep_extra).ok());
  // A skipped member that never closes still ends in a plain error, not a crash.
  EXPECT_EQ(error_of<Holder>("{\"extra\":" + std::string(200000, '[')), "EOF while parsing a list at line 1 column 200009");
}

using Total = json::DataTotal<json::Value>;
using Page = json::DataPage<int64_t>;

// Both members are required in either form, and unknown members are skipped even when repeated.
// With both missing, as in `{}`, the error names `data`.
TEST(Envelopes, DataTotal) {
  auto a = json::from_text<Total>(R"({"data":[],"total":0})");
  ASSERT_TRUE(a.ok());
  EXPECT_TRUE(a->data.empty());
  EXPECT_EQ(a->total, 0);
  auto b = json::from_text<Total>("[[],0]");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->total, 0);
  auto c = json::from_text<Total>(R"({"data":[1,"x"],"extra":{"n":[{}]},"total":7,"extra":null})");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->data.size(), 2u);
  EXPECT_EQ(c->total, 7);

  EXPECT_EQ(error_of<Total>(R"({"data":[]})"), "missing field `total` at line 1 column 11");
  EXPECT_EQ(error_of<Total>(R"({"total":0})"), "missing field `data` at line 1 column 11");
  EXPECT_EQ(error_of<Total>(R"({"data":[],"total":0,"data":[1]})"), "duplicate field `data` at line 1 column 27");
  EXPECT_EQ(error_of<Total>(R"({"data":[],"total":1.0})"), "invalid type: floating point `1.0`, expected i64 at line 1 column 22");
  EXPECT_EQ(error_of<Total>("[[]]"), "invalid length 1, expected struct DataTotal with 2 elements at line 1 column 4");
  EXPECT_EQ(error_of<Total>("{}"), "missing field `data` at line 1 column 2");
}

// `data` and `total` are required; `page` and `limit` become 0 when absent, but an explicit null
// is refused. In the array form the third element is `page` and the fourth `limit`, so a limit
// cannot be given without a page.
TEST(Envelopes, DataPage) {
  auto a = json::from_text<Page>(R"({"data":[1,2],"total":5})");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->data, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(a->page, 0);
  EXPECT_EQ(a->limit, 0);
  auto b = json::from_text<Page>("[[],5,2]");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->page, 2);
  EXPECT_EQ(b->limit, 0);
  auto c = json::from_text<Page>("[[],5,2,50]");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->limit, 50);

  EXPECT_EQ(error_of<Page>("[[]]"), "invalid length 1, expected struct DataPage with 4 elements at line 1 column 4");
  EXPECT_EQ(error_of<Page>("[[],1,2,3,4]"), "trailing characters at line 1 column 11");
  EXPECT_EQ(error_of<Page>(R"({"data":[],"total":1,"page":null})"), "invalid type: null, expected i64 at line 1 column 32");
  EXPECT_EQ(error_of<Page>("7"), "invalid type: integer `7`, expected struct DataPage at line 1 column 1");
}

// The column counts from the start of the whole text, not of the element: two elements of 21
// bytes, the opening bracket and two commas make 45, and the third element closes 11 bytes later,
// at 56.
TEST(Lists, OneBadElementFailsTheWholeList) {
  const std::string text = R"([{"data":[],"total":1},{"data":[],"total":2},{"data":[]}])";
  EXPECT_EQ(error_of<std::vector<Total>>(text), "missing field `total` at line 1 column 56");
  EXPECT_EQ(error_of<std::vector<Total>>("{}"), "invalid type: map, expected a sequence at line 1 column 0");
  auto empty = json::from_text<std::vector<Total>>(" [ ] ");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

// A pair has the array form alone, so an object is refused where a record would take it. Both
// elements are needed, and a third one is an error at its own position.
TEST(PathValueOptions, TuplesOfTwo) {
  using List = std::vector<json::PathValueOption>;
  auto ok = json::from_text<List>(R"([["a.b",[1,"x",null]],["c",[]]])");
  ASSERT_TRUE(ok.ok()) << ok.error();
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[0].path, "a.b");
  EXPECT_EQ((*ok)[0].values.size(), 3u);
  EXPECT_TRUE((*ok)[1].values.empty());

  EXPECT_EQ(error_of<List>(R"([["a"]])"), "invalid length 1, expected a tuple of size 2 at line 1 column 6");
  EXPECT_EQ(error_of<List>(R"([[]])"), "invalid length 0, expected a tuple of size 2 at line 1 column 3");
  EXPECT_EQ(error_of<List>(R"([{"a":1}])"), "invalid type: map, expected a tuple of size 2 at line 1 column 1");
  EXPECT_EQ(error_of<List>(R"([["a",[],3]])"), "trailing characters at line 1 column 10");
  EXPECT_EQ(error_of<List>(R"([["a",3]])"), "invalid type: integer `3`, expected a sequence at line 1 column 7");
}

}  // namespace

#include "json/from_value.h"

namespace {

// The same field table serves a tree that is already in memory, and the key `event_type`, which
// Holder does not declare, is skipped as it is in text.
TEST(FromValue, ReadsARecordFromABufferedTree) {
  json::Value v;
  v["event_type"] = "result";
  v["type"] = "t";
  v["count"] = 4;
  auto h = json::from_value<Holder>(v);
  ASSERT_TRUE(h.ok()) << h.error();
  EXPECT_EQ(h->type, "t");
  EXPECT_EQ(h->count, 4u);
  json::Value bad;
  bad["count"] = 1;
  // A tree has no text of its own, yet the error carries a position: column 11 is the length of
  // `{"count":1}`, the compact form of this tree.
  EXPECT_EQ(json::from_value<Holder>(bad).error(), "missing field `type` at line 1 column 11");
}

}  // namespace
