// Element ids: SipHash-1-3 with a zero key over the key's bytes (texts end in 0xFF, numbers are
// 8 little-endian bytes). The expected digests come from an independent SipHash-1-3 (Python's
// built-in string hash with its key fixed at zero).

#include "ui/element/id.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/element/element.h"

namespace ui::element {
namespace {

// expected[n] is the digest of the n bytes 00 to n-1, so slot 0 is only a filler and the loop
// starts at 1. Lengths 1 to 7 are a tail alone, 8 and 16 are whole 8-byte blocks without one, and
// 9 to 15 put each tail length behind a full block.
TEST(SipHash13, KnownAnswersOverRawBytesOfEveryTailLength) {
  const std::uint64_t expected[] = {
      0,  // (the empty message is not in the reference table)
      0x68a914128e01e473,
      0x010bac45c41e3669,
      0x4d4c9a4a8ef6e0ad,
      0x7cc43f98813e4dbd,
      0x5abe2169dff36275,
      0xe3c25f87624f1cdb,
      0x2f098ab0c751325a,
      0xead411e67ebe2eea,
      0x75927f9d95124362,
      0xaf9f77a65ab51a1d,
      0xfe64ce8b6617fcff,
      0xa6baf4fb0f9fe1c2,
      0xa0cf3211850f8e0d,
      0x7f86049379fbfe67,
      0xf30eb725bb91c9ea,
      0x8972188433a5c5b7,
  };
  for (std::size_t n = 1; n <= 16; ++n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(siphash13(bytes), expected[n]) << n << " bytes 00 01 02 ...";
  }
}

// The hasher has to carry a partly filled block from one write to the next. Of the 37 bytes, cuts
// 7, 8 and 9 fall around the first block boundary, 20 lies inside the third block, and 0 and 37
// make one of the two writes empty.
TEST(SipHash13, FedInPiecesEqualsFedWhole) {
  std::vector<std::uint8_t> bytes(37);
  // The last value is 36 * 7 + 3 = 255, so nothing wraps and the 37 bytes all differ; a byte
  // dropped or put in the wrong place changes the message.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const std::uint64_t whole = siphash13(bytes);
  for (std::size_t cut : {0u, 1u, 7u, 8u, 9u, 20u, 36u, 37u}) {
    IdHasher h;
    h.write(std::span(bytes).first(cut));
    h.write(std::span(bytes).subspan(cut));
    EXPECT_EQ(h.finish(), whole) << "cut at " << cut;
  }
}

// Each digest pins the exact byte stream of a key. element_id("a", 0) hashes 61 ff and eight zero
// bytes, ten in all, while "abcdefg" plus its ff fills exactly one block. Changing the terminator,
// the number width or the byte order breaks these values.
TEST(ElementId, KnownAnswersForEveryKeyForm) {
  struct Case {
    const char* name;
    ElementId got;
    ElementId expected;
  } cases[] = {
      {"empty text hashes the single byte ff", element_id(""), 0x30406ea523c53def},
      {"two empty texts", element_id("", ""), 0x1dcbe1ce95dcba8e},
      {"one letter", element_id("a"), 0x719b50b9a4f0e9f3},
      {"text and number 0", element_id("a", 0), 0x4fcd2efa0080e577},
      {"text and largest number", element_id("a", UINT64_MAX), 0x9ace380b575fa12e},
      {"number bytes least significant first", element_id("x", 0x0102030405060708ULL), 0xea2ac2abeb52efda},
      {"(ab, c)", element_id("ab", "c"), 0x483b522d8a90da0b},
      {"(a, bc)", element_id("a", "bc"), 0x6752b020134185f3},
      {"8 bytes hashed: one whole block", element_id("abcdefg"), 0x2295ef44bd078ae9},
      {"9 bytes hashed", element_id("abcdefgh"), 0x5cd7657fa7f96c16},
      {"16 bytes hashed", element_id("abcdefghijklmno"), 0x3f016393f7fd4069},
      {"a view's id", element_id("login-submit"), 0x7328baf9fff4200e},
      {"a window button", element_id("win-close"), 0x8a1e61c5a3a709b4},
      {"a modal's scrim", element_id("finder-modal", "scrim"), 0xcacc09f975ee5cbd},
      {"a toast", element_id("toast", 7), 0xb02ac80a95b28efd},
      {"a table row", element_id("table", "row", 5), 0x75449eeef6c7d5da},
      {"a tab of the strip", element_id("strip", "tab", "dashboard"), 0xb989483fca5b2509},
      {"UTF-8 bytes as they are", element_id("\xc3\xa9\xe5\xad\x97"), 0x660a5aca731677a2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// Without the ff after each text, ("ab", "c") and ("a", "bc") would both hash 61 62 63. With it
// they become 61 62 ff 63 ff and 61 ff 62 63 ff.
TEST(ElementId, KeysThatOnlyDifferInWhereATextEndsStayApart) {
  EXPECT_NE(element_id(""), element_id("", ""));
  EXPECT_NE(element_id("a"), element_id("a", 0));
  EXPECT_NE(element_id("ab", "c"), element_id("a", "bc"));
  EXPECT_NE(element_id("a", "b", 1), element_id("a", "b", 2));
}

struct Msg {
  std::string what;
};

TEST(ElementIdSetters, EachFormStoresItsDigestAndTheLastSettingWins) {
  Arena arena;
  {
    // The inner block destroys this element before the arena it was built from. The second id call
    // replaces the first digest and does not combine with it.
    auto e = text<Msg>(arena, "x").id("first").id("login-submit");
    EXPECT_EQ(e.node().id, element_id("login-submit"));
    EXPECT_EQ(text<Msg>(arena, "x").id2("finder-modal", "scrim").node().id, element_id("finder-modal", "scrim"));
    EXPECT_EQ(text<Msg>(arena, "x").id_indexed("toast", 7).node().id, element_id("toast", 7));
    EXPECT_EQ(text<Msg>(arena, "x").id2_indexed("table", "row", 5).node().id, element_id("table", "row", 5));
    std::string owned = "dashboard";
    EXPECT_EQ(text<Msg>(arena, "x").id3("strip", "tab", std::move(owned)).node().id,
              text<Msg>(arena, "x").id3("strip", "tab", "dashboard").node().id)
        << "an owned third text hashes like the same text borrowed";
    EXPECT_FALSE(text<Msg>(arena, "x").node().id) << "absent by default";
  }
}

}  // namespace
}  // namespace ui::element
