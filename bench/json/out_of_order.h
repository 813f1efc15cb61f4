#pragma once
// Objects whose members come out of key order, as the json benches build them: what the member
// index and the writer's ordering are timed on.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quarn_bench {

// One object of small object members (each out of order too), shuffled: 40 bytes a member.
inline std::string members_shuffled(std::size_t bytes) {
  std::vector<int> order;
  for (int i = 0; static_cast<std::size_t>(i) * 40 < bytes; ++i) order.push_back(i);
  std::shuffle(order.begin(), order.end(), std::mt19937(2));
  std::string out = "{";
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i) out += ",";
    out += "\"m" + std::to_string(order[i]) + "\":{\"z\":" + std::to_string(i) + ",\"a\":[1,2.5]}";
  }
  return out + "}";
}

// A chain of 120 objects, each nested in the one before and holding its keys out of order.
inline std::string chain_out_of_order() {
  std::string chain;
  for (int d = 0; d < 120; ++d) chain += "{\"z\":" + std::to_string(d) + ",\"n\":";
  chain += "null";
  for (int d = 0; d < 120; ++d) chain += ",\"a\":true}";
  return chain;
}

// One object of members whose keys share 30 bytes, shuffled: 44 bytes a member.
inline std::string long_shared_prefix(std::size_t bytes) {
  std::vector<int> order;
  for (int i = 0; static_cast<std::size_t>(i) * 44 < bytes; ++i) order.push_back(i);
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  std::string out = "{";
  char key[64];
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i) out += ",";
    std::snprintf(key, sizeof key, "\"strategy.parameters.window_%07d\":", order[i]);
    out += key;
    out += std::to_string(i % 1000);
  }
  return out + "}";
}

}  // namespace quarn_bench
