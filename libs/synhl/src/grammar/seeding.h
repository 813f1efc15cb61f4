#pragma once
// One step of seed(): a shipped query file written unless the user edited it.

#include <filesystem>

#include "base/result.h"
#include "synhl/grammar/home.h"

namespace synhl::grammar {

// Writes file under queries/ when nothing is there, or when what is there has the digest of its
// record (queries/.seed-hashes/...), of the shipped text or of an earlier shipped text; then
// records the shipped text's digest. A file the user edited is left alone, record included.
base::Status seed_query_file(const std::filesystem::path& queries, const SeedFile& file);

}  // namespace synhl::grammar
