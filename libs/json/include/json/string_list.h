#pragma once
// json::StringList: a list of strings held in one buffer of their bytes and the offset where
// each ends, read only once made.
//
// For a reply that is a list of names (a strategy's trading symbols, the strategies' names):
// a std::vector<std::string> takes 32 bytes a name and more for each one past 15 bytes, and
// its doubling can hold twice that while it grows, so a list of many short names takes several
// times its text. Here a name takes its bytes and 4 (its text takes them and 3: quotes and a
// comma), and reading reserves both from a first look at the text, so the list takes about
// the text it came from and never grows by doubling.
//
//   json::Decode<StringList>     "a sequence" of "a string": what Decode<std::vector<std::string>>
//                                accepts, with the same errors
//   StringList{"a", "b"}         a list made in code (tests, requests)
//   list.size(), list[i]         the i-th string as a view into the list (valid while it lives)
//   list.front(), begin(), end() the views in order (random access)
//   list.bytes()                 the bytes of all the strings together
//   list.push_back(s)            appends a copy of s (false, and nothing appended, past kMaxBytes)
//
// All the strings together hold at most kMaxBytes (4 GiB - 1): a text that would give more is
// refused with an error, as any other fault of the text.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/index_iterator.h"
#include "json/decode.h"

namespace json {

class StringList {
 public:
  static constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();

  using Iterator = base::IndexIterator<StringList, std::string_view>;

  StringList() = default;
  StringList(std::initializer_list<std::string_view> strings);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::size_t bytes() const { return bytes_.size(); }  // of all the strings together
  // i < size().
  std::string_view operator[](std::size_t i) const {
    const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::string_view front() const { return (*this)[0]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  bool push_back(std::string_view s);
  // Room for `count` strings of `bytes` bytes in all (bytes is cut to kMaxBytes).
  void reserve(std::size_t count, std::size_t bytes);
  // Gives back what reserve took and the strings did not use (a copy of the strings).
  void shrink_to_fit();

  friend bool operator==(const StringList& a, const StringList& b) {
    return a.ends_ == b.ends_ && a.bytes_ == b.bytes_;
  }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

template <>
struct Decode<StringList> {
  static std::string expecting() { return "a sequence"; }
  static constexpr std::size_t min_text() { return 2; }  // []
  static bool read(Reader& r, StringList& out);
};

}  // namespace json
