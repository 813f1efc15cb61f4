#include "synhl/grammar/home.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "files.h"
#include "seeding.h"
#include "toml_doc.h"

namespace synhl::grammar {

namespace fs = std::filesystem;

namespace {

std::mutex g_home_mutex;
std::optional<std::string> g_home_name;

bool is_valid_home_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Lines split at line feeds, a trailing carriage return removed; a last line without a line
// feed counts, an empty text after the last line feed does not.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    pos = end + 1;
  }
}

// The name of a seed block: the text between the quotes of its first `name = "..."` line.
std::optional<std::string> block_name(std::string_view block) {
  std::optional<std::string> found;
  for_each_line(block, [&](std::string_view line) {
    if (found) return;
    std::string_view t = base::trim_white_space(line);
    if (!t.starts_with("name")) return;
    t = base::trim_white_space_start(t.substr(4));
    if (!t.starts_with('=')) return;
    t = base::trim_white_space(t.substr(1));
    if (!t.starts_with('"')) return;
    t.remove_prefix(1);
    found = std::string(t.substr(0, t.find('"')));
  });
  return found;
}

// Names of the manifest's [[grammar]] elements, in file order.
std::vector<std::string> manifest_names(const toml::table& doc) {
  std::vector<std::string> names;
  if (const toml::array* arr = doc["grammar"].as_array()) {
    for (const toml::node& el : *arr) {
      if (const toml::table* t = el.as_table()) {
        if (auto n = (*t)["name"].value<std::string>()) names.push_back(*n);
      }
    }
  }
  return names;
}

base::Status seed_manifest_file(const fs::path& path) {
  const bool present = BASE_TRY(files::exists(path));
  if (!present) return files::write_atomic(path, seed_manifest());

  const std::string old_text = BASE_TRY(files::read_text(path, files::kMaxManifestBytes));
  if (!base::utf8_is_valid(old_text)) return base::Err(path.string() + ": stream did not contain valid UTF-8");
  const toml::table doc = BASE_TRY(parse_toml(old_text));
  const std::vector<std::string> names = manifest_names(doc);
  std::optional<std::string> merged = merged_manifest(old_text, names, seed_manifest());
  if (!merged) return {};
  // A document that defines "grammar" as an inline array or a plain table cannot take
  // [[grammar]] blocks: appending them would leave a manifest no later build can read.
  base::Result<toml::table> check = parse_toml(*merged);
  if (!check) {
    return base::Err("cannot add the shipped grammar entries to " + path.string() + ": " + check.error());
  }
  return files::write_atomic(path, *merged);
}

}  // namespace

base::Status seed_query_file(const fs::path& queries, const SeedFile& file) {
  const fs::path dest = queries / file.path;
  BASE_TRY(files::create_dirs(dest.parent_path()));
  const bool present = BASE_TRY(files::exists(dest));
  if (!present) {
    BASE_TRY(files::write_atomic(dest, file.text));
    return write_seed_hash(queries, file.path, file.text);
  }
  const std::string current = BASE_TRY(files::read_text(dest, files::kMaxQueryBytes));
  if (!base::utf8_is_valid(current)) return base::Err(dest.string() + ": stream did not contain valid UTF-8");
  const std::string d_cur = seed_digest(current);
  if (d_cur == seed_digest(file.text)) return write_seed_hash(queries, file.path, file.text);

  const std::optional<std::string> record =
      BASE_TRY(files::read_if_present(seed_hash_path(queries, file.path), files::kMaxRecordBytes));
  const std::string recorded(base::trim_white_space(record.value_or("")));
  const std::optional<std::string_view> old = superseded_digest(file.path);
  if (recorded == d_cur || (old && *old == d_cur)) {
    BASE_TRY(files::write_atomic(dest, file.text));
    return write_seed_hash(queries, file.path, file.text);
  }
  return {};  // edited by the user: left alone, record included
}

std::string_view kind_name(QueryKind kind) {
  switch (kind) {
    case QueryKind::Highlights: return "highlights";
    case QueryKind::Textobjects: return "textobjects";
    case QueryKind::Symbols: return "symbols";
    case QueryKind::Locals: return "locals";
    case QueryKind::Injections: return "injections";
    case QueryKind::Indents: return "indents";
  }
  return "highlights";
}

bool is_valid_grammar_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

fs::path scrivo_home() {
  std::string name = ".scrivo";
  {
    std::lock_guard lock(g_home_mutex);
    if (g_home_name) name = *g_home_name;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) return fs::path(name);
  return fs::path(home) / name;
}

bool set_home_dir_name(std::string_view name) {
  if (!is_valid_home_name(name)) return false;
  std::lock_guard lock(g_home_mutex);
  if (g_home_name) return false;
  g_home_name = std::string(name);
  return true;
}

std::string seed_digest(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHex[h & 0xf];
    h >>= 4;
  }
  return out;
}

std::vector<std::string> split_seed_blocks(std::string_view manifest) {
  static constexpr std::string_view kSep = "\n[[grammar]]";
  std::vector<std::string> blocks;
  std::size_t pos = manifest.find(kSep);
  while (pos != std::string_view::npos) {
    const std::size_t start = pos + kSep.size();
    const std::size_t next = manifest.find(kSep, start);
    std::string_view piece =
        manifest.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    piece = base::trim_white_space(piece);
    piece = base::trim_white_space(piece.substr(0, piece.find("\n#")));
    blocks.push_back("[[grammar]]\n" + std::string(piece));
    pos = next;
  }
  return blocks;
}

std::optional<std::string> merged_manifest(std::string_view old_text, std::span<const std::string> existing,
                                           std::string_view seed_text) {
  std::vector<std::string> seen(existing.begin(), existing.end());
  std::vector<std::string> retained;
  for (std::string& block : split_seed_blocks(seed_text)) {
    std::optional<std::string> name = block_name(block);
    if (!name) continue;
    if (std::find(seen.begin(), seen.end(), *name) != seen.end()) continue;
    seen.push_back(*name);
    retained.push_back(std::move(block));
  }
  if (retained.empty()) return std::nullopt;
  std::string out(old_text);
  out += (!old_text.empty() && old_text.back() == '\n') ? "\n" : "\n\n";
  for (std::size_t i = 0; i < retained.size(); ++i) {
    if (i) out += "\n\n";
    out += retained[i];
  }
  return out;
}

base::Status seed() {
  const fs::path home = scrivo_home();
  BASE_TRY(files::create_dirs(home / "grammars"));
  const fs::path queries = home / "queries";
  BASE_TRY(files::create_dirs(queries));
  BASE_TRY(seed_manifest_file(home / "grammars.toml"));
  for (const SeedFile& file : seed_files()) BASE_TRY(seed_query_file(queries, file));
  return {};
}

fs::path seed_hash_path(const fs::path& queries_dir, std::string_view relative_path) {
  return queries_dir / ".seed-hashes" / (std::string(relative_path) + ".hash");
}

base::Status write_seed_hash(const fs::path& queries_dir, std::string_view relative_path,
                             std::string_view seed_text) {
  const fs::path path = seed_hash_path(queries_dir, relative_path);
  BASE_TRY(files::create_dirs(path.parent_path()));
  return files::write_atomic(path, seed_digest(seed_text));
}

namespace {

// The inherits line's list of names (the text after the colon), or none for any other line.
std::optional<std::string_view> inherits_list(std::string_view line) {
  const std::string_view t = base::trim_white_space_start(line);
  if (!t.starts_with(';')) return std::nullopt;
  const std::string_view rest = base::trim_white_space_start(t.substr(1));
  if (rest.size() > 8 && rest.starts_with("inherits") && rest[8] == ':') {
    return base::trim_white_space(rest.substr(9));
  }
  return std::nullopt;
}

// One query file being copied into the resolved text: where its next line starts and, while
// an inherits line of it is being followed, the part of that line's names still to take.
// Offsets, not views: the frames move when the stack grows.
struct InheritFrame {
  fs::path path;
  std::string text;
  std::size_t next_line = 0;
  std::size_t names_from = 0;
  std::size_t names_to = 0;
};

}  // namespace

// The files are followed with a stack of their own rather than the call stack, so a long chain
// costs memory, not the thread's stack, and every text is written once, straight into the
// result. The two limits stop a hostile home early: without them a chain of 100,000 files or a
// line of 200,000 names is read file by file.
base::Result<std::optional<std::string>> resolve_query(const fs::path& queries_dir, std::string_view grammar,
                                                       QueryKind kind, std::vector<std::string>& visited) {
  using Text = std::optional<std::string>;
  std::unordered_set<std::string> seen(visited.begin(), visited.end());
  const std::string file_name = std::string(kind_name(kind)) + ".scm";
  std::size_t inherited = 0;

  // Marks the name as visited and reads its file: none when the name was visited before, is
  // no plain path component or has no file.
  const auto open = [&](std::string_view name) -> base::Result<std::optional<InheritFrame>> {
    if (!seen.emplace(name).second) return std::nullopt;
    visited.emplace_back(name);
    // Names from files become path components: anything but [A-Za-z0-9_]+ could leave queries/.
    if (!is_valid_grammar_name(name)) return std::nullopt;
    // Nor can a name longer than a directory name can be: no grammar has it.
    if (name.size() > NAME_MAX) return std::nullopt;
    fs::path path = queries_dir / std::string(name) / file_name;
    Text text = BASE_TRY(files::read_if_present(path, files::kMaxQueryBytes));
    if (!text) return std::nullopt;
    return InheritFrame{std::move(path), std::move(*text)};
  };

  std::optional<InheritFrame> root = BASE_TRY(open(grammar));
  if (!root) return Text();
  std::vector<InheritFrame> stack;
  stack.push_back(std::move(*root));
  std::string out;
  while (!stack.empty()) {
    InheritFrame& top = stack.back();
    if (top.names_from < top.names_to) {
      const std::string_view names = std::string_view(top.text).substr(top.names_from, top.names_to - top.names_from);
      const std::size_t comma = names.find(',');
      const std::string_view name = base::trim_white_space(names.substr(0, comma));
      top.names_from = comma == std::string_view::npos ? top.names_to : top.names_from + comma + 1;
      if (name.empty() || seen.contains(std::string(name))) continue;
      if (++inherited > kMaxInheritedGrammars) {
        return base::Err(top.path.string() + ": query inherits more than " + std::to_string(kMaxInheritedGrammars) +
                         " grammars");
      }
      std::optional<InheritFrame> parent = BASE_TRY(open(name));
      if (!parent) continue;
      if (stack.size() >= kMaxInheritDepth) {
        return base::Err(top.path.string() + ": inherits chain deeper than " + std::to_string(kMaxInheritDepth) +
                         " files");
      }
      stack.push_back(std::move(*parent));
      continue;
    }
    if (top.next_line < top.text.size()) {
      const std::string_view text = top.text;
      std::size_t end = text.find('\n', top.next_line);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(top.next_line, end - top.next_line);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      top.next_line = end + 1;
      if (const std::optional<std::string_view> names = inherits_list(line)) {
        top.names_from = static_cast<std::size_t>(names->data() - text.data());
        top.names_to = top.names_from + names->size();
      } else {
        out += line;
        out += '\n';
      }
      continue;
    }
    // A file done: an inherited text is followed by one more line feed.
    stack.pop_back();
    if (!stack.empty()) out += '\n';
  }
  return Text(std::move(out));
}

base::Result<std::optional<std::string>> query_source(std::string_view grammar, QueryKind kind) {
  std::vector<std::string> visited;
  return resolve_query(scrivo_home() / "queries", grammar, kind, visited);
}

base::Result<QueryTexts, QueryReadError> query_sources(std::string_view grammar) {
  QueryTexts texts;
  for (std::size_t i = 0; i < kQueryKinds.size(); ++i) {
    base::Result<std::optional<std::string>> text = query_source(grammar, kQueryKinds[i]);
    if (!text) return QueryReadError{kQueryKinds[i], text.error()};
    texts[i] = std::move(*text);
  }
  return texts;
}

}  // namespace synhl::grammar
