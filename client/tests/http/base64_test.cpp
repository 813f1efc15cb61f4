#include <gtest/gtest.h>

#include "api/base64.h"

namespace quarndesk::api {
namespace {

struct Pair {
  const char* name;
  std::string bytes;
  std::string text;
};

const Pair kPairs[] = {
    {"empty", "", ""},
    {"one_byte_two_pads", "f", "Zg=="},
    {"two_bytes_one_pad", "fo", "Zm8="},
    {"three_bytes_no_pad", "foo", "Zm9v"},
    {"four", "foob", "Zm9vYg=="},
    {"five", "fooba", "Zm9vYmE="},
    {"six", "foobar", "Zm9vYmFy"},
    {"basic_credentials", "demo:demo", "ZGVtbzpkZW1v"},
    {"high_bytes_use_plus_and_slash", std::string("\xfb\xff\xbf", 3), "+/+/"},
    {"nul_bytes", std::string("\0\0", 2), "AAA="},
    {"utf8_password", "user:p\xc3\xa4ss", "dXNlcjpww6Rzcw=="},
};

TEST(Base64, EncodesAndDecodesTheStandardPaddedForm) {
  for (const auto& c : kPairs) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(base64_encode(c.bytes), c.text);
    auto back = base64_decode(c.text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, c.bytes);
  }
}

TEST(Base64, RejectsMalformedTextWithAClearError) {
  const char* bad[] = {
      "Zg",        // padding missing
      "Zg=",       // length not a multiple of 4
      "Zm9v\n",    // white space
      "Zm-v",      // URL-safe alphabet is not this one
      "Z===",      // three pads
      "=Zg=",      // pad at the start
      "Zg=a",      // data after a pad
      "Zg==Zm9v",  // pad before the end
      "Zh==",      // bits set past the last byte
      "Zm9=",      // same, one pad
  };
  for (const char* text : bad) {
    auto r = base64_decode(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().rfind("invalid base64: ", 0), 0u) << r.error();
  }
}

}  // namespace
}  // namespace quarndesk::api
