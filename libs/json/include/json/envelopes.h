#pragma once
// The list envelopes of server replies and the path/value option pairs.
//
//   DataTotal<T>   {data: [T], total: i64}                                  both required
//   DataPage<T>    {data: [T], total: i64, page: i64 = 0, limit: i64 = 0}
//   PathValueOption  ["path", [values...]]: a two-element array only ("a tuple of size 2")

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.h"

namespace json {

template <class T>
struct DataTotal {
  std::vector<T> data;
  int64_t total = 0;
};

template <class T>
struct DataPage {
  std::vector<T> data;
  int64_t total = 0;
  int64_t page = 0;
  int64_t limit = 0;
};

template <class T>
struct Record<DataTotal<T>> {
  static constexpr std::string_view name = "DataTotal";
  static constexpr auto fields = std::tuple(required("data", &DataTotal<T>::data),
                                            required("total", &DataTotal<T>::total));
};

template <class T>
struct Record<DataPage<T>> {
  static constexpr std::string_view name = "DataPage";
  static constexpr auto fields = std::tuple(
      required("data", &DataPage<T>::data), required("total", &DataPage<T>::total),
      defaulted("page", &DataPage<T>::page), defaulted("limit", &DataPage<T>::limit));
};

struct PathValueOption {
  std::string path;
  std::vector<Value> values;
  friend bool operator==(const PathValueOption&, const PathValueOption&) = default;
};

template <>
struct Decode<PathValueOption> {
  static std::string expecting() { return "a tuple of size 2"; }
  static constexpr size_t min_text() { return 7; }  // ["",[]]
  static bool read(Reader& r, PathValueOption& out) {
    if (!r.enter_array("a tuple of size 2")) return false;
    bool first = true, has = false;
    if (!r.next_element(first, has)) return false;
    if (!has) return r.fail("invalid length 0, expected a tuple of size 2");
    if (!Decode<std::string>::read(r, out.path)) return false;
    if (!r.next_element(first, has)) return false;
    if (!has) return r.fail("invalid length 1, expected a tuple of size 2");
    if (!Decode<std::vector<Value>>::read(r, out.values)) return false;
    return r.end_fixed_array();
  }
};

}  // namespace json
