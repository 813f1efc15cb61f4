/*
 * Turns font file bytes into faces that other code names by small ids. register_font copies the
 * bytes, parses them and appends the face to the process-wide Registry; the embedded code font
 * goes through the same parse but stays outside the registry and has no id. Bold and italic links
 * sit in two separate maps that store bare ids and never check them against the registry. The
 * registry and each map lock their own mutex.
 */
#include "font/registry.h"

#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/try.h"
#include "font/embedded.h"
#include "gfx/font.h"

namespace gfx::font {

base::Result<std::unique_ptr<Face>> parse_font_file(std::span<const std::uint8_t> bytes,
                                                    std::shared_ptr<const void> owner) {
  if (bytes.size() > kMaxFontFileBytes) {
    return base::Err("font file exceeds " + std::to_string(kMaxFontFileBytes) + " bytes");
  }
  auto face = Face::parse(bytes, std::move(owner));
  if (!face) return base::Err("font parse: " + face.error());
  // Refused here as an ordinary error, because line_metrics_at ends the program for a non-fallback
  // face without these metrics.
  if (!(*face)->has_horizontal_metrics()) return base::Err("font has no horizontal metrics");
  return std::move(*face);
}

base::Result<FontId> Registry::add(std::unique_ptr<Face> face) {
  std::lock_guard lock(mu_);
  if (fonts_.size() >= kMaxRegisteredFonts) {
    return base::Err("at most " + std::to_string(kMaxRegisteredFonts) +
                     " proportional fonts can be registered");
  }
  fonts_.push_back(std::move(face));
  // Ids are one-based, which leaves 0 free to mean no registered font: the first font gets id 1
  // and sits at index 0.
  return static_cast<FontId>(fonts_.size());
}

const Face* Registry::get(FontId id) const {
  if (id == 0) return nullptr;
  std::lock_guard lock(mu_);
  // A later add may reallocate the vector, but that moves only the owning pointers; the face
  // itself stays at its address.
  return id <= fonts_.size() ? fonts_[id - 1].get() : nullptr;
}

std::size_t Registry::size() const {
  std::lock_guard lock(mu_);
  return fonts_.size();
}

void VariantMap::set(FontId base, FontId variant) {
  if (base == 0 || variant == 0 || base == variant) return;
  std::lock_guard lock(mu_);
  // Setting the same base again replaces its earlier variant.
  map_[base] = variant;
}

std::optional<FontId> VariantMap::get(FontId base) const {
  if (base == 0) return std::nullopt;
  std::lock_guard lock(mu_);
  auto it = map_.find(base);
  if (it == map_.end()) return std::nullopt;
  return it->second;
}

Registry& registry() {
  static Registry r;
  return r;
}

namespace {
VariantMap& bold_map() {
  static VariantMap m;
  return m;
}
VariantMap& italic_map() {
  static VariantMap m;
  return m;
}
}  // namespace

const Face& code_font_face() {
  // Parsed once; the prewarm thread and the first frame may race here, the static makes one
  // of them parse and the other wait.
  static const Face* face = [] {
    auto f = parse_font_file(embedded::code_font(), nullptr);
    if (!f) base::fatal("embedded font parses");
    return f->release();  // lives for the process
  }();
  return *face;
}

FaceRef code_font() { return FaceRef{FaceRef::Kind::Font, &code_font_face()}; }

base::Result<FontId> register_font(std::span<const std::uint8_t> bytes) {
  // Check the size before copying: a refused file costs nothing.
  if (bytes.size() > kMaxFontFileBytes) {
    return base::Err("font file exceeds " + std::to_string(kMaxFontFileBytes) + " bytes");
  }
  // The copy is passed on as the face's owner, so the caller may free its own bytes after the
  // call.
  auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  std::span<const std::uint8_t> view(copy->data(), copy->size());
  // Parsed before the registry lock is taken, so a refused seventeenth font is still parsed.
  auto face = BASE_TRY(parse_font_file(view, copy));
  return registry().add(std::move(face));
}

void set_bold_variant(FontId base, FontId bold) { bold_map().set(base, bold); }
void set_italic_variant(FontId base, FontId italic) { italic_map().set(base, italic); }
std::optional<FontId> bold_variant(FontId base) { return bold_map().get(base); }
std::optional<FontId> italic_variant(FontId base) { return italic_map().get(base); }

}  // namespace gfx::font
