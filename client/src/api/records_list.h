#pragma once
// api::RecordList<R>: a list of records held in one buffer of their packed bytes and the offset
// where each starts, read only once made.
//
// For the replies that are lists of many small records (events, news, executions, the training
// lists, the strategies, the symbol search, daily and minute bars): a std::vector<R> takes 40 to 380 bytes a record whatever it holds (a
// std::string is 32 bytes empty, an optional text 40, a JSON value kept as sent a shared text of
// its own), so a reply of millions of tiny records held 6 to 28 times its size. Here a record
// takes 4 bytes and its packed bytes: each text its length (1 byte under 128) and its bytes, each
// number its width, each optional field a byte saying whether it is there. A list reads back
// exactly the records it was made of.
//
//   json::Decode<RecordList<R>>   "a sequence" of R: what Decode<std::vector<R>> accepts, with the
//                                 same errors (each element is read as R, then packed)
//   RecordList<R>(records)        a list made of records in code (tests, benches)
//   list.size(), list[i]          the i-th record as a Listed<R>: a view of its fields (texts as
//                                 std::string_view into the list, numbers as they are), valid
//                                 while the list lives; records of a list are read this way
//   list.record(i)                the i-th record itself (its texts copied)
//   for (auto r : list)           the views in order
//   list.held_bytes()             the heap bytes the list holds
//   list.reordered(order)         the records at the positions `order` names, in that order
//   ListTotal<R>                  the DataTotal envelope around a RecordList ("struct DataTotal")
//   ListPage<R>                   the DataPage envelope around a RecordList ("struct DataPage")
//
// Copies of a list share its records (a list is read only once made): a page's slot and what
// its view draws from it (a chart's bars) hold one list.
//
// How one kind of record is packed and viewed is ListLayout<R> (api/records_listed.h). All the
// records of a list together hold at most kMaxBytes (4 GiB - 1) packed: a reply that would give
// more is refused with an error, as any other fault of its text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/index_iterator.h"
#include "json/decode.h"
#include "json/envelopes.h"
#include "json/record.h"

namespace quarndesk::api {

// Specialised per record type (api/records_listed.h):
//   using View = ...;                          what list[i] gives
//   static void pack(const R&, std::string&)   appends the record's bytes
//   static size_t size(const R&)               how many bytes pack appends
//   static View view(std::string_view bytes)   the view of one record's bytes
//   static R record(std::string_view bytes)    the record itself
//   static constexpr size_t least()            the fewest bytes pack appends for any record
template <class R>
struct ListLayout;

template <class R>
using Listed = typename ListLayout<R>::View;

// ---- the packed forms of a record's parts, shared by the layouts

namespace packed {

// A length or count: 7 bits a byte, low bits first (1 byte under 128).
inline void put_size(std::string& out, uint32_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

inline uint32_t take_size(std::string_view& in) {
  uint32_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    n |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

// The bytes put_size takes for n.
inline size_t size_of_size(uint32_t n) {
  size_t bytes = 1;
  for (; n >= 0x80; n >>= 7) ++bytes;
  return bytes;
}

inline uint32_t text_length(std::string_view text) {
  return static_cast<uint32_t>(std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max()));
}

// The bytes put_text takes for text.
inline size_t size_of_text(std::string_view text) { return size_of_size(text_length(text)) + text_length(text); }

inline void put_text(std::string& out, std::string_view text) {
  put_size(out, text_length(text));
  out.append(text.substr(0, text_length(text)));
}

inline std::string_view take_text(std::string_view& in) {
  const uint32_t n = take_size(in);
  const std::string_view text = in.substr(0, n);
  in.remove_prefix(n);
  return text;
}

// A number of fixed width, its bytes as they are in memory.
template <class T>
  requires std::is_arithmetic_v<T>
void put_number(std::string& out, T v) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.append(bytes, sizeof(T));
}

template <class T>
  requires std::is_arithmetic_v<T>
T take_number(std::string_view& in) {
  T v;
  std::memcpy(&v, in.data(), sizeof(T));
  in.remove_prefix(sizeof(T));
  return v;
}

inline void put_flag(std::string& out, bool present) { out.push_back(present ? '\1' : '\0'); }
inline bool take_flag(std::string_view& in) {
  const bool present = in.front() != '\0';
  in.remove_prefix(1);
  return present;
}

}  // namespace packed

template <class R>
class RecordList {
 public:
  using View = Listed<R>;
  static constexpr size_t kMaxBytes = std::numeric_limits<uint32_t>::max();

  using Iterator = base::IndexIterator<RecordList, View>;

  RecordList() = default;
  RecordList(const std::vector<R>& records) {  // NOLINT(google-explicit-constructor): records made in code
    for (const R& r : records) push_back(r);
    shrink_to_fit();
  }
  RecordList(std::initializer_list<R> records) : RecordList(std::vector<R>(records)) {}

  size_t size() const { return p_ ? p_->starts.size() : 0; }
  bool empty() const { return size() == 0; }
  // i < size().
  View operator[](size_t i) const { return ListLayout<R>::view(bytes_of(i)); }
  View front() const { return (*this)[0]; }
  View back() const { return (*this)[size() - 1]; }
  R record(size_t i) const { return ListLayout<R>::record(bytes_of(i)); }
  std::vector<R> records() const {
    std::vector<R> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i) out.push_back(record(i));
    return out;
  }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // Appends the record; false, and nothing appended, past kMaxBytes. A record that outgrows the
  // room is given room of its exact size and `more` bytes after it (what the records still to
  // come will take, as far as the caller can tell), and at least half the bytes already packed
  // when it outgrows the room again; never the doubling of a growing string, whose new block
  // would be held beside the old one and the record being packed, each as large as the record.
  bool push_back(const R& record, size_t more = 0) {
    return push_back(record, [more](size_t) { return more; });
  }
  // The same, `more(packed)` asked only when the record outgrows the room, with the bytes packed
  // once it is in.
  template <class More>
    requires std::is_invocable_r_v<size_t, More, size_t>
  bool push_back(const R& record, More&& more) {
    Packed& p = own();
    const size_t start = p.bytes.size();
    const size_t size = ListLayout<R>::size(record);
    if (size > kMaxBytes - start) return false;
    if (size > p.bytes.capacity() - start) {
      const size_t room = std::max(start + size + std::min<size_t>(more(start + size), kMaxBytes), start + start / 2);
      // A fresh block of exactly that room: a string's own reserve would double a room asked
      // for that is under twice the one it has.
      std::string grown;
      grown.reserve(std::min(room, kMaxBytes));
      grown.append(p.bytes);
      p.bytes.swap(grown);
    }
    ListLayout<R>::pack(record, p.bytes);
    p.starts.push_back(static_cast<uint32_t>(start));
    return true;
  }
  // Room for `count` records of `bytes` packed bytes in all.
  void reserve(size_t count, size_t bytes) {
    Packed& p = own();
    p.starts.reserve(count);
    p.bytes.reserve(std::min(bytes, kMaxBytes));
  }
  // Gives back the room the records did not take (a copy of the records).
  void shrink_to_fit() {
    if (!p_) return;
    Packed& p = own();
    if (p.bytes.capacity() > p.bytes.size()) p.bytes.shrink_to_fit();
    if (p.starts.capacity() > p.starts.size()) p.starts.shrink_to_fit();
  }
  // shrink_to_fit, only when the room left is more than an eighth of what is packed: a copy of
  // the records to give back a few bytes would hold them twice for nothing.
  void shrink_slack() {
    if (!p_) return;
    Packed& p = own();
    if (p.bytes.capacity() - p.bytes.size() > p.bytes.size() / 8) p.bytes.shrink_to_fit();
    if (p.starts.capacity() > p.starts.size()) p.starts.shrink_to_fit();
  }
  size_t held_bytes() const { return p_ ? p_->bytes.capacity() + p_->starts.capacity() * sizeof(uint32_t) : 0; }

  // The same records in the order `order` gives (each position of this list once, or some of
  // them), their bytes copied as they are into room of their exact size.
  RecordList reordered(const std::vector<uint32_t>& order) const {
    RecordList out;
    size_t bytes = 0;
    for (const uint32_t i : order) bytes += bytes_of(i).size();
    Packed& p = out.own();
    p.starts.reserve(order.size());
    p.bytes.reserve(bytes);
    for (const uint32_t i : order) {
      p.starts.push_back(static_cast<uint32_t>(p.bytes.size()));
      p.bytes.append(bytes_of(i));
    }
    return out;
  }

  // The same records packed alike.
  friend bool operator==(const RecordList& a, const RecordList& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return a.p_->starts == b.p_->starts && a.p_->bytes == b.p_->bytes;
  }

 private:
  // The packed records. Copies of a list share them (a list is read only once made), so a list
  // can be held by a page and by what it draws from it at once; a list being made has its own.
  struct Packed {
    std::string bytes;
    std::vector<uint32_t> starts;
  };

  Packed& own() {
    if (!p_) p_ = std::make_shared<Packed>();
    else if (p_.use_count() > 1) p_ = std::make_shared<Packed>(*p_);
    return *p_;
  }

  std::string_view bytes_of(size_t i) const {
    const size_t begin = p_->starts[i];
    const size_t end = i + 1 < p_->starts.size() ? p_->starts[i + 1] : p_->bytes.size();
    return std::string_view(p_->bytes).substr(begin, end - begin);
  }

  std::shared_ptr<Packed> p_;
};

// A page of a list with the server's total count: json::DataTotal around a RecordList.
template <class R>
struct ListTotal {
  RecordList<R> data;
  int64_t total = 0;

  ListTotal() = default;
  ListTotal(RecordList<R> data_, int64_t total_) : data(std::move(data_)), total(total_) {}
  // A page made in code (tests, benches).
  ListTotal(const json::DataTotal<R>& page) : data(page.data), total(page.total) {}  // NOLINT: a reply's form
};

// A page of a list with its paging, as the server sends bars: json::DataPage around a RecordList.
template <class R>
struct ListPage {
  RecordList<R> data;
  int64_t total = 0;
  int64_t page = 0;
  int64_t limit = 0;
};

}  // namespace quarndesk::api

// Each element is read as R (every error as a list of R gives it) and packed; the list is sized
// once from a first look at the text and never grows by doubling. The first element that fails
// ends the reading, and no partial list is returned.
template <class R>
struct json::Decode<quarndesk::api::RecordList<R>> {
  static std::string expecting() { return "a sequence"; }
  static bool read(Reader& r, quarndesk::api::RecordList<R>& out) {
    if (!r.enter_array("a sequence")) return false;
    // A quick count, bounded by what the text can hold of records; the reading checks the text.
    const size_t count = r.count_elements_left(min_text<Decode<R>>());
    out = {};
    // The bytes are given room when the first record is packed: its own size and what the
    // records after it will take, the most of three guesses: the fewest bytes they pack into,
    // what is left of the text, and that text packed as the records so far packed theirs (a
    // separator each). Records that pack larger than their text (fixed-width numbers of one
    // digit, a value shown in a cell that keeps its text beside it) are so given room of what
    // they pack into then, not the text's guess beforehand that they would outgrow.
    out.reserve(count, 0);
    constexpr size_t kLeast = quarndesk::api::ListLayout<R>::least();
    const size_t list_start = r.offset();
    R record{};
    size_t read = 0;
    bool first = true, has = false;
    for (;;) {
      if (!r.next_element(first, has)) return false;
      if (!has) break;
      if (!Decode<R>::read(r, record)) return false;
      ++read;
      const auto more = [&](size_t packed) {
        const size_t at = r.offset(), rest = r.text().size() - at, text = at - list_start + read;
        const size_t left = count > read ? count - read : 0;
        const double as_so_far = static_cast<double>(rest) * static_cast<double>(packed) / static_cast<double>(text);
        constexpr auto kMost = static_cast<double>(quarndesk::api::RecordList<R>::kMaxBytes);
        return std::max({rest, left * kLeast, static_cast<size_t>(std::min(as_so_far, kMost))});
      };
      if (!out.push_back(record, more)) return r.fail("a list of records of more than 4 GiB");
    }
    record = R{};  // not held beside the list while it is copied into its exact room
    out.shrink_slack();
    return true;
  }
};

template <class R>
struct json::Record<quarndesk::api::ListPage<R>> {
  using T = quarndesk::api::ListPage<R>;
  static constexpr std::string_view name = "DataPage";
  static constexpr auto fields = std::tuple(required("data", &T::data), required("total", &T::total),
                                            defaulted("page", &T::page), defaulted("limit", &T::limit));
};

template <class R>
struct json::Record<quarndesk::api::ListTotal<R>> {
  using T = quarndesk::api::ListTotal<R>;
  static constexpr std::string_view name = "DataTotal";
  static constexpr auto fields = std::tuple(required("data", &T::data), required("total", &T::total));
};
