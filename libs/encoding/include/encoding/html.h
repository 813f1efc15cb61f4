#pragma once
// HTML escaping for text placed in element content or in a double- or single-quoted attribute.
//
//   html_escape(text)           & < > " ' become &amp; &lt; &gt; &quot; &#039;; everything else,
//                               non-ASCII and invalid bytes included, is copied unchanged
//   markup_escape(text)         the same five replacements, and every byte sequence that is no
//                               character an XML or HTML document may hold becomes U+FFFD:
//                               invalid UTF-8, the C0 controls but tab, line feed and carriage
//                               return (U+0000 included), U+FFFE and U+FFFF
//   append_markup_clean(out, text)  only the second half: & < > " ' are copied as they are

#include <string>
#include <string_view>

namespace encoding {

std::string html_escape(std::string_view text);
std::string markup_escape(std::string_view text);
// Appending forms for writers that build one buffer.
void append_html_escaped(std::string& out, std::string_view text);
void append_markup_escaped(std::string& out, std::string_view text);
void append_markup_clean(std::string& out, std::string_view text);

}  // namespace encoding
