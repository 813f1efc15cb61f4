#include "json/raw.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/numtext.h"
#include "raw_text.h"

namespace json {

using raw_text::skip_ws;
using raw_text::string_end;
using raw_text::value_end;

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// What a container of `elements` elements (a repeated key once) that closes `indent` levels in
// adds to the compact text when it is pretty: each element on a line of its own (a line feed
// and the indent one level deeper), a key followed by ": " instead of ":", and the closing
// bracket on a line indented as the opening one; nothing when it is empty.
constexpr size_t pretty_container_bytes(size_t elements, bool object, size_t indent) {
  return elements == 0 ? 0 : elements * (1 + 2 * (indent + 1) + (object ? 1 : 0)) + 1 + 2 * indent;
}

// Where printed bytes go: counted, and appended up to a limit. Once the limit is reached the
// printer stops walking, unless the sink counts past it. The printer puts a few bytes at a time
// (a comma, a line break, a key): they gather in a buffer of the sink's own, appended to `out`
// a few KiB at once and when the sink is destroyed, so `out` is whole only once it is gone.
class Sink {
 public:
  Sink() = default;  // counts all
  // Appends the first `limit` bytes to out (none when out is null); with count_past, goes on
  // counting the rest, else the printer stops once `limit` bytes are counted.
  Sink(std::string* out, size_t limit, bool count_past) : out_(out), limit_(limit), stops_(!count_past) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  ~Sink() { flush(); }

  bool full() const { return stops_ && count_ >= limit_; }
  size_t count() const { return count_; }

  // The common case inline: room in the buffer and under the limit, or counting only. The rest
  // (a flush, a cut at the limit, a put past the buffer's size) out of line.
  [[gnu::always_inline]] void put(std::string_view s) {
    if (out_ == nullptr || count_ >= limit_) {
      count_ += s.size();
    } else if (s.size() <= kBuffer - used_ && s.size() <= limit_ - count_) {
      copy_short(buffer_ + used_, s.data(), s.size());
      used_ += s.size();
      count_ += s.size();
    } else {
      put_slow(s);
    }
  }
  [[gnu::always_inline]] void put(char c) {
    if (out_ && count_ < limit_) {
      if (used_ == kBuffer) flush();
      buffer_[used_++] = c;
    }
    ++count_;
  }
  [[gnu::always_inline]] void spaces(size_t n) {
    if (out_ == nullptr || count_ >= limit_) {
      count_ += n;
    } else if (n <= kBuffer - used_ && n <= limit_ - count_) {
      std::memset(buffer_ + used_, ' ', n);
      used_ += n;
      count_ += n;
    } else {
      spaces_slow(n);
    }
  }

 private:
  static constexpr size_t kBuffer = 4096;

  // Most puts are a few bytes (a key, a comma, a colon, a number): copied without a call.
  static void copy_short(char* to, const char* from, size_t n) {
    if (n >= 4 && n <= 16) {
      if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
      } else {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
      }
    } else if (n > 0 && n < 4) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    } else if (n != 0) {
      std::memcpy(to, from, n);
    }
  }

  void flush() {
    if (used_ != 0) out_->append(buffer_, used_);
    used_ = 0;
  }

  [[gnu::noinline]] void put_slow(std::string_view s) {
    const size_t n = std::min(s.size(), limit_ - count_);
    if (n > kBuffer - used_) {
      flush();
      if (n > kBuffer) {
        out_->append(s.data(), n);
        count_ += s.size();
        return;
      }
    }
    std::memcpy(buffer_ + used_, s.data(), n);
    used_ += n;
    count_ += s.size();
  }
  [[gnu::noinline]] void spaces_slow(size_t n) {
    const size_t kept = std::min(n, limit_ - count_);
    if (kept > kBuffer - used_) {
      flush();
      if (kept > kBuffer) {
        out_->append(kept, ' ');
        count_ += n;
        return;
      }
    }
    std::memset(buffer_ + used_, ' ', kept);
    used_ += kept;
    count_ += n;
  }

  std::string* out_ = nullptr;
  size_t limit_ = kNone;
  bool stops_ = false;
  size_t count_ = 0;
  size_t used_ = 0;  // bytes in buffer_, not yet in out_
  char buffer_[kBuffer];
};

// A decoded character of a string as write_string writes it, appended at `to` (room for 6
// bytes); its size.
size_t escaped_char(char* to, char32_t c) {
  if (c < 0x20 || c == '"' || c == '\\') return raw_text::escape_ascii(static_cast<unsigned char>(c), to);
  return raw_text::utf8_bytes(c, to);
}

// The string whose opening quote is t[i], written as write_string writes its decoded text; the
// end of its text (meaningless once the sink is full). Its runs between escapes are checked
// UTF-8 without quotes or controls, which write_string copies as they are, and so are the
// escapes it writes as they were read (\" \\ \b \f \n \r \t): the text is put in spans up to
// the next escape it writes otherwise (\/ and \u), so a string of line feeds is one span, found
// sixteen bytes at a time. A span is put at most kStringSpan at once, so that a head stops
// within a span of its limit.
constexpr size_t kStringSpan = size_t{64} << 10;
size_t put_string(Sink& out, std::string_view t, size_t i) {
  out.put('"');
  ++i;
  const char* d = t.data();
  const size_t n = t.size();
  for (;;) {
    raw_text::RunCounts run;
    const size_t from = i;
    const size_t j = raw_text::simple_run_end<false>(d, i, std::min(n, i + kStringSpan), run);
    out.put(t.substr(i, j - i));
    // j begins a token: the closing quote, an escape written otherwise, or the span's end.
    if (j >= n || d[j] == '"') {
      out.put('"');
      return j + 1;
    }
    if (out.full()) return j;
    i = j;
    if (d[j] == '\\' && j + 1 < n && (d[j + 1] == '/' || d[j + 1] == 'u')) {
      char written[6];
      out.put(std::string_view(written, escaped_char(written, raw_text::decode_escape(t, i))));
    } else if (j == from) {
      out.put(d[i++]);  // not reached in checked text: a byte that begins no run
    }
  }
}

// The scalar at t[i] as the writer writes its tree's value (a number as read with
// Numbers::AsRead); its end. `scratch` takes a float's digits.
size_t put_scalar(Sink& out, std::string_view t, size_t i, Numbers numbers, std::string& scratch) {
  switch (t[i]) {
    case 'n': out.put("null"); return i + 4;
    case 't': out.put("true"); return i + 4;
    case 'f': out.put("false"); return i + 5;
    case '"': return put_string(out, t, i);
    default: break;
  }
  const size_t end = raw_text::number_end(t, i);
  const std::string_view num = t.substr(i, end - i);
  if (numbers == Numbers::AsRead || raw_text::number_kind(num) != Kind::Float || raw_text::float_keeps_its_text(num)) {
    out.put(num);  // written as it was read
  } else {
    scratch.clear();
    base::append_json(scratch, raw_text::parse_double(num));
    out.put(scratch);
  }
  return end;
}

// The raw key (the text between its quotes) whose opening quote is t[at].
struct RawKey {
  std::string_view text;
  bool escaped = false;
  size_t end = 0;  // past the closing quote
};

RawKey raw_key(std::string_view t, size_t at) {
  RawKey k;
  const size_t close = string_end(t, at + 1, k.escaped);
  k.text = t.substr(at + 1, close - at - 1);
  k.end = close + 1;
  return k;
}

// A key as text: itself, or decoded into `scratch` when it has escapes.
std::string_view key_text(const RawKey& k, std::string& scratch) {
  if (!k.escaped) return k.text;
  scratch.clear();
  raw_text::DecodedBytes bytes(k.text);
  for (int c = bytes.next(); c >= 0; c = bytes.next()) scratch.push_back(static_cast<char>(c));
  return scratch;
}

// Where a member's value begins: past its key and the colon.
size_t member_value_at(std::string_view t, const RawKey& k) { return skip_ws(t, skip_ws(t, k.end) + 1); }

// The members of the object at t[0] in text order: fn(key, value_begin, value_end).
template <class Fn>
void walk_members(std::string_view t, Fn&& fn) {
  size_t i = skip_ws(t, 1);
  while (i < t.size() && t[i] == '"') {
    const RawKey key = raw_key(t, i);
    const size_t begin = member_value_at(t, key);
    const size_t end = value_end(t, begin);
    fn(key, begin, end);
    i = skip_ws(t, end);
    if (i < t.size() && t[i] == ',') i = skip_ws(t, i + 1);
  }
}

// The elements of the array at t[0] in order: fn(begin, end).
template <class Fn>
void walk_elements(std::string_view t, Fn&& fn) {
  size_t i = skip_ws(t, 1);
  while (i < t.size() && t[i] != ']') {
    const size_t end = value_end(t, i);
    fn(i, end);
    i = skip_ws(t, end);
    if (i < t.size() && t[i] == ',') i = skip_ws(t, i + 1);
  }
}

// Members put in the order of their keys (the decoded keys' bytes, as a tree orders them): the
// offsets of their keys' opening quotes, one per key (the last of a repeated key, as a tree
// keeps). Off holds an offset into the text with its top bit free.
//
// The sort reads each key's bytes three at a time into a 4-byte chunk beside its offset (the
// caller's scratch: 4 bytes a member) and sorts by the chunks alone, a three-way quicksort that
// goes on to the next three bytes only among keys whose chunks were equal. So a comparison
// touches no text, and a key's text is read once for each three bytes it shares with another
// key, where a sort comparing through the text reads both keys at each of its n log n steps.
// (Chunks of seven bytes in 8 took twice the scratch and were no faster.) A few keys left
// together, or a part whose splits go badly (the step budget of an introsort), are finished by
// comparing the keys' text.
template <class Off>
class MemberOrder {
 public:
  // A member's key: the offset of its opening quote, with kEscaped set when the key holds an
  // escape.
  static constexpr Off kEscaped = Off{1} << (sizeof(Off) * 8 - 1);
  static Off key_at(const RawKey& key, size_t at) { return static_cast<Off>(at | (key.escaped ? kEscaped : 0)); }

  // The sort's scratch, one a member: a key's next kStep bytes and how many it has from there.
  using Chunk = uint32_t;
  static constexpr size_t kStep = sizeof(Chunk) - 1;

  // Orders the keys [first, last) of one object in place, a repeated key in text order, and
  // moves the offset of the last of each key down over the ones dropped, with kEscaped cleared;
  // returns the end of those kept. `chunks` is scratch of at least last - first entries.
  static Off* sort_in_place(std::string_view t, Off* first, Off* last, Chunk* chunks) {
    const size_t n = static_cast<size_t>(last - first);
    bool dropped = false;
    // The parts left to sort. The smallest part goes on and the others wait, each at most half
    // the part it came from, so no more than two wait for each halving.
    struct Part {
      size_t lo, hi, depth;  // keys [lo, hi), equal in their first kStep * depth bytes
      size_t budget;         // splits left before the part is finished by comparisons
      bool chunked;          // chunks [lo, hi) hold the keys' bytes from kStep * depth
    };
    Part waiting[2 * 64 + 4];
    size_t top = 0;
    Part part{0, n, 0, split_budget(n), false};
    for (;;) {
      const size_t size = part.hi - part.lo;
      bool split = false;
      if (size > kFewKeys && part.budget > 0) {
        bool escaped = false;
        if (!part.chunked) {
          for (size_t i = part.lo; i < part.hi; ++i) {
            chunks[i] = chunk(t, first[i], part.depth);
            escaped |= (first[i] & kEscaped) != 0;
          }
        }
        // A key with escapes is decoded from its start for every chunk: deep in a long shared
        // prefix, comparing whole keys costs less.
        split = !escaped || part.depth < kEscapedDepth;
      }
      if (!split) {
        dropped |= sort_by_text(t, first + part.lo, first + part.hi, kStep * part.depth);
      } else {
        // Three ways around the median of three chunks (of three medians of three, spread over
        // a large part: keys in a text order of their own, as numbers counted up, would give
        // the ends and the middle of a run of repeating chunks, a poor split each time): below,
        // equal, above.
        Chunk pivot;
        if (size < kNinther) {
          pivot = median(chunks[part.lo], chunks[part.lo + size / 2], chunks[part.hi - 1]);
        } else {
          const size_t step = size / 8;
          const Chunk* c = chunks + part.lo;
          pivot = median(median(c[0], c[step], c[2 * step]), median(c[3 * step], c[4 * step], c[5 * step]),
                         median(c[6 * step], c[7 * step], c[size - 1]));
        }
        size_t lt = part.lo, i = part.lo, gt = part.hi;
        while (i < gt) {
          if (chunks[i] < pivot) {
            std::swap(chunks[lt], chunks[i]);
            std::swap(first[lt++], first[i++]);
          } else if (chunks[i] > pivot) {
            --gt;
            std::swap(chunks[i], chunks[gt]);
            std::swap(first[i], first[gt]);
          } else {
            ++i;
          }
        }
        Part parts[3];
        size_t count = 0;
        if (lt > part.lo) parts[count++] = Part{part.lo, lt, part.depth, part.budget - 1, true};
        if (part.hi > gt) parts[count++] = Part{gt, part.hi, part.depth, part.budget - 1, true};
        if ((pivot & 0xFF) <= kStep) {
          dropped |= keep_last(first + lt, first + gt);  // the keys end in this chunk: all equal
        } else {
          parts[count++] = Part{lt, gt, part.depth + 1, split_budget(gt - lt), false};
        }
        if (count > 0) {
          std::sort(parts, parts + count, [](const Part& a, const Part& b) { return a.hi - a.lo > b.hi - b.lo; });
          for (size_t k = 0; k + 1 < count; ++k) waiting[top++] = parts[k];
          part = parts[count - 1];
          continue;
        }
      }
      if (top == 0) break;
      part = waiting[--top];
    }
    Off* kept = first;
    for (Off* it = first; it != last; ++it) {
      if (dropped && *it == kDropped) continue;
      *kept++ = *it & ~kEscaped;
    }
    return kept;
  }

 private:
  // Marks a repeated key's members but the last, until the end of the sort.
  static constexpr Off kDropped = static_cast<Off>(~Off{0});
  // Parts of this many keys or fewer are sorted by comparing their text.
  static constexpr size_t kFewKeys = 16;
  // Parts of this many keys or more split around a median of nine chunks.
  static constexpr size_t kNinther = 128;
  // A part holding a key with escapes is split by chunks only within its first 27 bytes.
  static constexpr size_t kEscapedDepth = 9;

  static size_t split_budget(size_t n) { return 2 * static_cast<size_t>(std::bit_width(n)) + 4; }

  static Chunk median(Chunk a, Chunk b, Chunk c) {
    if (a > b) std::swap(a, b);
    if (b > c) b = c;
    return a > b ? a : b;
  }

  // The key's decoded bytes [from, from + kStep) in the top bytes (0 past its end), and in the
  // lowest byte how many bytes it has from `from` on, up to kStep + 1: chunks order as the keys
  // do, and equal chunks whose lowest byte is at most kStep are of equal keys.
  static Chunk chunk(std::string_view t, Off key, size_t depth) {
    const size_t from = kStep * depth;
    const size_t quote = static_cast<size_t>(key & ~kEscaped);
    if ((key & kEscaped) == 0) {
      // The key is its raw bytes up to its closing quote, which lies at or past `at`.
      const size_t at = quote + 1 + from;
      if constexpr (std::endian::native == std::endian::little) {
        if (at + 8 <= t.size()) {
          uint64_t x;
          std::memcpy(&x, t.data() + at, 8);
          const uint64_t q = x ^ 0x2222222222222222ULL;  // a quote's byte becomes 0
          const uint64_t zero = (q - 0x0101010101010101ULL) & ~q & 0x8080808080808080ULL;
          const size_t have = zero ? static_cast<size_t>(std::countr_zero(zero)) / 8 : 8;
          return pack(__builtin_bswap64(x), have);
        }
      }
      uint64_t x = 0;
      size_t have = 0;
      while (have <= kStep && at + have < t.size() && t[at + have] != '"') {
        x |= uint64_t{static_cast<unsigned char>(t[at + have])} << (56 - 8 * have);
        ++have;
      }
      return pack(x, have);
    }
    raw_text::DecodedBytes bytes(raw_key(t, quote).text);
    for (size_t skipped = 0; skipped < from; ++skipped) bytes.next();
    uint64_t x = 0;
    size_t have = 0;
    for (int c = bytes.next(); c >= 0 && have <= kStep; c = have <= kStep ? bytes.next() : -1) {
      x |= uint64_t{static_cast<unsigned>(c)} << (56 - 8 * have);
      ++have;
    }
    return pack(x, have);
  }

  // Key bytes big-endian from the top of `bytes`, `have` of them there (up to 8): the first
  // kStep of them, and how many there were up to kStep + 1 (more to come).
  static Chunk pack(uint64_t bytes, size_t have) {
    const size_t kept = have < kStep ? have : kStep;
    const uint64_t mask = kept == 0 ? 0 : ~uint64_t{0} << (64 - 8 * kept);
    const uint64_t top = (bytes & mask) >> (64 - 8 * sizeof(Chunk));
    return static_cast<Chunk>(top | (have < kStep + 1 ? have : kStep + 1));
  }

  // Compares two keys whose first `skip` decoded bytes are equal.
  static int compare(std::string_view t, Off a, Off b, size_t skip) {
    if (((a | b) & kEscaped) == 0) {
      // Keys without escapes end at their first quote, which orders before any byte.
      for (size_t i = a + 1 + skip, j = b + 1 + skip;; ++i, ++j) {
        const unsigned char x = static_cast<unsigned char>(t[i]), y = static_cast<unsigned char>(t[j]);
        if (x == y) {
          if (x == '"') return 0;
          continue;
        }
        if (x == '"' || y == '"') return x == '"' ? -1 : 1;
        return x < y ? -1 : 1;
      }
    }
    const RawKey ka = raw_key(t, a & ~kEscaped), kb = raw_key(t, b & ~kEscaped);
    return raw_text::compare_decoded(ka.text, ka.escaped, kb.text, kb.escaped);
  }

  // Sorts keys equal in their first `skip` bytes by their text, a repeated key in text order,
  // and marks all but the last of each; whether any was marked.
  static bool sort_by_text(std::string_view t, Off* first, Off* last, size_t skip) {
    if (last - first < 2) return false;
    const auto less = [&](Off a, Off b) {
      const int c = compare(t, a, b, skip);
      return c != 0 ? c < 0 : (a & ~kEscaped) < (b & ~kEscaped);
    };
    if (last - first <= static_cast<std::ptrdiff_t>(kFewKeys)) {
      for (Off* it = first + 1; it < last; ++it) {
        const Off key = *it;
        Off* to = it;
        for (; to != first && less(key, *(to - 1)); --to) *to = *(to - 1);
        *to = key;
      }
    } else {
      std::sort(first, last, less);
    }
    bool dropped = false;
    for (Off* it = first; it + 1 < last; ++it) {
      if (compare(t, *it, *(it + 1), skip) == 0) {
        *it = kDropped;
        dropped = true;
      }
    }
    return dropped;
  }

  // Keys all equal: the last of them in the text stays (at the front), the others are marked.
  static bool keep_last(Off* first, Off* last) {
    if (last - first < 2) return false;
    Off* latest = first;
    for (Off* it = first + 1; it != last; ++it) {
      if ((*it & ~kEscaped) > (*latest & ~kEscaped)) latest = it;
    }
    std::swap(*first, *latest);
    for (Off* it = first + 1; it != last; ++it) *it = kDropped;
    return true;
  }
};

// An array of trivially copyable T grown by realloc: a large one grows (and shrinks) by moving
// its pages, not by copying them into new ones, so an array built element by element to
// megabytes costs its bytes once. Freed with the array.
template <class T>
class Grown {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Grown() = default;
  Grown(const Grown&) = delete;
  Grown& operator=(const Grown&) = delete;
  ~Grown() { std::free(data_); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

  void clear() { size_ = 0; }
  // Down only.
  void shrink_size(size_t n) { size_ = n; }
  void push_back(const T& v) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = v;
  }
  void pop_back() { --size_; }
  // Appends [first, last), which lies in another array.
  void append(const T* first, const T* last) {
    const size_t n = static_cast<size_t>(last - first);
    if (capacity_ - size_ < n) grow(size_ + n);
    if (n != 0) std::memcpy(data_ + size_, first, n * sizeof(T));
    size_ += n;
  }
  void shrink_to_fit() { set_capacity(size_); }
  void release() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
  void swap(Grown& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  void grow(size_t least) { set_capacity(std::max<size_t>({least, 2 * capacity_, 16})); }
  void set_capacity(size_t n) {
    if (n == capacity_) return;
    if (n == 0) {
      release();
      return;
    }
    void* p = std::realloc(data_, n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    capacity_ = n;
  }

  T* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

// The out-of-order objects of one object's subtree (the object included, its text [begin,
// end)): each object's members by key, one per key (the last of a repeated key), as offsets of
// their keys' opening quotes. Off holds an offset into the value's text.
template <class Off>
class Plan {
 public:
  // An object out of order: its members in keys_, and the end of its text.
  struct Run {
    Off first, count, end;
  };

  bool covers(size_t at) const { return at >= begin_ && at < end_; }
  // The run of the object at t[object], if it is out of order. The objects' offsets are
  // searched apart from their runs, four times as many to a cache line. `hint` is the caller's
  // place in them: a walk that opens objects nearly in the order of their offsets (a chain
  // nested in text order, an array's elements) finds the next one at or just past it.
  const Run* find(size_t object, size_t& hint) const {
    const size_t n = out_of_order_.size();
    size_t k = hint;
    if (!(k < n && out_of_order_[k] == object)) {
      if (k < n && out_of_order_[k] < object) {
        ++k;  // the next one
        if (!(k < n && out_of_order_[k] >= object)) k = search(object);
      } else {
        k = search(object);
      }
    }
    hint = k;
    if (k >= n || out_of_order_[k] != object) return nullptr;
    return &runs_[k];
  }
  const Off* keys() const { return keys_.data(); }
  // What the pretty form adds to the compact text of the subtree walked, all the way down, with
  // the containers inside the values a repeated key drops (dropped() tells whether there were
  // any: those values are walked but never written).
  const PrettyAdds& pretty() const { return pretty_; }
  bool dropped() const { return dropped_; }
  // The objects out of order, and the heap bytes held.
  size_t objects() const { return runs_.size(); }
  size_t held_bytes() const {
    return keys_.capacity() * sizeof(Off) + runs_.capacity() * sizeof(Run) + out_of_order_.capacity() * sizeof(Off);
  }
  // Gives back the room of the walk's scratch, and what the keys' and runs' vectors hold past
  // their size, once the plan is made to be kept.
  void keep() {
    keys_.shrink_to_fit();
    runs_.shrink_to_fit();
    out_of_order_.shrink_to_fit();
    std::vector<Chunk>().swap(chunks_);
    members_.release();
    place_.release();
    std::vector<Off>().swap(around_);
    std::vector<Open>().swap(open_);
  }

  // Plans the subtree of the object at t[at] in one walk: the keys of the objects open wait on
  // a stack (members_), and when an object closes out of order its part of the stack is sorted
  // in place and its keys kept (appended to keys_); an object in order leaves nothing. The runs,
  // found as their objects close, are then put in the order of their objects' offsets.
  // With `whole_object`, the object at t[at] is given its run even when it is in order (its
  // members by key for a member index, without another walk).
  void build(std::string_view t, size_t at, bool whole_object = false) {
    runs_.clear();
    out_of_order_.clear();
    place_.clear();
    keys_.clear();
    members_.clear();
    pretty_ = PrettyAdds();
    dropped_ = false;
    whole_object_ = whole_object ? at : kNone;
    end_ = walk(t, at);
    if (runs_.size() > 1) order_runs();
    if (chunks_.size() * sizeof(Chunk) > kKeptChunkBytes) std::vector<Chunk>().swap(chunks_);
    begin_ = at;
  }

 private:
  using Order = MemberOrder<Off>;
  using Chunk = typename Order::Chunk;

  struct Open {
    Off at = 0;
    bool object = false;
    bool in_order = true;
    bool key_escaped = false;
    Off runs_before = 0;  // the runs found when it opened
    Off members = 0;      // where its keys begin in members_
    Off key = 0, key_size = 0;  // the previous key's raw text (key_size: none before the first)
    Off elements = 0;     // an array's elements so far
  };
  static constexpr Off kNoKey = static_cast<Off>(~Off{0});

  // Walks the value at t[at], finding the objects out of order and ordering their keys. Returns
  // the value's end.
  size_t walk(std::string_view t, size_t at) {
    open_.clear();
    size_t i = at;
    for (;;) {
      if (t[i] == '{' || t[i] == '[') {
        Open o;
        o.at = static_cast<Off>(i);
        o.object = t[i] == '{';
        o.runs_before = static_cast<Off>(runs_.size());
        o.members = static_cast<Off>(members_.size());
        o.key_size = kNoKey;
        open_.push_back(o);
        ++i;
      } else {
        i = value_end(t, i);
      }
      for (;;) {
        if (open_.empty()) return i;
        Open& o = open_.back();
        i = skip_ws(t, i);
        if (t[i] == ',') {
          i = skip_ws(t, i + 1);
        } else if (t[i] == '}' || t[i] == ']') {
          ++i;
          close(t, i);
          continue;
        }
        if (!o.object) {
          ++o.elements;
        } else {
          const RawKey key = raw_key(t, i);
          members_.push_back(Order::key_at(key, i));
          if (o.in_order && o.key_size != kNoKey &&
              raw_text::compare_decoded(t.substr(o.key, o.key_size), o.key_escaped, key.text, key.escaped) >= 0) {
            o.in_order = false;
          }
          o.key = static_cast<Off>(i + 1);
          o.key_size = static_cast<Off>(key.text.size());
          o.key_escaped = key.escaped;
          i = member_value_at(t, key);
        }
        break;
      }
    }
  }

  void close(std::string_view t, size_t end) {
    const Open o = open_.back();
    open_.pop_back();
    if (!o.object) {
      add_pretty(o.elements, false);
      return;
    }
    if (o.in_order && o.at != whole_object_) {
      add_pretty(members_.size() - o.members, true);
      members_.shrink_size(o.members);
      return;
    }
    Off* const first = members_.data() + o.members;
    const size_t count = members_.size() - o.members;
    size_t kept = count;
    if (o.in_order) {
      // Each key once, in order: as they stand.
      for (size_t k = 0; k < count; ++k) first[k] &= ~Order::kEscaped;
    } else {
      if (chunks_.size() < count) chunks_.resize(count);
      kept = static_cast<size_t>(Order::sort_in_place(t, first, first + count, chunks_.data()) - first);
      dropped_ = dropped_ || kept < count;
    }
    add_pretty(kept, true);
    runs_.push_back(Run{static_cast<Off>(keys_.size()), static_cast<Off>(kept), static_cast<Off>(end)});
    out_of_order_.push_back(o.at);
    place_.push_back(o.runs_before);
    if (keys_.empty() && o.members <= kept) {
      // The first object out of order to close, with fewer keys of the objects around it below
      // its own (none for the outermost object): those few are moved aside, and the stack
      // becomes the keys, without a copy of a large object's keys beside it.
      Grown<Off> around;
      around.append(members_.data(), members_.data() + o.members);
      if (kept != 0) std::memmove(members_.data(), first, kept * sizeof(Off));
      members_.shrink_size(kept);
      keys_.swap(members_);
      members_.swap(around);
    } else {
      keys_.append(first, first + kept);
      members_.shrink_size(o.members);
    }
  }

  // A container just closed at the depth open_.size() with `elements` elements (a repeated key
  // once): what it adds when pretty, as the printer counts it (PrettyLevels) with no indent. A
  // container inside a value that a repeated key drops is counted too: which members an object
  // drops is known only once it closes, after the containers in them.
  void add_pretty(size_t elements, bool object) {
    if (elements == 0) return;
    pretty_.bytes += pretty_container_bytes(elements, object, open_.size());
    pretty_.breaks += elements + 1;
  }

  // Puts the runs, found as their objects closed (one nested in another before it), in the
  // order of their objects' offsets, in linear time. An object's place is the number of runs
  // found before it opened (place_ holds it) and of the objects out of order around it: those
  // are counted walking the runs backwards with a stack of the ones around the current one (a
  // run that starts after it is not around it, nor around any run before it). Then the runs are
  // swapped into their places, cycle by cycle.
  void order_runs() {
    Grown<Off>& place = place_;
    around_.clear();
    for (size_t k = runs_.size(); k-- > 0;) {
      while (!around_.empty() && out_of_order_[around_.back()] > out_of_order_[k]) around_.pop_back();
      place[k] = static_cast<Off>(place[k] + around_.size());
      around_.push_back(static_cast<Off>(k));
    }
    for (size_t k = 0; k < runs_.size(); ++k) {
      while (place[k] != k) {
        const size_t to = place[k];
        std::swap(runs_[k], runs_[to]);
        std::swap(out_of_order_[k], out_of_order_[to]);
        std::swap(place[k], place[to]);
      }
    }
  }

  // The first object at or past `object` in out_of_order_.
  size_t search(size_t object) const {
    const auto it = std::lower_bound(out_of_order_.begin(), out_of_order_.end(), object,
                                     [](Off at, size_t wanted) { return at < wanted; });
    return static_cast<size_t>(it - out_of_order_.begin());
  }

  static constexpr size_t kKeptChunkBytes = size_t{64} << 10;

  size_t begin_ = 0, end_ = 0;
  size_t whole_object_ = kNone;  // the object given a run even in order
  PrettyAdds pretty_;
  bool dropped_ = false;  // an object out of order had a repeated key
  Grown<Off> keys_;
  std::vector<Chunk> chunks_;  // scratch of the sort
  Grown<Off> members_;         // scratch: the keys of the objects open, outermost first
  Grown<Off> place_;           // scratch of order_runs: the runs found before each opened
  std::vector<Off> around_;    // scratch of order_runs
  Grown<Run> runs_;
  Grown<Off> out_of_order_;  // the runs' objects by offset
  std::vector<Open> open_;
};

// Writes a checked value's text as the writer writes its tree, walking the text once with a
// stack of the containers open. Objects whose keys are known to be in order are written in
// text order; otherwise each object is looked up in the plan of its outermost enclosing object.
template <class Off>
class Printer {
 public:
  // With `levels_of`, also adds to it what each depth's containers add to the compact text when
  // pretty (its `compact` is left to the caller).
  // With `shared`, a plan of the whole value made before, the objects out of order are written
  // from it, and the printer makes none of its own.
  Printer(std::string_view text, bool keys_in_order, Style style, size_t levels, size_t indent, Numbers numbers,
          Sink& out, PrettyLevels* levels_of, const Plan<Off>* shared = nullptr)
      : t_(text), keys_in_order_(keys_in_order), pretty_(style == Style::Pretty), levels_(levels),
        indent_(indent), numbers_(numbers), out_(out), levels_of_(levels_of), shared_(shared) {}

  void print() {
    size_t at = 0;  // the next value
    for (;;) {
      if (t_[at] == '{' || t_[at] == '[') {
        open(at);
      } else {
        const size_t end = put_scalar(out_, t_, at, numbers_, scratch_);
        if (!stack_.empty()) stack_.back().pos = end;
      }
      if (out_.full() || !next(at)) return;
    }
  }

 private:
  struct Frame {
    size_t pos = 0;  // text order: past the bracket or the last element
    size_t end = 0;  // key order: the end of the object's text
    const Off* next = nullptr;
    const Off* last = nullptr;  // key order: the members left to write
    size_t elements = 0;        // written so far
    bool object = false, pretty = false, by_key = false;
  };

  void open(size_t at) {
    Frame f;
    f.object = t_[at] == '{';
    f.pretty = pretty_ && stack_.size() < levels_;
    f.pos = at + 1;
    if (f.object && !keys_in_order_) {
      if (shared_ == nullptr && !plan_.covers(at)) {
        plan_.build(t_, at);
        hint_ = 0;
      }
      const Plan<Off>& plan = shared_ != nullptr ? *shared_ : plan_;
      if (const auto* run = plan.find(at, hint_)) {
        f.by_key = true;
        f.next = plan.keys() + run->first;
        f.last = f.next + run->count;
        f.end = run->end;
      }
    }
    out_.put(f.object ? '{' : '[');
    stack_.push_back(f);
  }

  void close(size_t end) {
    const Frame f = stack_.back();
    stack_.pop_back();
    if (f.pretty && f.elements != 0) {
      out_.put('\n');
      out_.spaces(2 * (indent_ + stack_.size()));
    }
    if (levels_of_ && f.elements != 0) add_level(f);
    out_.put(f.object ? '}' : ']');
    if (!stack_.empty()) stack_.back().pos = end;
  }

  // Writes up to the next value (closing the containers that end on the way, then the comma,
  // line break and key before it) and sets `at` to it; false when the whole value is written.
  bool next(size_t& at) {
    for (;;) {
      if (stack_.empty() || out_.full()) return false;
      Frame& f = stack_.back();
      size_t key = kNone;
      if (f.by_key) {
        if (f.next == f.last) {
          close(f.end);
          continue;
        }
        key = *f.next++;
      } else {
        size_t i = skip_ws(t_, f.pos);
        if (t_[i] == ',') {
          i = skip_ws(t_, i + 1);
        } else if (t_[i] == ']' || t_[i] == '}') {
          close(i + 1);
          continue;
        }
        (f.object ? key : at) = i;
      }
      if (f.elements++ != 0) out_.put(',');
      if (f.pretty) {
        out_.put('\n');
        out_.spaces(2 * (indent_ + stack_.size()));
      }
      if (key != kNone) {
        const size_t end = put_string(out_, t_, key);
        if (out_.full()) return false;
        out_.put(f.pretty ? std::string_view(": ") : std::string_view(":"));
        at = skip_ws(t_, skip_ws(t_, end) + 1);  // past the colon
      }
      return !out_.full();
    }
  }

  // The container just closed, at the depth stack_.size(), not empty: what it adds pretty.
  void add_level(const Frame& f) {
    const size_t depth = stack_.size();
    if (levels_of_->bytes.size() <= depth) {
      levels_of_->bytes.resize(depth + 1);
      levels_of_->breaks.resize(depth + 1);
    }
    levels_of_->bytes[depth] += pretty_container_bytes(f.elements, f.object, indent_ + depth);
    levels_of_->breaks[depth] += f.elements + 1;
  }

  std::string_view t_;
  bool keys_in_order_;
  bool pretty_;
  size_t levels_;
  size_t indent_;
  Numbers numbers_;
  Sink& out_;
  PrettyLevels* levels_of_;
  std::vector<Frame> stack_;
  const Plan<Off>* shared_;
  Plan<Off> plan_;
  size_t hint_ = 0;  // the place of the last object found in the plan
  std::string scratch_;
};

}  // namespace

namespace detail {
// A KeyOrder's plan: of the whole value, which it keeps (its text alive, so that no other text
// takes its place while the order is held).
struct KeyPlan {
  RawValue value;
  Plan<uint32_t> plan;
  PrettyAdds pretty;  // what the pretty form of the value adds to its compact text
};
}  // namespace detail

// What the walks and the printer take from a value beside its text.
class RawAccess {
 public:
  static bool keys_in_order(const RawValue& v) { return v.keys_in_order_; }
  // The value of v's text [begin, end), sharing it.
  static RawValue part(const RawValue& v, size_t begin, size_t end) { return RawValue(v, begin, end - begin); }
  // The plan of `order` when it was made for v (the same text), else null.
  static const Plan<uint32_t>* plan_for(const KeyOrder* order, const RawValue& v) {
    if (order == nullptr || order->plan_ == nullptr) return nullptr;
    const RawValue& own = order->plan_->value;
    if (own.text_ != v.text_ || own.begin_ != v.begin_ || own.size_ != v.size_) return nullptr;
    return &order->plan_->plan;
  }
};

namespace {

// Writes v in the style, pretty to `levels` levels, its lines indented `indent` levels more; its
// objects out of order in `order` when that was made for v.
void print(Sink& out, const RawValue& v, bool keys_in_order, Style style, size_t levels, size_t indent,
           Numbers numbers, PrettyLevels* levels_of = nullptr, const KeyOrder* order = nullptr) {
  const std::string_view t = v.text();
  if (t.size() <= std::numeric_limits<int32_t>::max()) {  // a key's size keeps the top bit free
    const Plan<uint32_t>* shared = keys_in_order ? nullptr : RawAccess::plan_for(order, v);
    Printer<uint32_t>(t, keys_in_order, style, levels, indent, numbers, out, levels_of, shared).print();
  } else {
    Printer<uint64_t>(t, keys_in_order, style, levels, indent, numbers, out, levels_of).print();
  }
}

}  // namespace

KeyOrder::KeyOrder(const RawValue& v) {
  const std::string_view t = v.text();
  if (RawAccess::keys_in_order(v) || t.size() > std::numeric_limits<int32_t>::max()) return;
  if (t.front() != '{' && t.front() != '[') return;
  auto plan = std::make_shared<detail::KeyPlan>();
  plan->value = v;
  plan->plan.build(t, 0, true);
  plan->plan.keep();
  plan->pretty = plan->plan.pretty();
  if (plan->plan.dropped()) {
    // The walk counted the containers in values a repeated key drops: the pretty form is
    // counted again as the printer writes it, from the order just made (one more walk, only
    // for a value with a repeated key, and O(depth) beside it).
    PrettyLevels levels;
    Sink count;
    Printer<uint32_t>(t, false, Style::Pretty, kAllLevels, 0, Numbers::AsRead, count, &levels, &plan->plan).print();
    plan->pretty = PrettyAdds();
    for (const size_t added : levels.bytes) plan->pretty.bytes += added;
    for (const size_t added : levels.breaks) plan->pretty.breaks += added;
  }
  plan_ = std::move(plan);
}

bool KeyOrder::of(const RawValue& v) const { return RawAccess::plan_for(this, v) != nullptr; }

PrettyAdds KeyOrder::pretty_adds() const { return plan_ == nullptr ? PrettyAdds() : plan_->pretty; }

size_t KeyOrder::held_bytes() const {
  return plan_ == nullptr ? 0 : sizeof(detail::KeyPlan) + plan_->plan.held_bytes();
}

RawValue::RawValue(std::string text, bool keys_in_order)
    : RawValue(std::make_shared<const std::string>(std::move(text)), 0, 0, keys_in_order) {
  size_ = text_->size();
}

RawValue::RawValue(const RawValue& whole, size_t begin, size_t size)
    : text_(whole.text_), begin_(whole.begin_ + begin), size_(size), keys_in_order_(whole.keys_in_order_) {}

RawValue::RawValue(std::shared_ptr<const std::string> text, size_t begin, size_t size, bool keys_in_order)
    : text_(std::move(text)), begin_(begin), size_(size), keys_in_order_(keys_in_order) {}

base::Result<RawValue> RawValue::from_text(std::string_view text) { return json::from_text<RawValue>(text); }

base::Result<RawValue> RawValue::from_owned_text(std::string text) {
  return json::from_owned_text<RawValue>(std::move(text));
}

RawValue RawValue::from_value(const Value& v) {
  std::string text = to_compact(v);
  // A tree's keys are in order, but the writer turns invalid UTF-8 in them into U+FFFD, which
  // may put two keys out of order or make them one: look.
  Reader r(text);
  bool in_order = true;
  if (!r.check_value(in_order)) in_order = false;  // deeper than a text may be: not known
  return RawValue(std::move(text), in_order);
}

Kind RawValue::kind() const {
  const std::string_view t = text();
  switch (t.front()) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Bool;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default: return raw_text::number_kind(t);
  }
}

std::optional<RawValue> RawValue::find(std::string_view key) const {
  if (!is_object()) return std::nullopt;
  std::optional<RawValue> found;
  walk_members(text(), [&](const RawKey& k, size_t begin, size_t end) {
    if (raw_text::decodes_to(k.text, k.escaped, key)) found = RawAccess::part(*this, begin, end);
  });
  return found;
}

Value RawValue::to_value() const {
  Reader r(text());
  Value v;
  r.read_value(v);  // checked when it was read
  return v;
}

bool operator==(const RawValue& a, const RawValue& b) { return a.to_value() == b.to_value(); }

bool Decode<RawValue>::read(Reader& r, RawValue& out) {
  // The value's bytes lie between the reader's offsets before and after it.
  r.peek();
  const size_t start = r.offset();
  bool in_order = true;
  if (!r.check_value(in_order)) return false;
  const std::string_view text = r.text().substr(start, r.offset() - start);
  if (text == "null") {
    out = RawValue();
  } else if (r.owner() != nullptr && r.text().size() - text.size() <= text.size() / 4) {
    // Most of a shared text (a reply that is this value and a few other members): kept as it
    // is rather than copied, at most a quarter more than the value's own bytes.
    out = RawValue(r.owner(), start, text.size(), in_order);
  } else {
    out = RawValue(std::string(text), in_order);
  }
  return true;
}

bool Decode<std::vector<RawValue>>::read(Reader& r, std::vector<RawValue>& out) {
  if (r.peek() != '[') return r.enter_array(expecting());  // fails as any list read does
  RawValue whole;
  if (!Decode<RawValue>::read(r, whole)) return false;
  size_t count = 0;
  walk_elements(whole.text(), [&](size_t, size_t) { ++count; });
  out.clear();
  out.reserve(count);
  for_each_element(whole, [&](const RawValue& element) { out.push_back(element); });
  return true;
}

bool Decode<RawList>::read(Reader& r, RawList& out) {
  if (r.peek() != '[') return r.enter_array(expecting());  // fails as any list read does
  RawValue whole;
  if (!Decode<RawValue>::read(r, whole)) return false;
  const std::string_view t = whole.text();
  if (t.size() > std::numeric_limits<uint32_t>::max()) return r.fail("a list of values of more than 4 GiB");
  size_t count = 0;
  walk_elements(t, [&](size_t, size_t) { ++count; });
  out = RawList();
  out.spans_.reserve(count);
  walk_elements(t, [&](size_t begin, size_t end) {
    out.spans_.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin)});
  });
  out.whole_ = std::move(whole);
  return true;
}

RawList::RawList(const std::vector<RawValue>& values) {
  std::string text = "[";
  for (const RawValue& v : values) {
    if (text.size() > 1) text += ',';
    text += v.text();
  }
  text += ']';
  *this = from_text<RawList>(text).value_or(RawList());  // each value's text was checked
}

bool operator==(const RawList& a, const RawList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

void for_each_member(const RawValue& v, const std::function<void(std::string_view key, const RawValue& value)>& fn) {
  if (!v.is_object()) return;
  std::string decoded;  // a key with escapes
  walk_members(v.text(), [&](const RawKey& k, size_t begin, size_t end) {
    fn(key_text(k, decoded), RawAccess::part(v, begin, end));
  });
}

MemberIndex::MemberIndex(RawValue object) : MemberIndex(std::move(object), KeyOrder()) {}

MemberIndex::MemberIndex(RawValue object, const KeyOrder& order) : object_(std::move(object)) {
  if (!object_.is_object()) return;
  const std::string_view t = object_.text();
  using Order = MemberOrder<uint32_t>;
  if (t.size() > std::numeric_limits<int32_t>::max()) {  // a key's offset keeps the top bit free
    walks_ = true;
    return;
  }
  bool in_order = RawAccess::keys_in_order(object_);
  if (const Plan<uint32_t>* plan = in_order ? nullptr : RawAccess::plan_for(&order, object_)) {
    // The object's keys as the order put them; an object the order left alone has its keys in
    // order, each once.
    size_t hint = 0;
    if (const auto* run = plan->find(0, hint)) {
      keys_.assign(plan->keys() + run->first, plan->keys() + run->first + run->count);
      return;
    }
    in_order = true;
  }
  // Counted first, so that the index is sized once, then ordered in place.
  size_t count = 0;
  walk_members(t, [&](const RawKey&, size_t, size_t) { ++count; });
  keys_.reserve(count);
  // Keys known to come in order, each once, are the index as they stand.
  walk_members(t, [&](const RawKey& key, size_t, size_t) {
    const size_t at = static_cast<size_t>(key.text.data() - t.data()) - 1;
    keys_.push_back(in_order ? static_cast<uint32_t>(at) : Order::key_at(key, at));
  });
  if (in_order) return;
  std::vector<Order::Chunk> chunks(keys_.size());  // the sort's scratch while it runs
  keys_.resize(static_cast<size_t>(Order::sort_in_place(t, keys_.data(), keys_.data() + keys_.size(), chunks.data()) -
                                   keys_.data()));
  if (keys_.size() < count / 2) keys_.shrink_to_fit();  // many repeated keys
}

std::optional<size_t> MemberIndex::find(std::string_view key) const {
  const std::string_view t = object_.text();
  std::optional<size_t> found;
  if (walks_) {
    walk_members(t, [&](const RawKey& k, size_t begin, size_t) {
      if (raw_text::decodes_to(k.text, k.escaped, key)) found = begin;
    });
    return found;
  }
  const std::optional<size_t> at = rank(key);
  if (!at) return found;
  return member_value_at(t, raw_key(t, keys_[*at]));
}

std::optional<size_t> MemberIndex::rank(std::string_view key) const {
  const std::string_view t = object_.text();
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), key, [&](uint32_t at, std::string_view wanted) {
    const RawKey k = raw_key(t, at);
    return raw_text::compare_to_plain(k.text, k.escaped, wanted) < 0;
  });
  if (it == keys_.end()) return std::nullopt;
  const RawKey k = raw_key(t, *it);
  if (!raw_text::decodes_to(k.text, k.escaped, key)) return std::nullopt;
  return static_cast<size_t>(it - keys_.begin());
}

RawValue MemberIndex::value_of_rank(size_t rank) const {
  const std::string_view t = object_.text();
  const size_t begin = member_value_at(t, raw_key(t, keys_[rank]));
  return RawAccess::part(object_, begin, value_end(t, begin));
}

std::string_view MemberIndex::value_at(size_t at) const {
  const std::string_view t = object_.text();
  return t.substr(at, value_end(t, at) - at);
}

void MemberIndex::for_each_by_key(const std::function<void(std::string_view key, const RawValue& value)>& fn) const {
  const std::string_view t = object_.text();
  std::string decoded;  // a key with escapes
  auto visit = [&](const RawKey& k, size_t begin, size_t end) {
    fn(key_text(k, decoded), RawAccess::part(object_, begin, end));
  };
  if (walks_) {
    // Too large to index (2 GiB or more): the members' keys decoded and sorted here, the last
    // of a repeated key kept.
    struct Member {
      std::string key;
      RawKey raw;
      size_t begin, end;
    };
    std::vector<Member> members;
    walk_members(t, [&](const RawKey& k, size_t begin, size_t end) {
      members.push_back({std::string(key_text(k, decoded)), k, begin, end});
    });
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    for (size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
      visit(members[i].raw, members[i].begin, members[i].end);
    }
    return;
  }
  for (const uint32_t at : keys_) {
    const RawKey k = raw_key(t, at);
    const size_t begin = member_value_at(t, k);
    visit(k, begin, value_end(t, begin));
  }
}

void for_each_element(const RawValue& v, const std::function<void(const RawValue& element)>& fn) {
  if (!v.is_array()) return;
  walk_elements(v.text(), [&](size_t begin, size_t end) { fn(RawAccess::part(v, begin, end)); });
}

size_t written_size(const RawValue& v, Style style, size_t pretty_levels, Numbers numbers) {
  Sink count;
  print(count, v, RawAccess::keys_in_order(v), style, pretty_levels, 0, numbers);
  return count.count();
}

size_t written_size_within(const RawValue& v, Style style, size_t most, size_t pretty_levels, Numbers numbers) {
  // Counts until the count passes `most`.
  Sink count(nullptr, most == kNone ? kNone : most + 1, false);
  print(count, v, RawAccess::keys_in_order(v), style, pretty_levels, 0, numbers);
  return count.count();
}

void write_head(std::string& out, const RawValue& v, Style style, size_t max_bytes, size_t pretty_levels,
                Numbers numbers, const KeyOrder* order) {
  if (max_bytes == 0) return;
  Sink sink(&out, max_bytes, false);
  print(sink, v, RawAccess::keys_in_order(v), style, pretty_levels, 0, numbers, nullptr, order);
}

size_t write_head_and_size(std::string& out, const RawValue& v, Style style, size_t max_bytes, size_t pretty_levels,
                           Numbers numbers) {
  Sink sink(&out, max_bytes, true);
  print(sink, v, RawAccess::keys_in_order(v), style, pretty_levels, 0, numbers);
  return sink.count();
}

size_t PrettyLevels::size(size_t levels) const {
  size_t n = compact;
  for (size_t d = 0; d < bytes.size() && d < levels; ++d) n += bytes[d];
  return n;
}

size_t PrettyLevels::lines(size_t levels) const {
  size_t n = 1;
  for (size_t d = 0; d < breaks.size() && d < levels; ++d) n += breaks[d];
  return n;
}

PrettyLevels write_head_and_levels(std::string& out, const RawValue& v, size_t max_bytes, Numbers numbers,
                                   const KeyOrder* order) {
  PrettyLevels levels;
  Sink sink(&out, max_bytes, true);
  print(sink, v, RawAccess::keys_in_order(v), Style::Pretty, kAllLevels, 0, numbers, &levels, order);
  levels.compact = sink.count();
  for (const size_t added : levels.bytes) levels.compact -= added;
  return levels;
}

void write(std::string& out, const RawValue& v, Style style, size_t pretty_levels, Numbers numbers,
           const KeyOrder* order) {
  Sink sink(&out, kNone, false);
  print(sink, v, RawAccess::keys_in_order(v), style, pretty_levels, 0, numbers, nullptr, order);
}

void Writer::raw(const RawValue& v, Numbers numbers) { raw(v, numbers, style_); }

void Writer::raw(const RawValue& v, Numbers numbers, Style style) {
  before_value();
  Sink sink(&out_, kNone, false);
  print(sink, v, RawAccess::keys_in_order(v), style, kAllLevels, has_elements_.size(), numbers);
}

void Writer::raw_tokens(const RawValue& v) {
  before_value();
  const std::string_view t = v.text();
  // Runs between white space and strings are copied as they stand, and each string whole (white
  // space inside it is its text).
  for (size_t i = 0; i < t.size();) {
    size_t j = i;
    while (j < t.size() && t[j] != '"' && !raw_text::is_ws(t[j])) ++j;
    out_.append(t.substr(i, j - i));
    if (j == t.size()) break;
    if (t[j] == '"') {
      bool escaped = false;
      i = string_end(t, j + 1, escaped) + 1;
      out_.append(t.substr(j, i - j));
    } else {
      i = skip_ws(t, j);
    }
  }
}

}  // namespace json
