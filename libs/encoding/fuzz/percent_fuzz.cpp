// Any bytes: percent decoding answers a valid UTF-8 text or an error, never reads past the
// input; both encoders' output decodes back to the input whenever the input is UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "base/utf8.h"
#include "encoding/html.h"
#include "encoding/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = encoding::url::percent_decode(text);
  if (decoded && !base::utf8_is_valid(*decoded)) base::fatal("percent_decode gave invalid utf-8");
  (void)encoding::url::is_url(text);
  (void)encoding::html_escape(text);
  if (base::utf8_is_valid(text)) {
    const auto form = encoding::url::percent_decode(encoding::url::form_encode(text));
    const auto percent = encoding::url::percent_decode(encoding::url::percent_encode(text));
    if (!form || *form != text) base::fatal("form_encode does not decode back");
    if (!percent || *percent != text) base::fatal("percent_encode does not decode back");
  }
  if (encoding::url::hex_encode(text).size() != 2 * size) base::fatal("hex_encode length");
  return 0;
}
