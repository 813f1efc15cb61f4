#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "api/config_text.h"
#include "api/messages.h"
#include "api/records.h"
#include "json/decode.h"
#include "json/write.h"
#include "state/config_form.h"
#include "support/config_shapes.h"

namespace {

using quarndesk::api::SchemaNode;
using quarndesk::api::StrategyRuntimeConfig;
using quarndesk::state::config_form_from_config;
using quarndesk::state::ConfigForm;
using quarndesk::state::custom_config_from_form;
using quarndesk::state::field_texts;
using ui::edit::SharedText;
using Fields = std::map<std::string, std::string>;

template <class T>
T read(const std::string& text) {
  auto r = json::from_text<T>(text);
  if (!r) ADD_FAILURE() << text << ": " << r.error();
  return r ? std::move(r).value() : T{};
}

json::Value value_of(const std::string& text) { return read<json::Value>(text); }
json::RawValue raw_of(const std::string& text) { return read<json::RawValue>(text); }

// A schema from its JSON text; "" stands for no schema at all.
std::optional<SchemaNode> schema_of(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return read<SchemaNode>(text);
}

const SchemaNode* ptr(const std::optional<SchemaNode>& s) { return s ? &*s : nullptr; }

// The outcome of a save as one comparable text: the compact value, or "error: ...".
std::string outcome(const base::Result<quarndesk::state::SavedConfig>& r) {
  return r ? json::to_compact(r->value.to_value()) : "error: " + r.error();
}

// The form of a configuration whose custom_config is `custom` ("" = absent) under `schema`,
// with the field texts typed in.
ConfigForm typed_form(const std::string& custom, const std::optional<SchemaNode>& schema, const Fields& typed = {}) {
  StrategyRuntimeConfig config{"s", 1.0, std::nullopt};
  if (!custom.empty()) config.custom_config = raw_of(custom);
  ConfigForm form = config_form_from_config(config, ptr(schema));
  for (const auto& [name, text] : typed) quarndesk::state::set_field(form, name, text);
  return form;
}

// ---- filling the form ----

struct FillCase {
  const char* name;
  std::string config;  // StrategyRuntimeConfig
  std::string schema;  // "" = no schema
  Fields fields;
  bool raw_mode;
  std::string raw;     // expected raw text, compact form for brevity ("" = not checked)
};

TEST(ConfigFormFill, Table) {
  const std::string props_a_n =
      R"({"properties":{"a":{"type":"string"},"n":{"type":"integer"}}})";
  const FillCase cases[] = {
      {"no schema opens raw with no fields", R"({"status":"s","capital":1,"custom_config":{"a":"x"}})",
       "", {}, true, R"({"a":"x"})"},
      {"schema without properties opens raw", R"({"status":"s","capital":1,"custom_config":{"a":"x"}})",
       R"({"type":"object"})", {}, true, R"({"a":"x"})"},
      {"absent config with properties: empty fields, empty object",
       R"({"status":"s","capital":1})", props_a_n, {{"a", ""}, {"n", ""}}, false, "{}"},
      {"null config counts as absent", R"({"status":"s","capital":1,"custom_config":null})",
       props_a_n, {{"a", ""}, {"n", ""}}, false, "{}"},
      {"config that is a list stays raw", R"({"status":"s","capital":1,"custom_config":[1,2]})",
       props_a_n, {}, true, "[1,2]"},
      {"config that is a string stays raw", R"({"status":"s","capital":1,"custom_config":"x"})",
       props_a_n, {}, true, R"("x")"},
      {"empty properties: field mode without fields",
       R"({"status":"s","capital":1,"custom_config":{"k":1}})", R"({"properties":{}})", {}, false,
       R"({"k":1})"},
      {"object property stops the walk and keeps earlier fields",
       R"({"status":"s","capital":1,"custom_config":{"a":"x","b":{},"c":3}})",
       R"({"properties":{"c":{"type":"number"},"b":{"type":"object"},"a":{"type":"string"}}})",
       {{"a", "x"}}, true, ""},
      {"array property first: no fields at all",
       R"({"status":"s","capital":1,"custom_config":{"a":[1]}})",
       R"({"properties":{"a":{"type":"array"},"b":{"type":"string"}}})", {}, true, ""},
      {"list type picks the first name that is not null",
       R"({"status":"s","capital":1,"custom_config":{"a":[1],"b":{"x":1}}})",
       R"({"properties":{"a":{"type":["null","integer"]},"b":{"type":["null"]}}})",
       {{"a", "[1]"}, {"b", R"({"x":1})"}}, false, ""},
      {"field texts by value kind",
       R"({"status":"s","capital":1,"custom_config":{"n":null,"s":"he said \"hi\"","t":true,
           "f":12.5,"i":-3,"l":[1,2],"o":{"k":"v"},"unlisted":1}})",
       R"({"properties":{"n":{},"s":{},"t":{},"f":{},"i":{},"l":{"type":"string"},
           "o":{"type":"boolean"},"missing":{"type":"integer"}}})",
       {{"n", ""}, {"s", "he said \"hi\""}, {"t", "true"}, {"f", "12.5"}, {"i", "-3"},
        {"l", "[1,2]"}, {"o", R"({"k":"v"})"}, {"missing", ""}},
       false, ""},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto schema = schema_of(c.schema);
    const ConfigForm form = config_form_from_config(read<StrategyRuntimeConfig>(c.config), ptr(schema));
    EXPECT_EQ(field_texts(form), c.fields);
    EXPECT_EQ(form.raw_mode, c.raw_mode);
    EXPECT_EQ(form.error, std::nullopt);
    if (!c.raw.empty()) {
      EXPECT_EQ(json::to_compact(value_of(form.raw)), c.raw);
    }
  }
}

TEST(ConfigFormFill, RawTextIsPrettyWithSortedKeys) {
  const auto form = config_form_from_config(
      read<StrategyRuntimeConfig>(R"({"status":"s","capital":1,"custom_config":{"b":1,"a":[1,{}]}})"),
      nullptr);
  EXPECT_EQ(form.raw, "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": 1\n}");
  const auto empty = config_form_from_config(read<StrategyRuntimeConfig>(R"({"status":"","capital":0})"), nullptr);
  EXPECT_EQ(empty.raw, "{}");
}

TEST(ConfigFormFill, StatusAndCapitalTexts) {
  struct Case {
    double capital;
    const char* text;
  } const cases[] = {
      {100000.0, "100000"}, {2.5, "2.5"},         {0.0, "0"},
      {-0.0, "-0"},         {0.1, "0.1"},         {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},  {-1234.5, "-1234.5"}, {123456789.125, "123456789.125"},
  };
  for (const Case& c : cases) {
    StrategyRuntimeConfig config{"paused  ", c.capital, std::nullopt};
    const auto form = config_form_from_config(config, nullptr);
    EXPECT_EQ(form.capital, c.text) << c.capital;
    EXPECT_EQ(form.status, "paused  ");
  }
}

// ---- building the value ----

struct BuildCase {
  const char* name;
  std::string schema;
  Fields fields;
  std::string expected;  // compact value, or "error: ..."
};

TEST(ConfigFormBuild, FieldModeTable) {
  const auto one = [](const char* type) {
    return std::string(R"({"properties":{"x":{"type":)") + type + "}}}";
  };
  const BuildCase cases[] = {
      // integer
      {"integer with a fraction", one(R"("integer")"), {{"x", "12.5"}},
       "error: field 'x': invalid digit found in string"},
      {"integer between spaces", one(R"("integer")"), {{"x", " 42 "}}, R"({"x":42})"},
      {"integer between Unicode spaces", one(R"("integer")"), {{"x", "\u00a0\t42\u3000"}}, R"({"x":42})"},
      {"integer empty", one(R"("integer")"), {{"x", ""}},
       "error: field 'x': cannot parse integer from empty string"},
      {"integer only spaces", one(R"("integer")"), {{"x", "   "}},
       "error: field 'x': cannot parse integer from empty string"},
      {"integer sign alone", one(R"("integer")"), {{"x", "-"}},
       "error: field 'x': invalid digit found in string"},
      {"integer plus sign", one(R"("integer")"), {{"x", "+7"}}, R"({"x":7})"},
      {"integer negative", one(R"("integer")"), {{"x", "-7"}}, R"({"x":-7})"},
      {"integer exponent", one(R"("integer")"), {{"x", "1e3"}},
       "error: field 'x': invalid digit found in string"},
      {"integer too large", one(R"("integer")"), {{"x", "9223372036854775808"}},
       "error: field 'x': number too large to fit in target type"},
      {"integer too small", one(R"("integer")"), {{"x", "-9223372036854775809"}},
       "error: field 'x': number too small to fit in target type"},
      {"integer at the limits", R"({"properties":{"a":{"type":"integer"},"b":{"type":"integer"}}})",
       {{"a", "9223372036854775807"}, {"b", "-9223372036854775808"}},
       R"({"a":9223372036854775807,"b":-9223372036854775808})"},
      {"nullable integer is an integer", one(R"(["null","integer"])"), {{"x", "7"}}, R"({"x":7})"},
      // number
      {"number with exponent", one(R"("number")"), {{"x", "1e3"}}, R"({"x":1000.0})"},
      {"whole number is written as a float", one(R"("number")"), {{"x", "5"}}, R"({"x":5.0})"},
      {"number with leading point", one(R"("number")"), {{"x", " -.5 "}}, R"({"x":-0.5})"},
      {"number inf", one(R"("number")"), {{"x", "inf"}}, "error: field 'x': not a finite number"},
      {"number -Infinity", one(R"("number")"), {{"x", "-Infinity"}},
       "error: field 'x': not a finite number"},
      {"number NaN", one(R"("number")"), {{"x", "NaN"}}, "error: field 'x': not a finite number"},
      {"number overflowing to infinity", one(R"("number")"), {{"x", "1e400"}},
       "error: field 'x': not a finite number"},
      {"number empty", one(R"("number")"), {{"x", " "}},
       "error: field 'x': cannot parse float from empty string"},
      {"number word", one(R"("number")"), {{"x", "ten"}}, "error: field 'x': invalid float literal"},
      {"number hex", one(R"("number")"), {{"x", "0x10"}}, "error: field 'x': invalid float literal"},
      {"number with comma", one(R"("number")"), {{"x", "1,5"}}, "error: field 'x': invalid float literal"},
      // boolean
      {"boolean capitalised", one(R"("boolean")"), {{"x", "True"}},
       "error: field 'x': expected true/false, got 'True'"},
      {"boolean trimmed", one(R"("boolean")"), {{"x", " false\n"}}, R"({"x":false})"},
      {"boolean error shows the trimmed text", one(R"("boolean")"), {{"x", " yes "}},
       "error: field 'x': expected true/false, got 'yes'"},
      {"boolean empty", one(R"("boolean")"), {}, "error: field 'x': expected true/false, got ''"},
      // null and strings
      {"null type ignores its text", one(R"("null")"), {{"x", "not json"}}, R"({"x":null})"},
      {"string kept exactly as typed", one(R"("string")"), {{"x", "  hi \n"}}, R"({"x":"  hi \n"})"},
      {"no type is a string", R"({"properties":{"x":{}}})", {{"x", "5"}}, R"({"x":"5"})"},
      {"list of null only is a string", one(R"(["null"])"), {{"x", "5"}}, R"({"x":"5"})"},
      {"empty type list is a string", one("[]"), {{"x", "true"}}, R"({"x":"true"})"},
      {"unknown type is a string", one(R"("date")"), {{"x", "2024"}}, R"({"x":"2024"})"},
      {"type names are case-sensitive", one(R"("Integer")"), {{"x", "x1"}}, R"({"x":"x1"})"},
      {"object type is a string", one(R"("object")"), {{"x", R"({"a":1})"}}, R"({"x":"{\"a\":1}"})"},
      {"missing field text is empty", one(R"("string")"), {}, R"({"x":""})"},
      // shape of the result
      {"first failing field by name order",
       R"({"properties":{"b":{"type":"integer"},"a":{"type":"boolean"}}})",
       {{"a", "no"}, {"b", "no"}}, "error: field 'a': expected true/false, got 'no'"},
      {"field texts of unlisted names are ignored", one(R"("string")"),
       {{"x", "v"}, {"stale", "1"}}, R"({"x":"v"})"},
      {"empty properties give an empty object", R"({"properties":{}})", {{"x", "1"}}, "{}"},
  };
  for (const BuildCase& c : cases) {
    const auto schema = schema_of(c.schema);
    ConfigForm form = typed_form("{}", schema, c.fields);
    form.raw_mode = false;  // also where a nested property has no field of its own
    form.raw = "this is not json";  // field mode never reads it
    EXPECT_EQ(outcome(custom_config_from_form(form)), c.expected) << c.name;
  }
}

TEST(ConfigFormBuild, RawModeTable) {
  const std::string props = R"({"properties":{"x":{"type":"integer"}}})";
  struct Case {
    const char* name;
    std::string schema;
    bool raw_mode;
    std::string raw;
    std::string expected;
  } const cases[] = {
      {"raw mode parses the raw text", props, true, " {\"b\": [1, 2.0], \"a\": null} ",
       R"({"a":null,"b":[1,2.0]})"},
      {"no schema parses the raw text even in field mode", "", false, "[1]", "[1]"},
      {"schema without properties parses the raw text", R"({"type":"object"})", false, "3", "3"},
      {"raw value need not be an object", props, true, R"("text")", R"("text")"},
      {"empty raw text", props, true, "",
       "error: invalid JSON: EOF while parsing a value at line 1 column 0"},
      {"trailing characters", props, true, "{} x",
       "error: invalid JSON: trailing characters at line 1 column 4"},
      {"unclosed object", props, true, "{\n  \"a\": 1\n",
       "error: invalid JSON: EOF while parsing an object at line 3 column 0"},
  };
  for (const Case& c : cases) {
    const auto schema = schema_of(c.schema);
    ConfigForm form = typed_form("{}", schema, {{"x", "not a number"}});  // raw mode never reads them
    form.raw_mode = c.raw_mode;
    form.raw = c.raw;
    EXPECT_EQ(outcome(custom_config_from_form(form)), c.expected) << c.name;
  }
}

TEST(ConfigFormBuild, FailureLeavesTheFormAlone) {
  const auto schema = schema_of(R"({"properties":{"x":{"type":"integer"}}})");
  const ConfigForm form = typed_form("{}", schema, {{"x", "bad"}});
  const ConfigForm before = form;
  EXPECT_FALSE(custom_config_from_form(form).ok());
  EXPECT_EQ(form, before);
}

// ---- saving keeps what the form does not show ----

struct KeepCase {
  const char* name;
  std::string loaded;    // the loaded custom_config ("" = none)
  std::string schema;
  Fields fields;
  std::string expected;  // compact value, or "error: ..."
};

TEST(ConfigFormBuild, FieldModeKeepsLoadedKeys) {
  const std::string ab = R"({"properties":{"a":{"type":"integer"},"b":{"type":"string"}}})";
  const KeepCase cases[] = {
      {"unlisted keys survive, listed ones are overwritten",
       R"({"a":1,"extra":{"deep":[true]},"z":"keep"})", ab, {{"a", "2"}, {"b", "new"}},
       R"({"a":2,"b":"new","extra":{"deep":[true]},"z":"keep"})"},
      {"without a loaded value only the listed keys", "", ab, {{"a", "2"}, {"b", "new"}},
       R"({"a":2,"b":"new"})"},
      // A list has no fields: its form saves its raw text.
      {"a loaded list is not a base", "[1,2]", ab, {{"a", "2"}, {"b", "new"}}, "[1,2]"},
      {"empty properties give the loaded object back", R"({"k":[1],"s":"x"})",
       R"({"properties":{}})", {}, R"({"k":[1],"s":"x"})"},
      {"a property without a field text keeps its loaded value", R"({"a":5,"b":"old"})", ab,
       {{"b", "edited"}}, R"({"a":5,"b":"edited"})"},
      {"a property missing from both is built from an empty text", R"({"b":"old"})", ab,
       {{"b", "edited"}}, "error: field 'a': cannot parse integer from empty string"},
      {"an emptied field is saved empty, not restored", R"({"a":5,"b":"old"})", ab,
       {{"a", "6"}, {"b", ""}}, R"({"a":6,"b":""})"},
      {"a failing field still fails", R"({"a":5,"b":"old"})", ab, {{"a", "x"}, {"b", ""}},
       "error: field 'a': invalid digit found in string"},
  };
  for (const KeepCase& c : cases) {
    const auto schema = schema_of(c.schema);
    ConfigForm form = typed_form(c.loaded, schema, c.fields);
    form.raw_mode = false;
    EXPECT_EQ(outcome(custom_config_from_form(form)), c.expected) << c.name;
  }
}

// A form that opened raw because of a nested property, switched to field mode and saved: the
// nested value and the fields after it are not replaced by empty strings.
TEST(ConfigFormBuild, SwitchingAStoppedFormToFieldsLosesNothing) {
  const auto schema = schema_of(
      R"({"properties":{"a":{"type":"string"},"b":{"type":"object"},"c":{"type":"number"}}})");
  const auto config = read<StrategyRuntimeConfig>(
      R"({"status":"s","capital":1,"custom_config":{"a":"x","b":{"n":[1]},"c":2.5,"d":true}})");
  ConfigForm form = config_form_from_config(config, ptr(schema));
  ASSERT_TRUE(form.raw_mode);
  form.raw_mode = false;
  quarndesk::state::set_field(form, "a", "edited");
  EXPECT_EQ(outcome(custom_config_from_form(form)),
            R"({"a":"edited","b":{"n":[1]},"c":2.5,"d":true})");
}

// ---- round trips: fill, save untouched, get the same value ----

struct RoundTrip {
  const char* name;
  std::string custom_config;
  std::string schema;
  bool raw_mode;
};

TEST(ConfigFormRoundTrip, UntouchedFormSavesTheLoadedValue) {
  const std::string typed =
      R"({"properties":{"s":{"type":"string"},"i":{"type":"integer"},"f":{"type":"number"},
          "b":{"type":"boolean"},"n":{"type":"null"},"o":{"type":["null","integer"]}}})";
  const RoundTrip cases[] = {
      {"typed fields", R"({"s":" padded ","i":-42,"f":2.5,"b":true,"n":null,"o":7})", typed, false},
      {"whole floats stay floats", R"({"s":"","i":0,"f":5.0,"b":false,"n":null,"o":1})", typed, false},
      {"small and large floats", R"({"s":"a","i":9223372036854775807,"f":1e-7,"b":false,"n":null,"o":0})",
       typed, false},
      {"unlisted keys next to fields", R"({"s":"x","i":1,"f":1.5,"b":true,"n":null,"o":2,"zz":[{"k":1}]})",
       typed, false},
      {"nested values go raw", R"({"a":{"b":[1,2.5,"x",null]},"c":"\u00e9\n"})",
       R"({"properties":{"a":{"type":"object"},"c":{"type":"string"}}})", true},
      {"no schema", R"({"k":-1,"big":18446744073709551615})", "", true},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const auto schema = schema_of(c.schema);
    StrategyRuntimeConfig config{"running", 1000.0, raw_of(c.custom_config)};
    const ConfigForm form = config_form_from_config(config, ptr(schema));
    EXPECT_EQ(form.raw_mode, c.raw_mode);
    const auto saved = custom_config_from_form(form);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->value.to_value(), value_of(c.custom_config)) << saved->value.text();
    // The raw text alone carries the same value.
    ConfigForm raw = form;
    raw.raw_mode = true;
    EXPECT_EQ(outcome(custom_config_from_form(raw)), json::to_compact(value_of(c.custom_config)));
  }
}


// ---- every shape of configuration, bounded and saved as loaded ----

using quarndesk::api::ConfigText;
using quarndesk::testing::ConfigShape;
using quarndesk::testing::kConfigShapes;

// The lines of a text and the deepest indent among them.
struct TextLines {
  std::size_t lines = 1;
  std::size_t deepest_indent = 0;
};
TextLines lines_of(std::string_view text) {
  TextLines out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t indent = std::min(text.find_first_not_of(' ', at), text.size()) - at;
    out.deepest_indent = std::max(out.deepest_indent, indent);
    at = text.find('\n', at);
    if (at == std::string_view::npos) return out;
    ++at;
    ++out.lines;
  }
}

// A text a tree of a shape printed, with its numbers as the shapes send them: the only number a
// tree spells otherwise in them is 1e15.
// One pass: replacing in place moves the rest of the text at every number.
std::string as_sent(const std::string& printed) {
  const std::string_view spelled = "1000000000000000.0";
  std::string out;
  out.reserve(printed.size());
  std::size_t from = 0;
  for (std::size_t at = 0; (at = printed.find(spelled, from)) != std::string::npos; from = at + spelled.size()) {
    out.append(printed, from, at - from).append("1e15");
  }
  return out.append(printed, from, std::string::npos);
}

// The editor's text with the index its input keeps (a line start of 4 bytes a line, a mark of
// 16 bytes every 4096 bytes) takes at most twice the configuration's text, or 1 MiB when that
// is more, for every shape and size; it reads back as the loaded value with every number as it
// was sent, and its compact text always fits: no shape is too large to edit.
TEST(ConfigEditorText, BoundedForEveryShapeAndSize) {
  for (const std::size_t bytes : {100'000u, 1'500'000u}) {
    for (const ConfigShape& shape : kConfigShapes) {
      SCOPED_TRACE(std::string(shape.name) + " of " + std::to_string(bytes));
      const std::string custom = shape.make(bytes);
      const json::Value tree = value_of(custom);
      const ConfigText t = quarndesk::api::config_text(raw_of(custom));
      const TextLines lines = lines_of(t.text);
      const std::size_t budget = std::max<std::size_t>(2 * custom.size(), 1024 * 1024);
      EXPECT_LE(t.text.size() + 4 * lines.lines + 16 * (t.text.size() / 4096 + 1), budget);
      const std::string compact = as_sent(json::to_compact(tree));
      const bool compact_fits = compact.size() + 4 + 16 * (compact.size() / 4096 + 1) <= budget;
      EXPECT_TRUE(compact_fits);
      EXPECT_EQ(t.editable(), compact_fits);
      if (!t.editable()) {
        const std::string mark = "\u2026 [cut from " + std::to_string(compact.size()) + " bytes]";
        ASSERT_TRUE(t.text.ends_with(mark)) << t.text.substr(t.text.size() - 60);
        EXPECT_GT(t.text.size(), 1000u);
        EXPECT_TRUE(compact.starts_with(t.text.substr(0, t.text.size() - mark.size())));
        continue;
      }
      EXPECT_EQ(value_of(t.text), tree);
      // The pretty text is printed only where a check reads more than its size: a deep shape's
      // would be hundreds of megabytes of indentation (its size is counted without printing).
      const std::size_t pretty_size = json::written_size(tree, json::Style::Pretty);
      auto pretty_cost = [](std::size_t size, std::size_t lines) { return size + 4 * lines + 16 * (size / 4096 + 1); };
      if (t.form == ConfigText::Form::Pretty) EXPECT_EQ(t.text, as_sent(json::to_pretty(tree)));
      if (t.form == ConfigText::Form::Compact) EXPECT_EQ(t.text, compact);
      if (t.form == ConfigText::Form::Levels) {
        EXPECT_LE(lines.deepest_indent, 2 * t.levels);
        EXPECT_LT(t.text.size(), pretty_size);
      }
      // A text the budget holds pretty is shown pretty (a text of one line is the least it costs).
      if (pretty_cost(pretty_size, 1) <= budget / 2) {
        const std::string pretty = as_sent(json::to_pretty(tree));
        if (pretty_cost(pretty.size(), lines_of(pretty).lines) <= budget / 2) EXPECT_EQ(t.form, ConfigText::Form::Pretty);
      }
    }
  }
}

// Shapes whose pretty text would cost many times the configuration are indented only to a
// depth, or not at all.
TEST(ConfigEditorText, DeepAndDenseShapesAreNotPrettyAllTheWay) {
  const std::string deep = kConfigShapes[8].make(1'500'000);
  ASSERT_NE(std::string(kConfigShapes[8].name).find("arrays nested"), std::string::npos);
  const ConfigText d = quarndesk::api::config_text(raw_of(deep));
  EXPECT_EQ(d.form, ConfigText::Form::Levels);
  EXPECT_GE(d.levels, 3u) << "the list and a few of its levels still indent";
  const std::string dense = kConfigShapes[5].make(1'500'000);
  ASSERT_EQ(std::string(kConfigShapes[5].name), "many small values");
  const ConfigText n = quarndesk::api::config_text(raw_of(dense));
  EXPECT_NE(n.form, ConfigText::Form::Pretty) << "a line a value costs an index entry a value";
  EXPECT_EQ(value_of(n.text), value_of(dense));
}

// A large value under a key given again is dropped (the last of a repeated key is the value):
// it costs the editor's text nothing, and a configuration whose shown value is small is shown
// pretty, however large and deep what its repeated keys drop.
TEST(ConfigEditorText, WhatARepeatedKeyDropsCostsTheTextNothing) {
  std::string zeros = "[0";
  for (int i = 0; i < 400'000; ++i) zeros += ",0";
  zeros += "]";
  const std::string cases[] = {
      R"({"big":)" + zeros + R"(,"big":1})",
      R"({"a":{"big":[)" + zeros + R"(,{"x":)" + zeros + R"(}],"big":{}},"b":[1,2]})",
      R"([{"k":{"deep":)" + zeros + R"(},"k":[]},{"k":)" + zeros + R"(,"j":0,"k":{"z":true}}])",
  };
  for (const std::string& custom : cases) {
    SCOPED_TRACE(custom.substr(0, 40));
    const json::Value tree = value_of(custom);
    const ConfigText t = quarndesk::api::config_text(raw_of(custom));
    EXPECT_EQ(t.form, ConfigText::Form::Pretty);
    EXPECT_EQ(t.text, json::to_pretty(tree));
    const StrategyRuntimeConfig config{"s", 1.0, raw_of(custom)};
    EXPECT_EQ(quarndesk::api::made_config(config, nullptr).printed.text, json::to_pretty(tree));
  }
}

// An untouched form saves a value equal to the loaded one for every shape, in raw mode and in
// field mode (a schema that lists the label, and the shape's bulk when it is one scalar);
// an edited raw text saves exactly what was edited; a text too large to edit saves the loaded
// value.
TEST(ConfigFormRoundTrip, EveryShapeSavesAsLoadedInBothModes) {
  for (const ConfigShape& shape : kConfigShapes) {
    SCOPED_TRACE(shape.name);
    const std::size_t bytes = 1'000'000;
    const std::string custom = shape.make(bytes);
    const json::Value tree = value_of(custom);
    StrategyRuntimeConfig config{"idle", 1.0, raw_of(custom)};

    const ConfigForm raw = config_form_from_config(config, nullptr);
    ASSERT_TRUE(raw.raw_mode);
    auto saved = custom_config_from_form(raw);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->value.to_value(), tree);
    EXPECT_FALSE(raw.made->printed.refused.has_value());

    {
      ConfigForm edited = raw;
      const std::string text = "{\"added\": [1, 2]," + raw.raw.str().substr(1);
      edited.raw = text;
      saved = custom_config_from_form(edited);
      ASSERT_TRUE(saved.ok()) << saved.error();
      EXPECT_EQ(saved->value.to_value(), value_of(text));
    }

    std::string properties = R"("label":{"type":"string"})";
    const std::string bulk = shape.property(bytes);
    if (!bulk.empty()) {
      const bool is_string = tree.find(bulk) && tree.find(bulk)->as_string();
      properties += ",\"" + bulk + "\":{\"type\":\"" + (is_string ? "string" : "integer") + "\"}";
    }
    const auto schema = schema_of("{\"properties\":{" + properties + "}}");
    const ConfigForm fields = config_form_from_config(config, ptr(schema));
    ASSERT_FALSE(fields.raw_mode);
    EXPECT_EQ(quarndesk::state::field_count(fields), bulk.empty() ? 1u : 2u);
    saved = custom_config_from_form(fields);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->value.to_value(), tree);
  }
}

// ---- what the workers made: the configuration's texts, the schema's fields ----

// Whether the form shows the field `name` read-only.
bool read_only(const ConfigForm& form, std::string_view name) {
  const auto at = form.schema ? form.schema->find(name) : std::nullopt;
  return at && !quarndesk::state::field_at(form, *at).refused.empty();
}

// A form built of what the workers made (the messages' made configuration and schema fields) is
// the form built here from the records alone, for configurations of every kind of member
// lookup, and shares what they made rather than copying it; a configuration arriving before its
// schema builds the same form again when the schema comes.
TEST(ConfigFormMade, FromTheWorkersAsBuiltHere) {
  using quarndesk::api::ApiMsg;
  const std::string schema_an = R"({"properties":{"a":{"type":"string"},"n":{"type":"integer"}}})";
  std::string many = "{";
  for (int i = 0; i < 5000; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  many += R"("a":"found","z":0})";
  const std::string long_text(70'000, 'x');
  const std::string long_list = quarndesk::testing::shapes::list("0", 70'000);
  const struct {
    const char* name;
    std::string schema;
    std::string custom;  // "" = no custom_config
    Fields fields;       // expected; none in raw mode
    bool raw_mode;
  } cases[] = {
      {"plain", schema_an, R"({"a":"x","n":3})", {{"a", "x"}, {"n", "3"}}, false},
      {"the last of a repeated key", schema_an, R"({"n":1,"a":"x","n":2,"a":"y"})", {{"a", "y"}, {"n", "2"}}, false},
      {"escaped keys by their decoded text", schema_an, R"({"\u0061":"e","\u006e":4})", {{"a", "e"}, {"n", "4"}}, false},
      {"a backslash in a name", R"({"properties":{"a\\b":{"type":"string"},"ab":{"type":"string"}}})",
       R"({"a\\b":"bs","a\u0062":"ab"})", {{"a\\b", "bs"}, {"ab", "ab"}}, false},
      {"missing properties", schema_an, R"({"z":1})", {{"a", ""}, {"n", ""}}, false},
      {"no custom_config", schema_an, "", {{"a", ""}, {"n", ""}}, false},
      {"an array", schema_an, "[1,2]", {}, true},
      {"a string", schema_an, R"("text")", {}, true},
      {"many members beside", schema_an, many, {{"a", "found"}, {"n", ""}}, false},
      {"a long string, made by the worker", schema_an, R"({"n":5,"a":")" + long_text + R"("})",
       {{"a", long_text}, {"n", "5"}}, false},
      {"a long list, shown read-only", schema_an, R"({"a":)" + long_list + R"(,"n":5})",
       {{"a", std::string()}, {"n", "5"}}, false},
      {"a number as sent", schema_an, R"({"a":1e15,"n":18446744073709551616})",
       {{"a", "1e15"}, {"n", "18446744073709551616"}}, false},
      {"a nested property stops the fields", R"({"properties":{"a":{"type":"string"},"m":{"type":"object"},"n":{"type":"integer"}}})",
       R"({"a":"x","n":1})", {{"a", "x"}}, true},
      {"no properties", R"({"type":"object"})", R"({"a":"x"})", {}, true},
      {"empty properties", R"({"properties":{}})", R"({"a":"x"})", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StrategyRuntimeConfig config{"idle", 2.0, std::nullopt};
    if (!c.custom.empty()) config.custom_config = raw_of(c.custom);
    const ApiMsg::StrategySchema schema_msg{"alpha", schema_of(c.schema)};
    const ApiMsg::StrategyConfig config_msg{"alpha", config};
    ASSERT_TRUE(schema_msg.result.ok() && config_msg.result.ok());
    const SchemaNode* schema = ptr(*schema_msg.result);

    const ConfigForm here = config_form_from_config(config, schema);
    const ConfigForm made =
        quarndesk::state::config_form(SharedText(config.status), config.capital, config_msg.made, schema_msg.fields);
    EXPECT_EQ(made, here);
    EXPECT_EQ(made.raw_mode, c.raw_mode);
    Fields fields = field_texts(made);
    if (read_only(made, "a")) fields["a"].clear();  // the head of the long list
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(made.made, config_msg.made) << "shared, not copied";
    if (made.schema) EXPECT_EQ(made.schema, schema_msg.fields) << "shared, not copied";

    // The configuration first, built without the schema; then built again with it.
    const ConfigForm before = quarndesk::state::config_form(SharedText(config.status), config.capital, config_msg.made, nullptr);
    EXPECT_TRUE(before.raw_mode);
    const ConfigForm after = quarndesk::state::with_schema(before, schema_msg.fields);
    EXPECT_EQ(after, here);
    EXPECT_EQ(after.made, config_msg.made);
  }
}

// The fields a schema gives: its properties in byte order, how many of them up to the first
// nested one have a field, and whether that was all of them.
TEST(ConfigFormMade, FieldsStopAtTheFirstNestedProperty) {
  using Type = quarndesk::api::SchemaFields::Type;
  const struct {
    std::string properties;
    std::vector<std::string> names;
    std::vector<Type> types;
    std::size_t fields;
    bool all;
  } cases[] = {
      {R"("b":{"type":"integer"},"a":{})", {"a", "b"}, {Type::Text, Type::Integer}, 2, true},
      {R"("b":{"type":"array"},"a":{"type":["null","number"]},"c":{"type":"boolean"})", {"a", "b", "c"},
       {Type::Number, Type::Text, Type::Boolean}, 1, false},
      {R"("a":{"type":["object","null"]},"b":{"type":"null"})", {"a", "b"}, {Type::Text, Type::Null}, 0, false},
      {R"("b":{"type":"string"},"b":{"type":"object"})", {"b"}, {Type::Text}, 0, false},  // a name given twice keeps the later node
      {"", {}, {}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    const auto schema = schema_of("{\"properties\":{" + c.properties + "}}");
    const auto fields = quarndesk::api::SchemaFields::of(*schema);
    std::vector<std::string> names;
    std::vector<Type> types;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      names.emplace_back(fields.name(i));
      types.push_back(fields.type(i));
      EXPECT_EQ(fields.find(fields.name(i)), i);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(fields.fields(), c.fields);
    EXPECT_EQ(fields.all(), c.all);
    EXPECT_FALSE(fields.find("zz").has_value());
  }
  EXPECT_FALSE(quarndesk::api::SchemaFields::of(*schema_of(R"({"type":"object"})")).has_properties());
}

}  // namespace

// ---- a field's text, bounded as the raw editor's ----

namespace field_bound {

// What an input holds for a text: its bytes, a line start of 4 bytes a line and a mark of 16
// bytes every 4096 bytes; the editor allows twice the JSON text it came from, or 1 MiB.
std::size_t input_cost(const std::string& text) {
  return text.size() + 4 * (std::count(text.begin(), text.end(), '\n') + 1) + 16 * (text.size() / 4096 + 1);
}
std::size_t budget_of(std::size_t json_bytes) { return std::max<std::size_t>(2 * json_bytes, 1024 * 1024); }
std::string cut_mark(std::size_t whole) { return "\u2026 [cut from " + std::to_string(whole) + " bytes]"; }

std::string quoted(const std::string& s) { return json::to_compact(json::Value(s)); }

}  // namespace field_bound

// Every shape of value in a field, small and large: a string is its own text while the fields
// together stay within the editor's budget for the configuration (a text of 4 KiB or more costs
// what its input holds, a shorter one its bytes and 4), a container its compact text below
// 64 KiB; past that the field shows the head read-only, marked with the whole size (the
// string's, or the container's as sent), and says why. An untouched form saves every value as
// it was loaded, byte for byte; an edited field that was editable saves the edit.
TEST(ConfigFormFields, BoundedAsTheRawEditorAndSavedAsLoaded) {
  using namespace field_bound;
  const auto schema = schema_of(R"({"properties":{"label":{"type":"string"},"window":{"type":"integer"}}})");
  for (const std::size_t n : {1'000u, 100'000u, 1'500'000u}) {
    const struct {
      const char* name;
      std::string json;  // the label's value as sent
    } shapes[] = {
        {"run", quoted(std::string(n, 'a'))},
        {"newlines", quoted(std::string(n / 2, '\n'))},
        {"short lines", quoted(quarndesk::testing::shapes::repeat("ab\nmargin call\n", n))},
        {"cjk and escapes", quoted(quarndesk::testing::shapes::repeat("\xE6\xBC\xA2\t\"\\", n))},
        {"small values", quarndesk::testing::shapes::list("0", n)},
        {"members", "{" + quarndesk::testing::shapes::repeat(R"("k":1,)", n) + R"("z":2})"},
        {"null", "null"},
        {"number", "1.50"},
    };
    for (const auto& shape : shapes) {
     // The label before and after the window: a long value the worker made a field of is
     // passed by its known size, and the members after it must still be found.
     for (const bool label_first : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + " of " + std::to_string(n) + (label_first ? ", label first" : ""));
      const std::string custom = label_first ? R"({"label":)" + shape.json + R"(,"window":7,"other":[1]})"
                                             : R"({"window":7,"label":)" + shape.json + R"(,"other":[1]})";
      const StrategyRuntimeConfig config{"idle", 1.0, raw_of(custom)};
      const ConfigForm form = config_form_from_config(config, ptr(schema));
      ASSERT_FALSE(form.raw_mode);
      const std::optional<std::string_view> found = quarndesk::state::field_text(form, "label");
      ASSERT_TRUE(found);
      const std::string label(*found);
      EXPECT_EQ(quarndesk::state::field_text(form, "window"), "7");

      const json::Value tree = value_of(shape.json);
      const std::string* string = tree.as_string();
      // A number is shown as the token it was sent as (1.50, not 1.5).
      const std::string whole = string            ? *string
                                : tree.is_null()  ? std::string()
                                : tree.is_number() ? shape.json
                                                   : json::to_compact(tree);
      // The label comes first of the three members by key: the whole budget is left for it.
      const bool editable =
          string ? (string->size() >= 4096 ? input_cost(*string) : string->size() + 4) <= budget_of(custom.size())
                 : shape.json.size() < 64 * 1024;
      EXPECT_EQ(read_only(form, "label"), !editable);
      if (editable) {
        EXPECT_EQ(label, whole);
      } else {
        const std::string mark = cut_mark(string ? string->size() : shape.json.size());
        ASSERT_TRUE(label.ends_with(mark)) << label.substr(0, 80);
        const std::string head = label.substr(0, label.size() - mark.size());
        const std::string& shown = string ? *string : shape.json;
        EXPECT_LE(head.size(), 16u * 1024);
        EXPECT_TRUE(shown.starts_with(head));
        // The head keeps all it may, but for white space at its end.
        const std::size_t kept = 16 * 1024 - 4;  // a cut on a character keeps at least this
        if (head.size() < kept) {
          EXPECT_EQ(shown.substr(head.size(), kept - head.size()).find_first_not_of(" \t\n"), std::string::npos);
        }
        const std::string_view why = quarndesk::state::field_at(form, *form.schema->find("label")).refused;
        EXPECT_NE(why.find("a save sends it as loaded"), std::string::npos) << why;
      }

      auto saved = custom_config_from_form(form);
      ASSERT_TRUE(saved.ok()) << saved.error();
      ASSERT_TRUE(saved->value.find("label"));
      EXPECT_EQ(saved->value.find("label")->text(), shape.json) << "as loaded, byte for byte";
      EXPECT_EQ(saved->value.find("window")->text(), "7");
      EXPECT_EQ(saved->value.find("other")->text(), "[1]");

      if (!editable) continue;
      ConfigForm edited = form;
      quarndesk::state::set_field(edited, "label", whole + "!");
      saved = custom_config_from_form(edited);
      ASSERT_TRUE(saved.ok()) << saved.error();
      EXPECT_EQ(*saved->value.find("label")->to_value().as_string(), whole + "!");
      EXPECT_EQ(saved->value.find("window")->text(), "7");
     }
    }
  }
}

// A status its input cannot hold is shown as its head, read-only, and kept whole for the save;
// any other is the form's status as it is.
TEST(ConfigFormFields, TheStatusIsBoundedAsAField) {
  using namespace field_bound;
  for (const std::size_t n : {1'000u, 300'000u, 1'500'000u}) {
    for (const std::string& status : {std::string(n, 'r'), std::string(n, '\n'),
                                      quarndesk::testing::shapes::repeat("x\n", n)}) {
      SCOPED_TRACE(std::to_string(n) + (status[0] == 'r' ? " letters" : status[0] == 'x' ? " short lines" : " newlines"));
      const StrategyRuntimeConfig config{status, 1.0, raw_of("{}")};
      const ConfigForm form = config_form_from_config(config, nullptr);
      EXPECT_EQ(form.status, status) << "kept whole";
      const bool editable = input_cost(status) <= budget_of(status.size());
      const std::optional<quarndesk::state::EditorText>& head = form.made->status_head;
      ASSERT_EQ(!head, editable);
      if (editable) continue;
      const std::string mark = cut_mark(status.size());
      ASSERT_TRUE(head->text.str().ends_with(mark));
      EXPECT_TRUE(status.starts_with(head->text.str().substr(0, head->text.size() - mark.size())));
      ASSERT_TRUE(head->refused);
    }
  }
}

// ---- what a save sends, as text ----

namespace sent_text {

using quarndesk::state::config_save_body;

// The custom_config a save's body carries, as text (compact, on its line of the record), or
// "error: ...".
std::string sent_custom(const ConfigForm& form) {
  auto body = config_save_body(form);
  if (!body) return "error: " + body.error();
  const std::string key = "\n  \"custom_config\": ";
  const std::size_t at = body->find(key);
  if (at == std::string::npos || !body->ends_with("\n}")) return "no custom_config in " + *body;
  return body->substr(at + key.size(), body->size() - 2 - (at + key.size()));
}

// Long integers, long fractions, exponents, negative zero, keys out of order, repeated and
// escaped: what the server sent.
const std::string kLoaded =
    R"({"z":1e15,"id":123456789012345678901234567890,"pi":3.14159265358979323846,"neg":-0,"e":2.50E-3,)"
    R"("a\u0062":"x","ab":"y","b":18446744073709551616,"b":7})";
const std::string kSchema =
    R"({"properties":{"id":{"type":"integer"},"pi":{"type":"number"},"z":{"type":"number"},"s":{"type":"string"}}})";
// kLoaded with every property of kSchema.
const std::string kLoadedAll = kLoaded.substr(0, kLoaded.size() - 1) + R"(,"s":""})";
// kLoaded as a save writes it untouched: compact, keys in byte order, the last of a repeated
// key, every number as sent.
std::string untouched(std::string_view extra = "") {
  return "{" + std::string(extra) +
         R"("ab":"y","b":7,"e":2.50E-3,"id":123456789012345678901234567890,"neg":-0,"pi":3.14159265358979323846,)"
         R"("s":"","z":1e15})";
}

}  // namespace sent_text

// The text a save sends: every number the user did not edit goes back as the token it was read
// (no digit lost, nothing spelled out), whether the form was untouched, edited elsewhere, or
// edited and typed back; an edited field is written by its type; raw mode sends what was typed,
// its numbers as typed.
TEST(ConfigFormSaved, NumbersTheUserDidNotEditGoBackAsRead) {
  using namespace sent_text;
  const auto schema = schema_of(kSchema);
  const struct {
    const char* name;
    bool raw_mode;
    Fields typed;
    std::string raw;  // typed into the raw text ("" = untouched)
    std::string expected;
  } cases[] = {
      {"raw, untouched", true, {}, "", untouched()},
      {"fields, untouched", false, {}, "", untouched()},
      {"fields, typed back as they were", false,
       {{"id", "123456789012345678901234567890"}, {"z", "1e15"}, {"pi", "3.14159265358979323846"}}, "", untouched()},
      {"fields, one edited", false, {{"pi", " 2.5 "}}, "",
       R"({"ab":"y","b":7,"e":2.50E-3,"id":123456789012345678901234567890,"neg":-0,"pi":2.5,"s":"","z":1e15})"},
      {"fields, a number edited is written as a float", false, {{"z", "2e15"}, {"id", "5"}}, "",
       R"({"ab":"y","b":7,"e":2.50E-3,"id":5,"neg":-0,"pi":3.14159265358979323846,"s":"","z":2000000000000000.0})"},
      {"fields, an integer too long to edit", false, {{"id", "123456789012345678901234567891"}}, "",
       "error: field 'id': number too large to fit in target type"},
      {"raw, edited", true, {}, "{\"aa\": 1e-3, " + kLoadedAll.substr(1), untouched(R"("aa":1e-3,)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigForm form = typed_form(kLoadedAll, schema, c.typed);
    ASSERT_FALSE(form.raw_mode);
    form.raw_mode = c.raw_mode;
    if (!c.raw.empty()) form.raw = c.raw;
    EXPECT_EQ(sent_custom(form), c.expected);
  }
}

// A form whose every property is a member as loaded saves the loaded value itself (no copy of a
// configuration of megabytes while it is saved); one edit, or a property the configuration
// lacks, makes a new text.
TEST(ConfigFormSaved, AnUntouchedFormSavesTheLoadedValueItself) {
  using namespace sent_text;
  const auto schema = schema_of(kSchema);
  const struct {
    const char* name;
    std::string loaded;
    Fields typed;
    bool same;
  } cases[] = {
      {"untouched", kLoadedAll, {}, true},
      {"typed back as they were", kLoadedAll, {{"id", "123456789012345678901234567890"}, {"s", ""}}, true},
      {"one edited", kLoadedAll, {{"s", "x"}}, false},
      {"a property it lacks", kLoaded, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigForm form = typed_form(c.loaded, schema, c.typed);
    ASSERT_FALSE(form.raw_mode);
    const auto saved = custom_config_from_form(form);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->value.text().data() == form.made->loaded.text().data(), c.same);
  }
}

// A configuration too large to edit (its printed text refused) goes back as the tokens it was
// loaded in, order and repeats included, without the white space between them, unless the user
// replaced its text; what the form made of it never reaches the body.
TEST(ConfigFormSaved, AConfigurationTooLargeToEditGoesBackAsLoaded) {
  using namespace sent_text;
  const std::string text = "{\"b\": 1e15,\n\t\"a\":[ -0 ],\"b\":2}";
  StrategyRuntimeConfig config{"s", 1.0, raw_of(text)};
  quarndesk::api::MadeConfig made = quarndesk::api::made_config(config, nullptr);
  quarndesk::api::ConfigText head;
  head.form = ConfigText::Form::Head;
  head.text = "{\"a\":[-0],\"b\":2}… [cut from 99 bytes]";
  head.whole_bytes = 99;
  made.printed = quarndesk::api::editor_text(std::move(head), quarndesk::api::EditorPart::Config);
  ASSERT_TRUE(made.printed.refused);
  ConfigForm form =
      quarndesk::state::config_form(SharedText("s"), 1.0, std::make_shared<const quarndesk::api::MadeConfig>(made), nullptr);
  EXPECT_EQ(sent_custom(form), R"({"b":1e15,"a":[-0],"b":2})");
  form.raw = "{\"c\": 1e15}";  // a text typed in its place is sent as typed
  EXPECT_EQ(sent_custom(form), R"({"c":1e15})");
}

// ---- the fields' budget ----

// All field texts together stay within one budget: by key, each member's text is kept while
// what it costs (a text of 4 KiB or more what its input holds, a shorter one its bytes and 4)
// fits in what is left; one that does not is read-only, its head marked with its size, the
// reason the budget's, and a save sends it as loaded. Random mixes of member sizes and lines.
TEST(ConfigFormFields, AllFieldsTogetherWithinOneBudget) {
  using namespace field_bound;
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::string custom = "{";
    std::string properties;
    const int members = 2 + static_cast<int>(rng() % 8);
    for (int i = 0; i < members; ++i) {
      const std::size_t size = std::size_t{1} << (rng() % 19);  // 1 B to 256 KiB
      const bool lines = rng() % 2 == 0;
      std::string value(size, 'v');
      if (lines) for (std::size_t k = 0; k < size; k += 2) value[k] = '\n';
      const std::string name = "m" + std::to_string(i);
      custom += (i ? "," : "") + field_bound::quoted(name) + ":" + field_bound::quoted(value);
      properties += (i ? "," : "") + field_bound::quoted(name) + R"(:{"type":"string"})";
    }
    custom += "}";
    const auto schema = schema_of("{\"properties\":{" + properties + "}}");
    const ConfigForm form = typed_form(custom, schema);
    ASSERT_EQ(quarndesk::state::field_count(form), static_cast<std::size_t>(members));
    const json::Value tree = value_of(custom);
    std::size_t left = budget_of(custom.size()), held = 0;
    for (std::size_t i = 0; i < quarndesk::state::field_count(form); ++i) {  // by key
      const quarndesk::state::Field f = quarndesk::state::field_at(form, i);
      const std::string& value = *tree.find(f.name)->as_string();
      const std::size_t cost = value.size() >= 4096 ? input_cost(value) : value.size() + 4;
      SCOPED_TRACE(std::string(f.name) + " of " + std::to_string(value.size()));
      EXPECT_EQ(f.refused.empty(), cost <= left);
      if (cost <= left) {
        EXPECT_EQ(f.text, value);
        left -= cost;
        held += cost;
        continue;
      }
      EXPECT_NE(f.refused.find("a save sends it as loaded"), std::string_view::npos);
      EXPECT_LE(f.text.size(), 16u * 1024 + 64);
      if (value.size() > 16 * 1024) EXPECT_TRUE(f.text.ends_with(cut_mark(value.size())));
    }
    EXPECT_LE(held, budget_of(custom.size()));
    auto saved = custom_config_from_form(form);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->value.to_value(), tree);
  }
}
