#pragma once
// An opened grammar library. It is closed when the last holder lets go; a language taken from
// it is valid only while some holder keeps it (the registry keeps every library whose
// language it handed out, so callers need not).

#include <memory>
#include <string>

namespace synhl::grammar {

class Library {
 public:
  explicit Library(void* handle) : handle_(handle) {}
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  // The address of an exported symbol, or null.
  void* symbol(const std::string& name) const;

 private:
  void* handle_;
};

using LibraryHandle = std::shared_ptr<Library>;

}  // namespace synhl::grammar
