#include <mutex>

#include "markdown/highlight/code_cache.h"
#include "synhl/grammar/registry.h"
#include "synhl/lang.h"

namespace ui_components::markdown {
namespace {

// Starts the grammar registry once per process. Nobody listens to its events: a caller that
// got no result simply asks again on a later frame.
void synhl_manager_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto [sender, receiver] = synhl::grammar::make_event_channel();
    synhl::grammar::init(std::move(sender));
  });
}

std::size_t line_count(std::string_view code) {
  std::size_t n = 0;
  for (const char c : code) n += c == '\n';
  if (!code.empty() && code.back() != '\n') ++n;
  return n;
}

SharedCodeLines highlight(synhl::lang::LanguageId id, std::string_view code, bool light) {
  synhl::highlight::SyntaxState state(id);
  // This call's palette, whatever another thread chooses meanwhile: the result is cached under
  // this theme.
  state.set_palette(!light);
  state.set_text(code);
  auto lines = std::make_shared<CodeLines>();
  for (const auto& spans : state.highlight_lines(0, line_count(code))) {
    std::vector<StyledRun>& runs = lines->emplace_back();
    runs.reserve(spans.size());
    for (const auto& span : spans) runs.push_back(to_styled_run(span));
  }
  return lines;
}

}  // namespace

SharedCodeLines highlight_code(std::string_view code, std::string_view label, bool light) {
  if (label.empty()) return nullptr;
  std::optional<synhl::lang::LanguageId> id = synhl::lang::from_name(label);
  if (!id) id = synhl::lang::from_path("x." + std::string(label));
  if (!id) return nullptr;
  synhl_manager_once();
  if (!synhl::grammar::is_loaded(*id)) {
    synhl::grammar::request_load(*id);
    return nullptr;
  }
  synhl::highlight::set_dark(!light);  // the process-wide default other highlighters follow
  CodeCache& cache = highlight_cache();
  const std::uint64_t key = code_key(code, label, light);
  if (SharedCodeLines hit = cache.find(key, code, label, light)) return hit;
  SharedCodeLines lines = highlight(*id, code, light);
  cache.insert(key, code, label, light, lines);
  return lines;
}

}  // namespace ui_components::markdown
