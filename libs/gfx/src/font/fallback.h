#pragma once
// System glyph fallback: faces consulted for characters that no built-in or registered font
// maps. Lookup order for a character: the per-character cache, the faces already loaded, the
// system font matcher (fontconfig in this process with fc-match's character-set query; the
// fc-match program, stopped after a timeout, only when the library cannot load its
// configuration), then the pending candidate files (GFX_FALLBACK_FONT, then fixed file names),
// each tried once.
//
// FallbackSet is a class so tests can run fresh instances with their own candidates, matcher
// and timeout; the process-wide instance is windows_fallback_fonts().

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.h"
#include "font/face.h"

namespace gfx::font {

inline constexpr std::size_t kFallbackCacheLimit = 4096;
inline constexpr std::size_t kMatcherOutputLimit = 4096;

struct FallbackFace {
  std::string name;  // canonical path of the file, or "<registered>"
  std::shared_ptr<const Face> face;
};

struct FallbackOptions {
  bool in_process = true;            // fontconfig in this process while it is available
  std::string matcher = "fc-match";  // run without a shell, looked up on PATH; empty: none
  std::chrono::milliseconds timeout{2000};
  std::chrono::milliseconds poll{10};
};

class FallbackSet {
 public:
  explicit FallbackSet(std::vector<std::string> pending, FallbackOptions options = {});

  // The loaded face that maps c, or null. Holds the set's lock for the whole lookup (including
  // the matcher process), so concurrent lookups run one after the other.
  const Face* find(char32_t c);
  // Adds a face parsed from a copy of the bytes; forgets the characters recorded as not found.
  base::Status register_bytes(std::span<const std::uint8_t> bytes);
  // The same, parsed in place: for bytes that live as long as the process (embedded files).
  base::Status register_static_bytes(std::span<const std::uint8_t> bytes);
  // Loads a font file once (by canonical path): (loaded, face index). Silent on every failure.
  std::pair<bool, std::size_t> load_face(const std::string& path);

  std::size_t face_count() const;
  std::vector<std::string> face_names() const;
  std::vector<std::string> pending() const;
  std::size_t cache_size() const;
  std::size_t matcher_runs() const;  // questions to the system matcher (library or process)

  // GFX_FALLBACK_FONT (when set to valid text, even empty) followed by the fixed file names.
  static std::vector<std::string> default_candidates();

 private:
  base::Status add_registered(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner);
  struct CacheEntry {
    bool found = false;
    std::size_t index = 0;
  };
  const Face* find_locked(char32_t c);
  std::pair<bool, std::size_t> load_face_locked(const std::string& path);
  const Face* remember(char32_t c, std::size_t index);
  std::optional<std::string> ask_matcher(char32_t c);

  mutable std::mutex mu_;
  FallbackOptions options_;
  std::vector<FallbackFace> faces_;
  std::vector<std::string> pending_;
  std::unordered_map<char32_t, CacheEntry> cache_;
  std::size_t matcher_runs_ = 0;
};

FallbackSet& windows_fallback_fonts();
// Through the process-wide set.
const Face* find_system_fallback(char32_t c);
// A glyph of a fallback face at pixel size px (the ascender-to-descender height).
GlyphRaster rasterize_fallback_glyph(const Face& face, char32_t c, float px);
// px / (ascender - descender), or 0 for a face whose line height is not positive.
float fallback_scale(const Face& face, float px);

// Runs `program` with `args` (no shell), standard input and error on the null device, and
// answers its standard output (at most `limit` bytes kept) when it exits with status 0 within
// `timeout`; otherwise it is killed and the answer is none.
std::optional<std::string> run_captured(const std::string& program,
                                        const std::vector<std::string>& args,
                                        std::chrono::milliseconds timeout,
                                        std::chrono::milliseconds poll, std::size_t limit);

}  // namespace gfx::font
