#pragma once
// HTML escaping for text placed in element content or in a double- or single-quoted attribute.
//
//   html_escape(text)   & < > " ' become &amp; &lt; &gt; &quot; &#039;; everything else,
//                       non-ASCII and invalid bytes included, is copied unchanged

#include <string>
#include <string_view>

namespace encoding {

std::string html_escape(std::string_view text);
// Appending form for writers that build one buffer.
void append_html_escaped(std::string& out, std::string_view text);

}  // namespace encoding
