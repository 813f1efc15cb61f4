#pragma once
// The records as a RecordList holds them (api/records_list.h): for each kind of record that
// comes in long lists, the view list[i] gives (Listed<R>) and how it is packed.
//
// A view has the record's fields under the record's names, in the record's order, each as a
// view: a text as std::string_view, an optional text as std::optional<std::string_view>, a JSON
// value kept as sent as the std::string_view of its text ("null" for null), a shown value as
// ShownText (its text and its cell's), a list of names as PackedStrings; numbers, flags and
// optional numbers as they are. So a view reads like its record, and a page reads its fields
// where the list holds them.
//
//   ListedOverview, ListedExecution, ListedSymbol, ListedDay, ListedSample, ListedWebpage,
//   ListedDataset, ListedJob, ListedModel
//   ListedEvent                the four cells of an event (api::Event)
//   FieldLayout<R, View>       the layout of a record declared with json::Record<R>: its fields
//                              packed in declaration order (each by the kind of its member)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "api/records_list.h"
#include "api/records_market.h"
#include "api/records_shown.h"
#include "api/records_strategy.h"
#include "api/records_training.h"
#include "json/raw.h"
#include "json/record.h"
#include "json/string_list.h"

namespace quarndesk::api {

// A value shown in a table cell (ShownValue) as a list holds it.
struct ShownText {
  std::string_view value;  // the JSON text as sent
  std::string_view text;   // the cell's text
};

// A list of names (json::StringList) as a list holds it: read in order.
class PackedStrings {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    Iterator() = default;
    Iterator(std::string_view rest, size_t left) : rest_(rest), left_(left) { take(); }
    std::string_view operator*() const { return current_; }
    Iterator& operator++() {
      take();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      take();
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.left_ == b.left_ && a.done_ == b.done_; }

   private:
    void take() {
      if (left_ == 0) {
        done_ = true;
        return;
      }
      current_ = packed::take_text(rest_);
      --left_;
    }
    std::string_view rest_;
    std::string_view current_;
    size_t left_ = 0;
    bool done_ = false;
  };

  PackedStrings() = default;
  explicit PackedStrings(std::string_view bytes) : bytes_(bytes) {
    if (!bytes_.empty()) count_ = packed::take_size(bytes_);
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // size() > 0.
  std::string_view front() const {
    std::string_view rest = bytes_;
    return packed::take_text(rest);
  }
  Iterator begin() const { return Iterator(bytes_, count_); }
  Iterator end() const { return Iterator(std::string_view(), 0); }

 private:
  std::string_view bytes_;  // after the count: each string's length and bytes
  size_t count_ = 0;
};

// How one part of a record is packed, by the C++ type of its member.
template <class M>
struct Part;

template <>
struct Part<std::string> {
  using View = std::string_view;
  static constexpr size_t kLeast = 1;  // the length of an empty text
  static void put(std::string& out, const std::string& v) { packed::put_text(out, v); }
  static size_t size(const std::string& v) { return packed::size_of_text(v); }
  static View take(std::string_view& in) { return packed::take_text(in); }
  static std::string make(View v) { return std::string(v); }
};

template <class T>
  requires std::is_arithmetic_v<T>
struct Part<T> {
  using View = T;
  static constexpr size_t kLeast = sizeof(T);
  static void put(std::string& out, T v) { packed::put_number(out, v); }
  static size_t size(T) { return sizeof(T); }
  static View take(std::string_view& in) { return packed::take_number<T>(in); }
  static T make(View v) { return v; }
};

template <class T>
struct Part<std::optional<T>> {
  using View = std::optional<typename Part<T>::View>;
  static constexpr size_t kLeast = 1;  // the flag of an absent one
  static void put(std::string& out, const std::optional<T>& v) {
    packed::put_flag(out, v.has_value());
    if (v) Part<T>::put(out, *v);
  }
  static size_t size(const std::optional<T>& v) { return 1 + (v ? Part<T>::size(*v) : 0); }
  static View take(std::string_view& in) {
    if (!packed::take_flag(in)) return std::nullopt;
    return Part<T>::take(in);
  }
  static std::optional<T> make(const View& v) {
    if (!v) return std::nullopt;
    return Part<T>::make(*v);
  }
};

// A JSON value kept as sent: its text (checked when it was read).
template <>
struct Part<json::RawValue> {
  using View = std::string_view;
  static constexpr size_t kLeast = 1;
  static void put(std::string& out, const json::RawValue& v) { packed::put_text(out, v.text()); }
  static size_t size(const json::RawValue& v) { return packed::size_of_text(v.text()); }
  static View take(std::string_view& in) { return packed::take_text(in); }
  static json::RawValue make(View v) { return json::RawValue::from_text(v).value_or(json::RawValue()); }
};

template <>
struct Part<ShownValue> {
  using View = ShownText;
  static constexpr size_t kLeast = 2;  // the value's length and the flag
  // A string sent without escapes is shown as the bytes between its quotes: its text is not
  // kept twice, a flag says to take it from the value.
  static void put(std::string& out, const ShownValue& v) {
    packed::put_text(out, v.value.text());
    const bool inside = text_inside(v);
    packed::put_flag(out, inside);
    if (!inside) packed::put_text(out, v.text);
  }
  static size_t size(const ShownValue& v) {
    return packed::size_of_text(v.value.text()) + 1 + (text_inside(v) ? 0 : packed::size_of_text(v.text));
  }
  static View take(std::string_view& in) {
    ShownText t;
    t.value = packed::take_text(in);
    t.text = packed::take_flag(in) ? t.value.substr(1, t.value.size() - 2) : packed::take_text(in);
    return t;
  }
  static ShownValue make(const View& v) { return ShownValue{Part<json::RawValue>::make(v.value), std::string(v.text)}; }

 private:
  static bool text_inside(const ShownValue& v) {
    const std::string_view value = v.value.text();
    return value.size() == v.text.size() + 2 && value.front() == '"' && value.substr(1, v.text.size()) == v.text;
  }
};

// The whole part's length first, so that a view steps over it at once.
template <>
struct Part<json::StringList> {
  using View = PackedStrings;
  static constexpr size_t kLeast = 2;  // the part's length and the count
  // Written in place, its length counted first: the names are not copied once more on the way.
  static void put(std::string& out, const json::StringList& v) {
    packed::put_size(out, part_length(v));
    packed::put_size(out, static_cast<uint32_t>(v.size()));
    for (const std::string_view s : v) packed::put_text(out, s);
  }
  static size_t size(const json::StringList& v) { return packed::size_of_size(part_length(v)) + part_length(v); }
  static View take(std::string_view& in) { return PackedStrings(packed::take_text(in)); }
  static json::StringList make(const View& v) {
    json::StringList out;
    for (const std::string_view s : v) out.push_back(s);
    return out;
  }

 private:
  static uint32_t part_length(const json::StringList& v) {
    size_t n = packed::size_of_size(static_cast<uint32_t>(v.size()));
    for (const std::string_view s : v) n += packed::size_of_text(s);
    return static_cast<uint32_t>(std::min<size_t>(n, std::numeric_limits<uint32_t>::max()));
  }
};

// The layout of a record declared with json::Record<R>, viewed as View. View's fields are
// named by ListedFields<R>::fields, member pointers in the order of json::Record<R>::fields.
template <class R>
struct ListedFields;

template <class R>
struct FieldLayout {
  using View = typename ListedFields<R>::View;

  // The fewest bytes a record packs into: every text empty, every optional field absent.
  static constexpr size_t least() {
    return std::apply([](const auto&... f) { return (size_t{0} + ... + Part<member_t<decltype(f)>>::kLeast); },
                      json::Record<R>::fields);
  }

  static void pack(const R& r, std::string& out) {
    std::apply([&](const auto&... f) { (Part<member_t<decltype(f)>>::put(out, r.*(f.member)), ...); },
               json::Record<R>::fields);
  }
  static size_t size(const R& r) {
    return std::apply([&](const auto&... f) { return (size_t{0} + ... + Part<member_t<decltype(f)>>::size(r.*(f.member))); },
                      json::Record<R>::fields);
  }
  static View view(std::string_view in) {
    View v;
    each([&](const auto& f, auto view_member) {
      using M = member_t<decltype(f)>;
      v.*view_member = Part<M>::take(in);
    });
    return v;
  }
  static R record(std::string_view in) {
    R r{};
    each([&](const auto& f, auto) {
      using M = member_t<decltype(f)>;
      r.*(f.member) = Part<M>::make(Part<M>::take(in));
    });
    return r;
  }

 private:
  template <class F>
  using member_t = std::remove_cvref_t<decltype(std::declval<R&>().*(std::declval<F>().member))>;

  // fn(record field, view member) for each field in order.
  template <class Fn>
  static void each(Fn&& fn) {
    constexpr size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(json::Record<R>::fields)>>;
    static_assert(n == std::tuple_size_v<std::remove_cvref_t<decltype(ListedFields<R>::fields)>>,
                  "a listed record names every field of its record");
    [&]<size_t... I>(std::index_sequence<I...>) {
      (check<I>(), ...);
      (fn(std::get<I>(json::Record<R>::fields), std::get<I>(ListedFields<R>::fields)), ...);
    }(std::make_index_sequence<n>());
  }
  template <size_t I>
  static constexpr void check() {
    using M = member_t<decltype(std::get<I>(json::Record<R>::fields))>;
    using V = std::remove_cvref_t<decltype(std::declval<View&>().*(std::get<I>(ListedFields<R>::fields)))>;
    static_assert(std::is_same_v<typename Part<M>::View, V>, "a listed field views its record's field");
  }
};

// ---- strategies

struct ListedOverview {
  std::string_view name;
  std::string_view type;
  uint32_t active_executions = 0;
  uint32_t total_executions = 0;
  uint64_t trading_symbols = 0;
  std::optional<std::string_view> status;
  std::optional<double> capital;
};

template <>
struct ListedFields<StrategyOverview> {
  using View = ListedOverview;
  static constexpr auto fields =
      std::tuple(&View::name, &View::type, &View::active_executions, &View::total_executions, &View::trading_symbols,
                 &View::status, &View::capital);
};
template <>
struct ListLayout<StrategyOverview> : FieldLayout<StrategyOverview> {};

// What the dashboard shows of its list beyond the rows in view, worked out in one walk when the
// list arrives, so a frame reads only the rows it shows.
struct ActiveSummary {
  std::vector<uint32_t> running;  // positions of the records whose active_executions is not 0
  double deployed = 0.0;          // the capital of every record that has one, summed in list order
};
ActiveSummary summarise_active(const RecordList<StrategyOverview>& list);

struct ListedExecution {
  std::string_view id;
  std::string_view strategy_name;
  std::optional<std::string_view> start_time;
  std::optional<std::string_view> end_time;
  double capital = 0.0;
  std::optional<std::string_view> type;
  std::string_view config;
  std::optional<std::string_view> summary;
  PackedStrings trading_symbols;
};

template <>
struct ListedFields<StrategyExecution> {
  using View = ListedExecution;
  static constexpr auto fields =
      std::tuple(&View::id, &View::strategy_name, &View::start_time, &View::end_time, &View::capital, &View::type,
                 &View::config, &View::summary, &View::trading_symbols);
};
template <>
struct ListLayout<StrategyExecution> : FieldLayout<StrategyExecution> {};

// ---- symbols and bars

struct ListedSymbol {
  std::string_view trading_symbol;
  std::string_view symbol;
  std::string_view exchange;
  std::string_view instrument;
  int64_t lot_size = 0;
  double tick_size = 0.0;
  std::optional<std::string_view> option_type;
  std::optional<double> strike_price;
  std::optional<std::string_view> description;
  std::optional<std::string_view> expiry_date;
  std::optional<double> lp;
};

template <>
struct ListedFields<SymbolMeta> {
  using View = ListedSymbol;
  static constexpr auto fields =
      std::tuple(&View::trading_symbol, &View::symbol, &View::exchange, &View::instrument, &View::lot_size,
                 &View::tick_size, &View::option_type, &View::strike_price, &View::description, &View::expiry_date,
                 &View::lp);
};
template <>
struct ListLayout<SymbolMeta> : FieldLayout<SymbolMeta> {};

struct ListedDay {
  std::string_view date;
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
  int64_t volume = 0;
  double vwap = 0.0;
};

template <>
struct ListedFields<DaySummary> {
  using View = ListedDay;
  static constexpr auto fields =
      std::tuple(&View::date, &View::open, &View::high, &View::low, &View::close, &View::volume, &View::vwap);
};
template <>
struct ListLayout<DaySummary> : FieldLayout<DaySummary> {};

struct ListedSample {
  int64_t timestamp = 0;
  std::string_view trading_symbol;
  double open = 0.0;
  double high = 0.0;
  double low = 0.0;
  double close = 0.0;
  std::optional<double> vwap;
  uint64_t volume = 0;
};

template <>
struct ListedFields<Sample> {
  using View = ListedSample;
  static constexpr auto fields = std::tuple(&View::timestamp, &View::trading_symbol, &View::open, &View::high,
                                            &View::low, &View::close, &View::vwap, &View::volume);
};
template <>
struct ListLayout<Sample> : FieldLayout<Sample> {};

// The minute bars in time order, as the chart draws them: stable (bars of one minute keep their
// order), and the list as it came when it is in order already (no copy).
RecordList<Sample> in_time_order(RecordList<Sample> minutes);

// ---- news

struct ListedWebpage {
  std::string_view url;
  std::string_view title;
  std::optional<std::string_view> published_at;
  std::optional<std::string_view> verification_status;
  std::optional<std::string_view> type;
  std::optional<std::string_view> details;
};

template <>
struct ListedFields<Webpage> {
  using View = ListedWebpage;
  static constexpr auto fields = std::tuple(&View::url, &View::title, &View::published_at,
                                            &View::verification_status, &View::type, &View::details);
};
template <>
struct ListLayout<Webpage> : FieldLayout<Webpage> {};

// ---- training

struct ListedDataset {
  std::string_view id;
  std::string_view name;
  std::string_view spec;
  std::string_view status;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};

template <>
struct ListedFields<DatasetRecord> {
  using View = ListedDataset;
  static constexpr auto fields =
      std::tuple(&View::id, &View::name, &View::spec, &View::status, &View::created_at, &View::updated_at);
};
template <>
struct ListLayout<DatasetRecord> : FieldLayout<DatasetRecord> {};

struct ListedJob {
  std::string_view id;
  std::string_view dataset_id;
  std::string_view model_name;
  ShownText purpose;
  ShownText status;
  std::string_view hyperparameters;
  std::optional<std::string_view> metrics;
  std::optional<std::string_view> error;
  int64_t created_at = 0;
  int64_t updated_at = 0;
};

template <>
struct ListedFields<TrainingJobRecord> {
  using View = ListedJob;
  static constexpr auto fields =
      std::tuple(&View::id, &View::dataset_id, &View::model_name, &View::purpose, &View::status,
                 &View::hyperparameters, &View::metrics, &View::error, &View::created_at, &View::updated_at);
};
template <>
struct ListLayout<TrainingJobRecord> : FieldLayout<TrainingJobRecord> {};

struct ListedModel {
  std::string_view id;
  std::string_view model_name;
  std::string_view purpose;
  std::string_view version;
  ShownText status;
  std::string_view artifact_path;
  std::string_view dataset_id;
  std::string_view training_job_id;
  std::string_view metrics;
  int64_t created_at = 0;
  std::optional<int64_t> activated_at;
};

template <>
struct ListedFields<ModelVersionRecord> {
  using View = ListedModel;
  static constexpr auto fields =
      std::tuple(&View::id, &View::model_name, &View::purpose, &View::version, &View::status, &View::artifact_path,
                 &View::dataset_id, &View::training_job_id, &View::metrics, &View::created_at, &View::activated_at);
};
template <>
struct ListLayout<ModelVersionRecord> : FieldLayout<ModelVersionRecord> {};

// ---- events

// An event's four cells as a list holds them (api::Event).
class ListedEvent {
 public:
  ListedEvent() = default;
  ListedEvent(std::string_view date, std::string_view symbol, std::string_view kind, std::string_view detail)
      : date_(date), symbol_(symbol), kind_(kind), detail_(detail) {}
  std::string_view date() const { return date_; }
  std::string_view symbol() const { return symbol_; }
  std::string_view kind() const { return kind_; }
  std::string_view detail() const { return detail_; }

 private:
  std::string_view date_, symbol_, kind_, detail_;
};

// An event packed: a byte whose bits 0, 1 and 2 say which of date, symbol and kind are not
// empty, their texts, then the detail up to the record's end (an event of one number takes 2
// bytes).
template <>
struct ListLayout<Event> {
  using View = ListedEvent;
  static constexpr size_t least() { return 1; }
  static void pack(const Event& e, std::string& out) {
    const std::string_view columns[3] = {e.date(), e.symbol(), e.kind()};
    char present = 0;
    for (int i = 0; i < 3; ++i) present = static_cast<char>(present | (columns[i].empty() ? 0 : 1 << i));
    out.push_back(present);
    for (const std::string_view c : columns) {
      if (!c.empty()) packed::put_text(out, c);
    }
    out.append(e.detail());
  }
  static size_t size(const Event& e) {
    size_t n = 1 + e.detail().size();
    for (const std::string_view c : {e.date(), e.symbol(), e.kind()}) n += c.empty() ? 0 : packed::size_of_text(c);
    return n;
  }
  static View view(std::string_view in) {
    const auto present = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    std::string_view columns[3];
    for (int i = 0; i < 3; ++i) {
      if ((present >> i) & 1) columns[i] = packed::take_text(in);
    }
    return ListedEvent(columns[0], columns[1], columns[2], in);
  }
  static Event record(std::string_view in) {
    const ListedEvent v = view(in);
    return Event::of_cells(v.date(), v.symbol(), v.kind(), v.detail());
  }
};

}  // namespace quarndesk::api

// A list of events is read as one value whose text the events share while their cells are made
// (one copy of the list's text, no text an event), then packed: what Decode<std::vector<Event>>
// accepts, with the same errors.
template <>
struct json::Decode<quarndesk::api::RecordList<quarndesk::api::Event>> {
  static std::string expecting() { return "a sequence"; }
  static bool read(Reader& r, quarndesk::api::RecordList<quarndesk::api::Event>& out) {
    if (r.peek() != '[') return r.enter_array(expecting());  // fails as any list read does
    const size_t at = r.offset();
    RawValue whole;
    if (!Decode<RawValue>::read(r, whole)) return false;
    Reader counting(whole.text());
    const size_t count = counting.enter_array("a sequence") ? counting.count_elements_left() : 0;
    out = {};
    // An event packs into no more than its cells: its text, or for a value that is no string a
    // cell's head of it, with a byte and its columns' lengths.
    out.reserve(count, r.offset() - at);
    bool fits = true;
    for_each_element(whole, [&](const RawValue& element) {
      if (fits) fits = out.push_back(quarndesk::api::Event::of(element));
    });
    if (!fits) return r.fail("a list of records of more than 4 GiB");
    out.shrink_to_fit();
    return true;
  }
};
