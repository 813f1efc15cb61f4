// Any byte string must read to a value or to an error text, never crash, hang or recurse
// without bound; what reads back must write and read again to the same tree. Read as a
// json::RawValue it must give what the tree gives: the same error, or the same printed text,
// sizes, heads, members and elements.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "tree_print.h"
#include "json/envelopes.h"
#include "json/raw.h"
#include "json/write.h"

namespace {

struct Probe {
  std::string name;
  uint32_t count = 0;
  std::optional<double> price;
  json::Value extra;
  json::RawValue detail;
  std::vector<std::string> tags;
  std::vector<Probe> children;
};

// The raw value read from the same text as `tree` prints as the tree does. The work is a fixed
// number of walks over the text: a few styles, depths and heads, and a few members looked up.
void check_raw(const json::RawValue& raw, const json::Value& tree, size_t seed) {
  if (raw.kind() != tree.kind()) base::fatal("json_fuzz: raw kind differs");
  for (const json::Style style : {json::Style::Compact, json::Style::Pretty}) {
    for (const size_t levels : {size_t{0}, size_t{1}, size_t{3}, json::kAllLevels}) {
      const std::string whole = json_oracle::tree_text(tree, style, levels);
      if (json::written_size(raw, style, levels) != whole.size()) base::fatal("json_fuzz: raw size differs");
      std::string all;
      json::write(all, raw, style, levels);
      if (all != whole) base::fatal("json_fuzz: raw text differs");
      for (const size_t max : {seed % (whole.size() + 1), whole.size() / 2, size_t{1}}) {
        std::string head;
        json::write_head(head, raw, style, max, levels);
        if (head != std::string_view(whole).substr(0, max)) base::fatal("json_fuzz: raw head differs");
        std::string sized;
        if (json::write_head_and_size(sized, raw, style, max, levels) != whole.size() || sized != head) {
          base::fatal("json_fuzz: raw head and size differ");
        }
      }
    }
    std::string by_raw, by_tree;
    json::Writer a(by_raw, style), b(by_tree, style);
    a.begin_array();
    a.raw(raw);
    a.end_array();
    b.begin_array();
    b.value(tree);
    b.end_array();
    if (by_raw != by_tree) base::fatal("json_fuzz: Writer::raw differs");
  }
  if (const json::Object* o = tree.as_object()) {
    std::vector<json::Member> members;
    json::for_each_member(raw, [&](std::string_view key, const json::RawValue& v) {
      members.push_back(json::Member{std::string(key), v.to_value()});
    });
    if (!(json::Value(json::Object::from_members(std::move(members))) == tree)) base::fatal("json_fuzz: raw members differ");
    size_t looked = 0;
    for (const auto& [key, v] : *o) {
      if (++looked > 4) break;
      const auto found = raw.find(key);
      if (!found || !(found->to_value() == v)) base::fatal("json_fuzz: raw find differs");
    }
  }
  if (tree.is_array()) {
    json::Array elements;
    json::for_each_element(raw, [&](const json::RawValue& e) { elements.push_back(e.to_value()); });
    if (!(json::Value(std::move(elements)) == tree)) base::fatal("json_fuzz: raw elements differ");
  }
}

}  // namespace

template <>
struct json::Record<Probe> {
  static constexpr std::string_view name = "Probe";
  static constexpr auto fields = std::tuple(
      json::required("name", &Probe::name), json::required("count", &Probe::count),
      json::optional("price", &Probe::price), json::defaulted("extra", &Probe::extra),
      json::defaulted("detail", &Probe::detail),
      json::defaulted("tags", &Probe::tags), json::defaulted("children", &Probe::children));
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto tree = json::parse(text);
  if (tree) {
    // Writing and reading back must give the same tree (NaN cannot occur: JSON has none).
    const std::string compact = json::to_compact(*tree);
    auto again = json::parse(compact);
    if (!again || !(*again == *tree)) base::fatal("json_fuzz: compact text does not read back");
    auto pretty = json::parse(json::to_pretty(*tree));
    if (!pretty || !(*pretty == *tree)) base::fatal("json_fuzz: pretty text does not read back");
  } else if (tree.error().empty()) {
    base::fatal("json_fuzz: empty error text");
  }

  const auto raw = json::RawValue::from_text(text);
  if (raw.ok() != tree.ok() || (!raw.ok() && raw.error() != tree.error())) base::fatal("json_fuzz: raw read differs");
  if (raw.ok()) check_raw(*raw, *tree, size);
  // Inside a list the depth budget is partly spent already.
  const std::string in_list = "[0," + std::string(text) + "]";
  const auto raws = json::from_text<std::vector<json::RawValue>>(in_list);
  const auto values = json::from_text<std::vector<json::Value>>(in_list);
  if (raws.ok() != values.ok() || (!raws.ok() && raws.error() != values.error())) {
    base::fatal("json_fuzz: raw read in a list differs");
  }

  (void)json::from_text<Probe>(text);
  (void)json::from_text<json::DataPage<Probe>>(text);
  (void)json::from_text<std::vector<json::PathValueOption>>(text);
  return 0;
}
