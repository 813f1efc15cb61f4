#pragma once
// File classification by extension: the text after the last "." of the whole argument (the whole
// argument without a "."; empty when it ends with "."), compared lower-cased. Path separators
// are not special: "a.b/c" has the extension "b/c".
//
//   is_image_extension(name)       jpg jpeg png gif bmp svg tif tiff webp heic heif
//   mime_type_for_extension(name)  one of 28 static MIME texts, "application/octet-stream"
//                                  for anything not listed (the empty extension included)

#include <string_view>

namespace encoding {

bool is_image_extension(std::string_view name);
std::string_view mime_type_for_extension(std::string_view name);

}  // namespace encoding
