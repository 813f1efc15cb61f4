// Raw HTML from a document reduced to what cannot run script. Every "<" of the output is one
// that this file wrote: an allowed tag is rebuilt from its parsed name and attributes, and all
// other text is copied with "<", ">" and a bare "&" escaped. A browser therefore reads exactly
// the tags and attribute values checked here, however the input tried to confuse a tokenizer.
// Characters that no document may hold (controls, U+FFFE, U+FFFF, invalid UTF-8) become U+FFFD
// here as in every other writer of the library.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "encoding/html.h"
#include "md_parser/render.h"
#include "render/inline_html.h"

namespace md_parser::render {
namespace {

constexpr std::array<std::string_view, 65> kAllowedTags{
    "a",       "abbr",   "b",      "bdi",    "bdo",   "blockquote", "br",     "caption",
    "center",  "cite",   "code",   "col",    "colgroup", "dd",      "del",    "details",
    "dfn",     "div",    "dl",     "dt",     "em",    "figcaption", "figure", "h1",
    "h2",      "h3",     "h4",     "h5",     "h6",    "hr",         "i",      "img",
    "ins",     "kbd",    "li",     "mark",   "ol",    "p",          "pre",    "q",
    "rp",      "rt",     "ruby",   "s",      "samp",  "small",      "span",   "strike",
    "strong",  "sub",    "summary", "sup",   "table", "tbody",      "td",     "tfoot",
    "th",      "thead",  "time",   "tr",     "tt",    "u",          "ul",     "var",
    "wbr"};
constexpr std::array<std::string_view, 18> kAllowedAttributes{
    "abbr",   "align", "alt",  "class",    "colspan", "datetime", "dir",  "height", "lang",
    "open",   "reversed", "rowspan", "scope", "span", "start",    "title", "valign", "width"};
// Attributes that hold an address: kept only when it passes the link rule.
constexpr std::array<std::string_view, 3> kUrlAttributes{"href", "src", "cite"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || (c >= '0' && c <= '9'); }
bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct Attribute {
  std::string name;  // lower case
  std::string value;  // character references decoded
  bool has_value = false;
};

struct Tag {
  bool closing = false;
  std::string name;  // lower case
  std::vector<Attribute> attributes;
};

// Decodes numeric references and the five named ones of escaping; other "&" text is kept as
// written. The browser then reads back exactly this value from the re-escaped attribute.
std::string decode_references(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    if (v[i] != '&') {
      out += v[i++];
      continue;
    }
    if (i + 1 < v.size() && v[i + 1] == '#') {
      std::size_t j = i + 2;
      const bool hex = j < v.size() && (v[j] == 'x' || v[j] == 'X');
      if (hex) ++j;
      std::uint32_t code = 0;
      std::size_t digits = 0;
      for (; j < v.size(); ++j, ++digits) {
        const char c = v[j];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && lower(c) >= 'a' && lower(c) <= 'f') d = lower(c) - 'a' + 10;
        if (d < 0) break;
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d),
                                       0x110000);
      }
      if (digits > 0) {
        if (code == 0 || code > 0x10FFFF) code = base::kReplacementChar;
        base::utf8_append(out, code);
        i = j < v.size() && v[j] == ';' ? j + 1 : j;
        continue;
      }
    }
    struct Named { std::string_view name; char c; };
    static constexpr std::array<Named, 5> kNamed{
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
    bool named = false;
    for (const Named& n : kNamed) {
      if (v.substr(i).starts_with(n.name)) {
        out += n.c;
        i += n.name.size();
        named = true;
        break;
      }
    }
    if (!named) out += v[i++];
  }
  return out;
}

bool is_document_char(std::uint32_t c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the character reference at the start of s ("&amp;", "&#39;", "&#x27;"), or 0 when
// the "&" starts none or the reference names a character that no document may hold.
std::size_t reference_length(std::string_view s) {
  std::size_t j = 1;
  if (j < s.size() && s[j] == '#') {
    ++j;
    const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
    if (hex) ++j;
    const std::size_t first_digit = j;
    std::uint32_t code = 0;
    for (; j < s.size(); ++j) {
      const char c = lower(s[j]);
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (d < 0) break;
      code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d),
                                     0x110000);
    }
    if (j == first_digit || j >= s.size() || s[j] != ';' || !is_document_char(code)) return 0;
    return j + 1;
  }
  if (j >= s.size() || !is_ascii_alpha(s[j])) return 0;
  while (j < s.size() && is_ascii_alnum(s[j])) ++j;
  return j < s.size() && s[j] == ';' ? j + 1 : 0;
}

// Reads the tag that starts at html[at] == '<'. Returns the index just past its ">", or npos
// when the text ends first (the "<" is then text).
std::size_t read_tag(std::string_view html, std::size_t at, Tag& tag) {
  std::size_t j = at + 1;
  if (j < html.size() && html[j] == '/') {
    tag.closing = true;
    ++j;
  }
  while (j < html.size() && is_ascii_alnum(html[j])) tag.name += lower(html[j++]);
  for (;;) {
    while (j < html.size() && (is_html_space(html[j]) || html[j] == '/')) ++j;
    if (j >= html.size()) return std::string_view::npos;
    if (html[j] == '>') return j + 1;
    Attribute attr;
    // A name runs to white space, "/", ">" or "="; a leading "=" belongs to the name.
    do {
      attr.name += lower(html[j++]);
    } while (j < html.size() && !is_html_space(html[j]) && html[j] != '/' && html[j] != '>' &&
             html[j] != '=');
    std::size_t k = j;
    while (k < html.size() && is_html_space(html[k])) ++k;
    if (k < html.size() && html[k] == '=') {
      j = k + 1;
      while (j < html.size() && is_html_space(html[j])) ++j;
      if (j >= html.size()) return std::string_view::npos;
      std::size_t start = j;
      std::size_t stop;
      if (html[j] == '"' || html[j] == '\'') {
        start = j + 1;
        stop = html.find(html[j], start);
        if (stop == std::string_view::npos) return std::string_view::npos;
        j = stop + 1;
      } else {
        while (j < html.size() && !is_html_space(html[j]) && html[j] != '>') ++j;
        stop = j;
      }
      attr.value = decode_references(html.substr(start, stop - start));
      attr.has_value = true;
    }
    tag.attributes.push_back(std::move(attr));
  }
}

void write_tag(std::string& out, const Tag& tag) {
  out += tag.closing ? "</" : "<";
  out += tag.name;
  if (!tag.closing) {
    std::vector<std::string_view> seen;
    for (const Attribute& a : tag.attributes) {
      // Browsers use the first of repeated attributes; later ones are dropped here too.
      if (std::find(seen.begin(), seen.end(), a.name) != seen.end()) continue;
      seen.push_back(a.name);
      const bool url = listed(kUrlAttributes, a.name);
      if (!url && !listed(kAllowedAttributes, a.name)) continue;
      if (url && (!a.has_value || !is_allowed_link(a.value))) continue;
      out += ' ';
      out += a.name;
      if (a.has_value) {
        out += "=\"";
        encoding::append_markup_escaped(out, a.value);
        out += '"';
      }
    }
  }
  out += '>';
}

}  // namespace

std::string filter_raw_html(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  append_filtered_html(out, html);
  return out;
}

void append_filtered_html(std::string& out, std::string_view html) {
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '>') {
      out += "&gt;";
      ++i;
      continue;
    }
    if (c == '&') {
      // A character reference stays; a bare "&" is written as the text it shows.
      const std::size_t length = reference_length(html.substr(i));
      if (length == 0) out += "&amp;";
      else out.append(html.substr(i, length));
      i += length == 0 ? 1 : length;
      continue;
    }
    if (c != '<') {
      const std::size_t stop = std::min(html.find_first_of("<>&", i), html.size());
      encoding::append_markup_clean(out, html.substr(i, stop - i));
      i = stop;
      continue;
    }
    const std::string_view rest = html.substr(i);
    if (rest.starts_with("<!--")) {
      // Comments are dropped; an unclosed one is text.
      const std::size_t end = html.find("-->", i + 4);
      if (end != std::string_view::npos) {
        i = end + 3;
        continue;
      }
    }
    const bool opens = rest.size() > 1 && is_ascii_alpha(rest[1]);
    const bool closes = rest.size() > 2 && rest[1] == '/' && is_ascii_alpha(rest[2]);
    if (opens || closes) {
      Tag tag;
      const std::size_t end = read_tag(html, i, tag);
      if (end != std::string_view::npos) {
        if (listed(kAllowedTags, tag.name)) write_tag(out, tag);
        else encoding::append_markup_escaped(out, html.substr(i, end - i));
        i = end;
        continue;
      }
    }
    out += "&lt;";
    ++i;
  }
}

}  // namespace md_parser::render
