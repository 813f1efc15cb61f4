/*
 * Escapes text for HTML and XML output. html_escape works byte by byte with a plain switch and
 * leaves malformed input alone, while the markup functions share one template that also replaces
 * characters a document may not hold. That template looks each byte up in a table built at compile
 * time, copies runs of ordinary bytes whole and stops only for the rest.
 */
#include "encoding/html.h"

#include <array>

#include "base/utf8.h"

namespace encoding {
namespace {

// What the markup writers do with a byte: copy it, write an entity for it, replace it (a
// control character), or read the multi-byte sequence it starts (or breaks).
enum class Byte : unsigned char { Copy, Entity, Control, Multi };

constexpr std::array<Byte, 256> kBytes = [] {
  std::array<Byte, 256> t{};
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x80) t[b] = Byte::Multi;
    else if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') t[b] = Byte::Control;
    else t[b] = Byte::Copy;
  }
  // Runs after the loop, because these five were first marked Copy there.
  for (const char c : {'&', '<', '>', '"', '\''}) t[static_cast<unsigned char>(c)] = Byte::Entity;
  return t;
}();

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The default stands for the apostrophe, so callers must pass only bytes marked Entity.
std::string_view entity(char ch) {
  switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return "&#039;";
  }
}

// Runs of plain bytes are copied whole: text is mostly ASCII letters and blanks.
template <bool kEscape>
void append_markup(std::string& out, std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // For "a<b" with escaping on, the run is "a", then the entity is written, then the run is "b".
    // With escaping off, Entity bytes belong to the run and all three go out in one append.
    std::size_t run = i;
    while (run < n && (kBytes[static_cast<unsigned char>(p[run])] == Byte::Copy ||
                       (!kEscape && kBytes[static_cast<unsigned char>(p[run])] == Byte::Entity))) {
      ++run;
    }
    out.append(p + i, run - i);
    i = run;
    // The run may have reached the end of the text, where p[i] must not be read.
    if (i >= n) break;
    switch (kBytes[static_cast<unsigned char>(p[i])]) {
      case Byte::Entity:
        out += entity(p[i]);
        ++i;
        break;
      case Byte::Control:
        out += kReplacement;
        ++i;
        break;
      default: {
        // Only bytes from 0x80 up get here. The whole sequence is judged at once, since validity
        // and the two excluded code points cannot be seen from a single byte.
        const base::Utf8Step step = base::utf8_next(text, i);
        if (!step.valid || step.scalar == 0xFFFE || step.scalar == 0xFFFF) out += kReplacement;
        else out.append(p + i, step.length);
        // Advances past rejected sequences too; the length must be at least 1 or the loop would
        // not end.
        i += step.length;
      }
    }
  }
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view text) {
  for (const char ch : text) {
    switch (ch) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      case '\'': out.append("&#039;"); break;
      default: out.push_back(ch); break;
    }
  }
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_html_escaped(out, text);
  return out;
}

void append_markup_escaped(std::string& out, std::string_view text) { append_markup<true>(out, text); }

void append_markup_clean(std::string& out, std::string_view text) { append_markup<false>(out, text); }

std::string markup_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_markup_escaped(out, text);
  return out;
}

}  // namespace encoding
