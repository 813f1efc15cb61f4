/*
 * These tests pin down how text is escaped for markup and how a file name or extension maps to a
 * MIME type. The escaping tests compare exact bytes, including control characters, broken UTF-8
 * and entities already in the input. The MIME tests run one table through two lookups, so that the
 * type text and the image flag are checked against the same names.
 */
#include "encoding/html.h"
#include "encoding/mime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlEscape, ReplacesTheFiveCharacters) {
  EXPECT_EQ(encoding::html_escape("<a href='x'>&</a>"),
            "&lt;a href=&#039;x&#039;&gt;&amp;&lt;/a&gt;");
  EXPECT_EQ(encoding::html_escape("\"q\""), "&quot;q&quot;");
  EXPECT_EQ(encoding::html_escape(""), "");
  // Non-ASCII, invalid bytes and an existing entity are copied as they are (the & is escaped).
  EXPECT_EQ(encoding::html_escape("\xC3\xA9\xFF&amp;"), "\xC3\xA9\xFF&amp;amp;");
}

TEST(MarkupEscape, KeepsOnlyCharactersADocumentMayHold) {
  struct Case {
    const char* name;
    std::string in;
    std::string escaped;  // markup_escape
    std::string clean;    // append_markup_clean
  };
  // The count constructor is needed because a "\0" literal converted to a string would stop at the
  // null and come out empty.
  const std::string nul(1, '\0');
  const std::string fffd = "\uFFFD";
  // A cut sequence such as E2 82 becomes one U+FFFD, but the encoded surrogate ED A0 80 becomes
  // three, because A0 may not follow ED and so each byte is bad by itself. The literal "a\xFF" "b"
  // is split because b is a hex digit and would otherwise join the escape.
  const Case cases[] = {
      {"the five characters", "<a href='x'>&\"", "&lt;a href=&#039;x&#039;&gt;&amp;&quot;",
       "<a href='x'>&\""},
      {"blanks and text kept", "a\tb\nc\rd e", "a\tb\nc\rd e", "a\tb\nc\rd e"},
      {"null character", "a" + nul + "b", "a" + fffd + "b", "a" + fffd + "b"},
      {"other controls", "\x01\x1B\x1F", fffd + fffd + fffd, fffd + fffd + fffd},
      {"delete is a character", "\x7F", "\x7F", "\x7F"},
      {"non-ASCII kept", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80",
       "\xC3\xA9\xF0\x9F\x98\x80"},
      {"noncharacters", "\uFFFE\uFFFF\uFFFD", fffd + fffd + fffd, fffd + fffd + fffd},
      {"a stray byte", "a\xFF" "b", "a" + fffd + "b", "a" + fffd + "b"},
      {"a cut sequence, then a tag", "\xE2\x82<", fffd + "&lt;", fffd + "<"},
      {"an encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd, fffd + fffd + fffd},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encoding::markup_escape(c.in), c.escaped) << c.name;
    // The leading x shows that the function appends to the string and keeps what it already holds.
    std::string clean = "x";
    encoding::append_markup_clean(clean, c.in);
    EXPECT_EQ(clean, "x" + c.clean) << c.name;
  }
}

TEST(MimeType, ByLowerCasedExtension) {
  struct Case { const char* in; const char* type; bool image; };
  // A bare "png" counts as an extension, while "file." and the empty string fall back to
  // application/octet-stream. The flag is not the same as an image/ type: avif and x-icon have
  // such types and still expect false.
  const Case cases[] = {
      {"Photo.JPEG", "image/jpeg", true},
      {"png", "image/png", true},
      {"gif", "image/gif", true},
      {"archive.tar.gz", "application/octet-stream", false},
      {"file.", "application/octet-stream", false},
      {"", "application/octet-stream", false},
      {"x.avif", "image/avif", false},
      {"x.ico", "image/x-icon", false},
      {"x.SVG", "image/svg+xml", true},
      {"a.b/c", "application/octet-stream", false},
      {"dir.d/notes.md", "text/plain", false},
      {"x.manifest", "application/json", false},
      {"x.OPUS", "audio/ogg", false},
      {"x.heic", "image/heic", true},
      {"x.m\xE2\x84\xAAv", "video/x-matroska", false},  // KELVIN SIGN lower-cases to k
      {"x.\xC4\xB0" "co", "application/octet-stream", false},  // capital I with dot is not i
      {"x.tiff", "image/tiff", true},
      {"x.mp4", "video/mp4", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoding::mime_type_for_extension(c.in), c.type) << c.in;
    EXPECT_EQ(encoding::is_image_extension(c.in), c.image) << c.in;
  }
}

}  // namespace
