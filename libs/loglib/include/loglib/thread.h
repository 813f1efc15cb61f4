#pragma once
// Thread labels for records: "{name}#{id}" (main#1, loglib-writer#3), or "{id}#{id}" for a
// thread without a name. Ids are process-unique and never reused; a thread gets its id the
// first time it asks for its label (or names itself).

#include <string>
#include <string_view>

namespace loglib {

const std::string& thread_label();
// thread_label() as a JSON string, quotes included.
const std::string& thread_label_json();
// Names the calling thread for later labels (and, cut to 15 bytes, for the system's tools).
void set_thread_name(std::string_view name);

}  // namespace loglib
