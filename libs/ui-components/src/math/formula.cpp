/*
 * Turns formula source text into drawable outlines with a size, and keeps recent results per
 * thread. A lookup scans the thread's cache by source text; a miss parses the text, lays it out at
 * size 1, draws it to paths and stores the result. Scale is applied only when a size in cells is
 * asked for, so one entry serves different scales.
 */
#include <algorithm>
#include <cmath>
#include <deque>

#include "ui_components/math_draw.h"

namespace ui_components::math {
namespace {

// Views ask for the same handful of formulas every frame; 64 covers a page of them while a
// hit stays a short scan of source texts.
constexpr std::size_t kCacheEntries = 64;

struct CacheEntry {
  std::string source;
  SharedFormula formula;
};

// Least recently used first.
using FormulaCache = std::deque<CacheEntry>;

FormulaCache& thread_cache() {
  thread_local FormulaCache cache;
  return cache;
}

SharedFormula typeset(std::string_view source) {
  auto f = std::make_shared<Formula>();
  const auto tree = md_parser::math::parse(source);
  f->parsed = tree.ok();
  // Source that fails to parse is laid out as plain text, so the reader still sees what was typed.
  const MathBox box = tree.ok() ? layout_node_unit(*tree) : layout_text_unit(source);
  draw_formula(box, 0.0f, 0.0f, f->paths);
  f->width = std::max(box.width, 0.1f);
  f->height = std::max(box.height, 0.1f);
  return f;
}

}  // namespace

MathBox layout_text_unit(std::string_view text) { return layout_text(1.0f, text, false); }
MathBox layout_node_unit(const md_parser::math::MathNode& node) { return layout_node(node, 1.0f); }

SharedFormula formula(std::string_view source) {
  FormulaCache& cache = thread_cache();
  const auto hit = std::find_if(cache.begin(), cache.end(),
                                [&](const CacheEntry& e) { return e.source == source; });
  if (hit != cache.end()) {
    // Moved out first because erasing invalidates hit; pushing it to the back makes it the last to
    // be dropped.
    CacheEntry entry = std::move(*hit);
    cache.erase(hit);
    cache.push_back(std::move(entry));
    return cache.back().formula;
  }
  SharedFormula f = typeset(source);
  if (cache.size() >= kCacheEntries) cache.pop_front();
  cache.push_back(CacheEntry{std::string(source), f});
  return f;
}

SharedFormula formula_for(std::string_view source) { return formula(source); }

std::pair<float, float> formula_cells(const Formula& f, float scale) {
  // The negated comparison also sends a NaN scale to 0.75. At scale 1 a formula 2.3 wide and 1.2
  // high takes ceil(4.6) = 5 by 2 cells.
  const float s = !(scale >= 0.75f) ? 0.75f : std::min(scale, 8.0f);
  return {std::ceil(2.0f * s * f.width), std::ceil(s * f.height)};
}

std::pair<float, float> formula_size(std::string_view source, float scale) {
  return formula_cells(*formula(source), scale);
}

std::size_t formula_cache_size() { return thread_cache().size(); }

}  // namespace ui_components::math
