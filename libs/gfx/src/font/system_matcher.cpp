#include "font/system_matcher.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gfx::font {
namespace {

// Loaded on first use and released when the process ends.
//
// The query differs from one character to the next only in its one-character charset, and
// fontconfig scores the charset of a font by how many of the query's characters it lacks (0 or
// 1 here). So the best match depends only on which fonts have the character: answers are kept
// per coverage (one bit per font of the configuration), and a page of characters that no font
// has costs one full match, not one per character.
struct Matcher {
  Matcher() : config(FcInitLoadConfigAndFonts()) {
    if (config == nullptr) return;
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
      FcFontSet* set = FcConfigGetFonts(config, which);
      for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcCharSet* chars = nullptr;
        FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars);
        charsets.push_back(chars);  // null: a font without a charset covers nothing
      }
    }
  }
  ~Matcher() {
    if (config != nullptr) FcConfigDestroy(config);
  }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  std::string coverage(char32_t c) const {
    std::string bits((charsets.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < charsets.size(); ++i) {
      if (charsets[i] != nullptr && FcCharSetHasChar(charsets[i], c))
        bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    }
    return bits;
  }
  std::optional<std::string> match(char32_t c) const;

  std::mutex mu;
  FcConfig* config;
  std::vector<FcCharSet*> charsets;  // owned by the configuration
  std::unordered_map<std::string, std::optional<std::string>> by_coverage;
};

Matcher& matcher() {
  static Matcher m;
  return m;
}

}  // namespace

bool system_matcher_available() { return matcher().config != nullptr; }

std::optional<std::string> system_matcher_file(char32_t c) {
  Matcher& m = matcher();
  if (m.config == nullptr) return std::nullopt;
  std::lock_guard lock(m.mu);
  std::string key = m.coverage(c);
  if (auto it = m.by_coverage.find(key); it != m.by_coverage.end()) return it->second;
  auto file = m.match(c);
  // Bounded like the callers' caches: past the limit answers are still right, just not kept.
  if (m.by_coverage.size() < 4096) m.by_coverage.emplace(std::move(key), file);
  return file;
}

std::optional<std::string> Matcher::match(char32_t c) const {
  char query[32];
  std::snprintf(query, sizeof query, ":charset=%x", static_cast<unsigned>(c));
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(query));
  if (pattern == nullptr) return std::nullopt;
  // The steps fc-match takes for one best match.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<std::string> file;
  FcChar8* text = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text != nullptr)
    file = reinterpret_cast<const char*>(text);
  FcPatternDestroy(match);
  return file;
}

}  // namespace gfx::font
