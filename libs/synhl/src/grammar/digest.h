#pragma once
// SHA-256 of a file, as 64 lowercase hexadecimal digits.

#include <filesystem>
#include <string>

#include "base/result.h"

namespace synhl::grammar {

base::Result<std::string> file_sha256(const std::filesystem::path& path);

}  // namespace synhl::grammar
