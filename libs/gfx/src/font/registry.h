#pragma once
// The process-wide registry of proportional fonts and the bold/italic variant maps. Exposed as
// classes so tests can run them on fresh instances; the free functions of gfx/font.h use the
// process-wide ones.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "font/face.h"
#include "gfx/geom.h"

namespace gfx::font {

// Size check, parse and metrics check of a font file (no registry involved). `owner` keeps
// the bytes alive; null for bytes that live for the process.
base::Result<std::unique_ptr<Face>> parse_font_file(std::span<const std::uint8_t> bytes,
                                                    std::shared_ptr<const void> owner);

class Registry {
 public:
  // Appends a parsed font; its FontId is the new length.
  base::Result<FontId> add(std::unique_ptr<Face> face);
  // The font of id 1..16, or null (0 and ids without a font). Fonts are never removed, so the
  // pointer stays valid after the lock is released.
  const Face* get(FontId id) const;
  std::size_t size() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::unique_ptr<Face>> fonts_;
};

class VariantMap {
 public:
  void set(FontId base, FontId variant);  // ignored for 0 on either side or base == variant
  std::optional<FontId> get(FontId base) const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<FontId, FontId> map_;
};

Registry& registry();
const Face& code_font_face();

}  // namespace gfx::font
