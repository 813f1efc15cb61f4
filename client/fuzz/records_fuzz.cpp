// Any reply body, read as any of the server's record types, decodes to the record or to an
// error text that says where it stopped, never crashes or recurses without bound. The first
// byte picks the type (the reply of one endpoint each); the rest is the body. What the client
// sends back from a decoded record (a saved configuration, a JSON body) reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/bodies.h"
#include "api/records.h"
#include "base/fatal.h"
#include "json/decode.h"
#include "json/raw.h"
#include "json/write.h"

namespace {

using namespace quarndesk::api;

template <class T>
struct Type {
  using type = T;
};

// Every type a reply is decoded as.
using Replies = std::tuple<
    Type<std::vector<StrategyOverview>>, Type<json::DataTotal<StrategyOverview>>, Type<std::vector<std::string>>,
    Type<json::Value>, Type<StrategyRuntimeConfig>, Type<SchemaNode>, Type<std::vector<SymbolMeta>>,
    Type<json::DataPage<DaySummary>>, Type<json::DataPage<Sample>>, Type<LiveData>,
    Type<json::DataTotal<StrategyExecution>>, Type<ExecutionDetail>, Type<json::DataTotal<json::Value>>,
    Type<json::DataTotal<Webpage>>, Type<std::vector<DatasetRecord>>, Type<std::vector<TrainingJobRecord>>,
    Type<TrainingJobRecord>, Type<std::vector<ModelVersionRecord>>, Type<ModelCatalog>,
    Type<std::vector<BrokerAccounts>>, Type<KiteStatus>, Type<ShoonyaStatus>, Type<LoginUrl>, Type<std::string>,
    Type<std::vector<json::Value>>, Type<std::vector<json::PathValueOption>>,
    // As the client holds them: packed lists, and the variants as one text.
    Type<RecordList<SymbolMeta>>, Type<ListPage<DaySummary>>, Type<ListPage<Sample>>, Type<json::RawList>,
    Type<RecordList<DatasetRecord>>>;

void check_error(const std::string& error) {
  if (error.find(" at line ") == std::string::npos) base::fatal("records_fuzz: an error without its place");
}

// Walks a schema as the configuration form does: clones, type names, nested items.
void walk(const SchemaNode& node, int depth) {
  if (depth > 200) base::fatal("records_fuzz: a schema deeper than the reader's nesting limit");
  if (node.type) (void)node.type->effective_type();
  if (node.properties)
    for (std::size_t i = 0; i < node.properties->size(); ++i) walk(node.properties->node(i), depth + 1);
  if (node.items) walk(*node.items, depth + 1);
}

template <class T>
void reads_back(const base::Result<std::string>& body, const T& sent) {
  if (!body) return;
  auto again = json::from_text<T>(*body);
  if (!again || !(*again == sent)) base::fatal("records_fuzz: a body does not read back as what was sent");
}

template <class T>
void decode(std::string_view body) {
  auto r = json::from_text<T>(body);
  if (!r) return check_error(r.error());
  if constexpr (std::is_same_v<T, SchemaNode>) {
    walk(*r, 0);
    SchemaNode copy = r->clone();
    walk(copy, 0);
  } else if constexpr (std::is_same_v<T, StrategyRuntimeConfig>) {
    // Saved as read, as the value and as its tokens: the body is the record again (a
    // non-finite capital is refused instead), and no longer than the reply but for the record's
    // own layout and a capital spelled out: 50 bytes over the shortest reply, ["",0,null], and
    // 14 more for a capital such as 1e15 (1000000000000000.0).
    constexpr std::size_t kSavedGrowth = 64;
    for (const CustomConfigText form : {CustomConfigText::Value, CustomConfigText::AsLoaded}) {
      auto saved = config_body(*r, form);
      if (saved) {
        if (saved->size() > body.size() + kSavedGrowth) base::fatal("records_fuzz: a saved configuration outgrew its reply");
        auto again = json::from_text<StrategyRuntimeConfig>(*saved);
        if (!again || again->status != r->status || again->capital != r->capital ||
            !(again->custom_config == r->custom_config))
          base::fatal("records_fuzz: a saved configuration does not read back");
      } else if (saved.error() != kCapitalNotNumber) {
        base::fatal("records_fuzz: a configuration refused for another reason");
      }
    }
  } else if constexpr (std::is_same_v<T, json::Value>) {
    reads_back<json::Value>(json_body(*r), *r);
  } else if constexpr (std::is_same_v<T, std::vector<json::PathValueOption>>) {
    // As the options of a sweep's configuration variants.
    for (const auto& option : *r) {
      std::string out;
      json::Writer w(out, json::Style::Pretty);
      write_path_value_option(w, option);
      reads_back<json::PathValueOption>(out, option);
    }
  }
}

template <size_t I = 0>
void decode_as(size_t which, std::string_view body) {
  if constexpr (I < std::tuple_size_v<Replies>) {
    if (which == I) return decode<typename std::tuple_element_t<I, Replies>::type>(body);
    decode_as<I + 1>(which, body);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  decode_as(data[0] % std::tuple_size_v<Replies>, body);
  return 0;
}
