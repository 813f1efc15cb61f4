#include "encoding/mime.h"

#include <array>
#include <string>

namespace encoding {
namespace {

// The extension after the last ".", lower-cased for comparison with the ASCII tables below.
// Under full Unicode lower-casing only two non-ASCII characters map to anything ASCII: the
// KELVIN SIGN (to "k") and the capital I with dot above (to "i" and a combining dot, which
// stays non-ASCII). Every other non-ASCII character stays non-ASCII and so can never match;
// it is kept as it is.
std::string lower_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? name : name.substr(dot + 1);
  std::string out;
  out.reserve(ext.size());
  for (size_t i = 0; i < ext.size(); ++i) {
    const char c = ext[i];
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (ext.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
      out.push_back('k');
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct MimeEntry {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<MimeEntry, 43> kMimeTypes{{
    {"c", "text/plain"}, {"md", "text/plain"}, {"rs", "text/plain"}, {"py", "text/plain"},
    {"go", "text/plain"}, {"txt", "text/plain"}, {"log", "text/plain"}, {"zig", "text/plain"},
    {"typ", "text/plain"},
    {"htm", "text/html"}, {"html", "text/html"},
    {"css", "text/css"},
    {"vtt", "text/vtt"},
    {"js", "application/javascript"}, {"mjs", "application/javascript"},
    {"cjs", "application/javascript"},
    {"json", "application/json"}, {"manifest", "application/json"},
    {"pdf", "application/pdf"},
    {"wasm", "application/wasm"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"tif", "image/tiff"}, {"tiff", "image/tiff"},
    {"webp", "image/webp"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"avif", "image/avif"},
    {"mp4", "video/mp4"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"}, {"opus", "audio/ogg"},
    {"m4a", "audio/mp4"},
    {"flac", "audio/flac"},
}};

constexpr std::array<std::string_view, 11> kImageExtensions{
    "jpg", "jpeg", "png", "gif", "bmp", "svg", "tif", "tiff", "webp", "heic", "heif"};

}  // namespace

bool is_image_extension(std::string_view name) {
  const std::string ext = lower_extension(name);
  for (const std::string_view candidate : kImageExtensions) {
    if (ext == candidate) return true;
  }
  return false;
}

std::string_view mime_type_for_extension(std::string_view name) {
  const std::string ext = lower_extension(name);
  for (const MimeEntry& entry : kMimeTypes) {
    if (ext == entry.extension) return entry.type;
  }
  return "application/octet-stream";
}

}  // namespace encoding
