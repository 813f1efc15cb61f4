#pragma once
// The error text of a request, and the cut made in it where it arrived. The server's part of an
// error text (an error body, or the JSON reader's description of a reply, which may quote it) is
// kept to its first kMaxErrorTextBytes and then ends in base::cut_mark naming the size of the
// whole (http_request.h). `cut_from` is that size, 0 when nothing was cut: the cut travels as
// data beside the text, so whoever shortens the text again (a toast) keeps the mark the data
// names, and never takes a server's own text that ends like a mark for one.
//
// It is the text itself (a std::string): it reads, prints and compares as one, and a copy into a
// plain std::string is the text alone. Results carry it as their error (Reply<T>, Done).

#include <cstddef>
#include <string>
#include <utility>

#include "base/result.h"

namespace quarndesk::api {

struct ErrorText : std::string {
  ErrorText() = default;
  explicit ErrorText(std::string text, std::size_t cut_from_bytes = 0)
      : std::string(std::move(text)), cut_from(cut_from_bytes) {}

  std::size_t cut_from = 0;  // the size of the whole the text was cut from; 0: not cut
};

// A request's outcome whose error keeps its cut: the request operations give these, and the
// replies of actions, which a toast shows, carry them to the UI thread.
template <class T>
using Reply = base::Result<T, ErrorText>;
using Done = base::Result<void, ErrorText>;

}  // namespace quarndesk::api
