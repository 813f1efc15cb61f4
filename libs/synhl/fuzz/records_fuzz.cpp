// Any bytes as the records of the grammar home: the seed digest of a query file
// (queries/.seed-hashes/...) and the SHA-256 record of a library (grammars/<name>.so.sha256).
// The first byte says whether the query file holds the shipped text, an edit or nothing. The
// query file is overwritten only when the record is exactly (white space aside) the digest of
// what is there; a library whose record does not hold its digest is never opened.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "base/text.h"
#include "grammar/seeding.h"
#include "scratch_dir.h"
#include "synhl/grammar/build.h"
#include "synhl/grammar/home.h"

namespace {

namespace fs = std::filesystem;

const fs::path& home_dir() {
  static const fs::path dir = [] {
    fs::path d = synhl::fuzz::make_scratch_dir("synhl-records-fuzz");
    setenv("HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace synhl::grammar;
  if (size == 0 || size > 8 * 1024) return 0;
  const fs::path home = home_dir() / ".scrivo";
  const std::string_view record(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The seed digest record of the first shipped query file.
  const SeedFile& file = seed_files()[0];
  const fs::path queries = home / "queries";
  const fs::path dest = queries / file.path;
  std::error_code ec;
  fs::remove_all(queries, ec);
  const std::string edited = "(edited) @by.the.user\n";
  using synhl::fuzz::write_file;
  if (data[0] % 3 == 1) write_file(dest, file.text);
  if (data[0] % 3 == 2) write_file(dest, edited);
  write_file(seed_hash_path(queries, file.path), record);
  const bool record_is_edit = base::trim_white_space(record) == seed_digest(edited);
  if (!seed_query_file(queries, file)) std::abort();  // a regular record within the cap is always read
  const std::string now = read(dest);
  const bool kept = data[0] % 3 == 2 && !record_is_edit;
  if (now != (kept ? edited : std::string(file.text))) std::abort();

  // The SHA-256 record of a library that is not one: it never matches, so nothing is opened.
  const fs::path lib = library_path("x");
  write_file(lib, "not a library");
  write_file(lib.string() + ".sha256", record);
  if (load_library("x", lib)) std::abort();
  return 0;
}
