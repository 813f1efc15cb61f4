#include "ui/element/node.h"

#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "base/fatal.h"
#include "base/text.h"
#include "base/utf8.h"
#include "gfx/svg.h"

namespace ui::element {

void inherit_font(Node& node, gfx::FontId font) {
  if (!node.style->font) node.edit_style().font = font;
  // Only containers and scroll elements have children, so the walk ends at every other kind.
  for (std::size_t i = 0; i < node.child_count(); ++i) inherit_font(node.child_node(i), font);
}

namespace {

std::shared_ptr<const gfx::Path> parse_icon(std::string_view svg_path_data) {
  base::Result<gfx::Path> parsed = gfx::svg::parse_path_str(svg_path_data);
  if (!parsed) return std::make_shared<const gfx::Path>();
  return std::make_shared<const gfx::Path>(std::move(*parsed));
}

// Icons come from a few path strings written in the code, and every build draws them again:
// each string is parsed once and its path shared by every icon showing it. At most this many
// strings are kept; past that a path is parsed for its icon alone, so paths made from changing
// data cannot grow the cache without bound.
constexpr std::size_t kKeptIconPaths = 256;

}  // namespace

std::shared_ptr<const gfx::Path> icon_path(std::string_view svg_path_data) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const gfx::Path>, std::less<>> kept;
  {
    const std::lock_guard lock(mutex);
    if (const auto it = kept.find(svg_path_data); it != kept.end()) return it->second;
  }
  std::shared_ptr<const gfx::Path> path = parse_icon(svg_path_data);
  const std::lock_guard lock(mutex);
  if (kept.size() < kKeptIconPaths) kept.emplace(std::string(svg_path_data), path);
  return path;
}

TextPayload cut_line_text(Arena& arena, std::string_view text) {
  return TextPayload{arena.copy_text(base::utf8_cut(text, kMaxTextBytes)), false, true, text.size()};
}

TextPayload cut_wrapped_text(Arena& arena, std::string_view text) {
  return TextPayload{arena.copy_text(base::cut_text(text, kMaxWrappedTextBytes)), true, false, text.size()};
}

void set_wrap(Arena& arena, TextPayload& payload, bool on) {
  if (payload.wrap == on) return;
  payload.wrap = on;
  if (on && payload.cut) {
    // Only the head of the given text is here (within kMaxWrappedTextBytes): it ends with the
    // mark base::cut_text writes, naming the length that was given.
    std::string marked(base::trim_white_space_end(payload.text));
    marked += base::cut_mark(payload.given_bytes);
    payload = TextPayload{arena.copy_text(marked), true, false, payload.given_bytes};
  } else if (!on && payload.given_bytes != 0) {
    // A wrapped text that was cut: its head without the mark, as the one-line text of the
    // whole would keep it.
    std::string_view head = payload.text;
    if (const std::string mark = base::cut_mark(payload.given_bytes); head.ends_with(mark))
      head.remove_suffix(mark.size());
    payload = TextPayload{arena.copy_text(base::utf8_cut(head, kMaxTextBytes)), false, true, payload.given_bytes};
  } else if (!on && payload.text.size() > kMaxTextBytes) {
    payload = TextPayload{arena.copy_text(base::utf8_cut(payload.text, kMaxTextBytes)), false, true,
                          payload.text.size()};
  }
}

std::span<const TextSpan> copy_spans(Arena& arena, std::span<const TextSpan> spans) {
  if (spans.empty()) return {};
  TextSpan* out = arena.allocate_array<TextSpan>(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    ::new (static_cast<void*>(out + i)) TextSpan(spans[i]);
    out[i].text = arena.copy_text(base::utf8_cut(spans[i].text, kMaxTextBytes));
  }
  return {out, spans.size()};
}

void fail_not_container() { base::fatal("internal error: entered unreachable code: only containers collect children"); }

}  // namespace ui::element
