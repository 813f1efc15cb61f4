#pragma once
// The layers over line highlighting: languages injected into a document and fenced code
// blocks in Markdown, each highlighted by a parser and highlights query of its own language.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "synhl/highlight.h"

namespace synhl::highlight {

// A parser and the compiled highlights query of a language injected into a document (a
// fenced block, a style sheet in HTML, ...), cached per state and language.
struct InjectionLayer {
  Parser parser;
  Query highlights;
};

// Where the highlighting of a whole tree stops: the start of its first node too deep to look
// into (first_deep_node).
struct DeepCut {
  std::uint32_t byte = 0;
  std::uint32_t row = 0;
};

struct LayerCache {
  std::map<lang::LanguageId, InjectionLayer> layers;
  bool borrowed = false;  // a pass is using a layer
  // The document tree's DeepCut, for the version of the tree it was looked for in: the
  // injections pass covers the whole tree at each call, the walk is needed once per parse.
  std::optional<std::uint64_t> deep_version;
  std::optional<DeepCut> deep;
  // Where the last window highlighted stops (its end when nothing in it is too deep), for the
  // tree version and byte range it was looked for in: a window highlighted again, as a
  // redrawn screen is, is not walked again.
  struct WindowCut {
    std::uint64_t version = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t cut = 0;
  };
  std::optional<WindowCut> window_cut;
  // The cached layer, else a new one when the grammar is loaded and both build; a grammar not
  // loaded yet is requested. Failures are not remembered.
  InjectionLayer* for_language(lang::LanguageId id);
};

// The language a fence line ("```rust", "~~~ {.js}") names; none for other lines and for
// labels outside the alias table.
std::optional<lang::LanguageId> fence_language(std::string_view line);
// The parts of spans (tiling a line) inside the byte range [from, to) of that line.
std::vector<StyledSpan> slice_spans(std::span<const StyledSpan> spans, std::uint64_t from, std::uint64_t to);
// Blanks (except line feeds) the bytes of buffer under node's "template_substitution"
// descendants; buffer holds the document from byte `base`.
void blank_template_substitutions(TSNode node, std::uint64_t base, std::string& buffer);

}  // namespace synhl::highlight
