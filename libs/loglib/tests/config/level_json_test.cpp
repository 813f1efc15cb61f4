/*
 * Feeds a table of JSON texts to json::Reader and read_level and checks either the level read or
 * the exact error text with its position. A level is accepted as a plain string or as an object
 * whose single key is the name and whose value is null.
 */
#include "loglib/level_json.h"

#include <gtest/gtest.h>

#include <string>

namespace loglib {
namespace {

TEST(ReadLevel, FromConfigurationData) {
  struct Case {
    const char* text;
    LogLevel level;     // when error is empty
    std::string error;  // with the reader's position
  } cases[] = {
      {R"("warn")", LogLevel::Warn, ""},
      {R"({"trace": null})", LogLevel::Trace, ""},
      {R"("WARN")", LogLevel::Info,
       "unknown variant `WARN`, expected one of `trace`, `debug`, `info`, `warn`, `error` at line 1 column 6"},
      {"3", LogLevel::Info, "invalid type: integer `3`, expected enum LogLevel at line 1 column 1"},
      {"[]", LogLevel::Info, "invalid type: sequence, expected enum LogLevel at line 1 column 0"},
      {"{}", LogLevel::Info, "invalid type: map, expected variant identifier at line 1 column 2"},
      {R"({"info": 1})", LogLevel::Info, "invalid type: integer `1`, expected unit variant at line 1 column 10"},
  };
  for (const Case& c : cases) {
    json::Reader reader(c.text);
    LogLevel got = LogLevel::Info;
    // finish runs only after read_level has succeeded, so an error from read_level is the one
    // compared below.
    const bool ok = read_level(reader, got) && reader.finish();
    if (c.error.empty()) {
      EXPECT_TRUE(ok) << c.text << ": " << reader.error_text();
      EXPECT_EQ(got, c.level) << c.text;
    } else {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(reader.error_text(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace loglib
