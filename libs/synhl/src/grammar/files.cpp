#include "files.h"


#include <fstream>
#include <sstream>

#include "base/file.h"

namespace synhl::grammar::files {

namespace fs = std::filesystem;

std::string error_text(const fs::path& path, const std::error_code& ec) {
  return path.string() + ": " + ec.message();
}

base::Result<bool> exists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) return false;
    return base::Err(error_text(path, ec));
  }
  return st.type() != fs::file_type::not_found;
}

base::Result<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return base::Err(error_text(path, std::error_code(errno, std::generic_category())));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return base::Err(error_text(path, std::make_error_code(std::errc::io_error)));
  return ss.str();
}

base::Status write_atomic(const fs::path& path, std::string_view text) {
  if (int err = base::replace_file(path.string(), text)) {
    return base::Err(error_text(path, std::error_code(err, std::generic_category())));
  }
  return {};
}

base::Status create_dirs(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return base::Err(error_text(path, ec));
  return {};
}

}  // namespace synhl::grammar::files
