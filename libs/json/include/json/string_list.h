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

#include "json/decode.h"

namespace json {

class StringList {
 public:
  static constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max();

  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    Iterator() = default;
    Iterator(const StringList* list, std::size_t at) : list_(list), at_(at) {}
    std::string_view operator*() const { return (*list_)[at_]; }
    std::string_view operator[](difference_type n) const { return (*list_)[at_ + static_cast<std::size_t>(n)]; }
    Iterator& operator++() { return ++at_, *this; }
    Iterator operator++(int) { return {list_, at_++}; }
    Iterator& operator--() { return --at_, *this; }
    Iterator operator--(int) { return {list_, at_--}; }
    Iterator& operator+=(difference_type n) { return at_ += static_cast<std::size_t>(n), *this; }
    Iterator& operator-=(difference_type n) { return at_ -= static_cast<std::size_t>(n), *this; }
    friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
    friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
    friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

   private:
    const StringList* list_ = nullptr;
    std::size_t at_ = 0;
  };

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
  static bool read(Reader& r, StringList& out);
};

}  // namespace json
