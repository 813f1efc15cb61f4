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

TEST(MimeType, ByLowerCasedExtension) {
  struct Case { const char* in; const char* type; bool image; };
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
