#pragma once
// Table helpers: read a whole text as T and compare the error message (position cut off; the
// positions themselves are covered by the JSON library's own tests).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/decode.h"

namespace records_test {

struct Case {
  const char* name;
  std::string text;
  std::string error;  // empty: the text reads
};

template <class T>
std::string message_of(std::string_view text) {
  auto r = json::from_text<T>(text);
  if (r.ok()) return "";
  const std::string& e = r.error();
  const auto at = e.rfind(" at line ");
  return at == std::string::npos ? e : e.substr(0, at);
}

template <class T, size_t N>
void check_table(const Case (&cases)[N]) {
  for (const Case& c : cases) EXPECT_EQ(message_of<T>(c.text), c.error) << c.name << ": " << c.text;
}

template <class T>
T read_ok(std::string_view text) {
  auto r = json::from_text<T>(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : T{};
}

}  // namespace records_test
