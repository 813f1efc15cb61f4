// Any byte string must read to a value or to an error text, never crash, hang or recurse
// without bound; what reads back must write and read again to the same tree.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "json/envelopes.h"
#include "json/write.h"

namespace {

struct Probe {
  std::string name;
  uint32_t count = 0;
  std::optional<double> price;
  json::Value extra;
  std::vector<std::string> tags;
  std::vector<Probe> children;
};

}  // namespace

template <>
struct json::Record<Probe> {
  static constexpr std::string_view name = "Probe";
  static constexpr auto fields = std::tuple(
      json::required("name", &Probe::name), json::required("count", &Probe::count),
      json::optional("price", &Probe::price), json::defaulted("extra", &Probe::extra),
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

  (void)json::from_text<Probe>(text);
  (void)json::from_text<json::DataPage<Probe>>(text);
  (void)json::from_text<std::vector<json::PathValueOption>>(text);
  return 0;
}
