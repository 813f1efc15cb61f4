#include "font/system_matcher.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/dynamic_library.h"

namespace gfx::font {
namespace {

// fontconfig is opened by the first question rather than loaded with the program: most runs
// never ask one, and its loading and linking at exec held back the first frame. Opened once,
// never closed; when it cannot be opened the matcher is unavailable.
#define GFX_FC_FNS(X)                                                                                        \
  X(FcInitLoadConfigAndFonts) X(FcConfigGetFonts) X(FcPatternGetCharSet) X(FcConfigDestroy) X(FcCharSetHasChar) \
  X(FcNameParse) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcPatternDestroy)            \
  X(FcPatternGetString)

struct FcLib {
#define GFX_FC_FIELD(name) decltype(&::name) name = nullptr;
  GFX_FC_FNS(GFX_FC_FIELD)
#undef GFX_FC_FIELD
};

// Its functions, or none when the library or one of them is missing.
std::optional<FcLib> open_fontconfig() {
  constexpr const char* kLibrary = "libfontconfig.so.1";
  base::Result<void*> handle = base::open_library(kLibrary);
  if (!handle) return std::nullopt;
  FcLib lib;
#define GFX_FC_LOAD(name) \
  if (!base::bind_symbol(*handle, kLibrary, #name, lib.name)) return std::nullopt;
  GFX_FC_FNS(GFX_FC_LOAD)
#undef GFX_FC_LOAD
  return lib;
}

// Loaded on first use and released when the process ends.
//
// The query differs from one character to the next only in its one-character charset, and
// fontconfig scores the charset of a font by how many of the query's characters it lacks (0 or
// 1 here). So the best match depends only on which fonts have the character: answers are kept
// per coverage (one bit per font of the configuration), and a page of characters that no font
// has costs one full match, not one per character.
struct Matcher {
  Matcher() : fc(open_fontconfig().value_or(FcLib{})), config(fc.FcInitLoadConfigAndFonts ? fc.FcInitLoadConfigAndFonts() : nullptr) {
    if (config == nullptr) return;
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
      FcFontSet* set = fc.FcConfigGetFonts(config, which);
      for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcCharSet* chars = nullptr;
        fc.FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars);
        charsets.push_back(chars);  // null: a font without a charset covers nothing
      }
    }
  }
  ~Matcher() {
    if (config != nullptr) fc.FcConfigDestroy(config);
  }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  std::string coverage(char32_t c) const {
    std::string bits((charsets.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < charsets.size(); ++i) {
      if (charsets[i] != nullptr && fc.FcCharSetHasChar(charsets[i], c))
        bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    }
    return bits;
  }
  std::optional<std::string> match(char32_t c) const;

  std::mutex mu;
  FcLib fc;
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
  FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>(query));
  if (pattern == nullptr) return std::nullopt;
  // The steps fc-match takes for one best match.
  fc.FcConfigSubstitute(config, pattern, FcMatchPattern);
  fc.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.FcFontMatch(config, pattern, &result);
  fc.FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<std::string> file;
  FcChar8* text = nullptr;
  if (fc.FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text != nullptr)
    file = reinterpret_cast<const char*>(text);
  fc.FcPatternDestroy(match);
  return file;
}

}  // namespace gfx::font
