#include "synhl/grammar/registry.h"

#include <map>
#include <mutex>

namespace synhl::grammar {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, BuildPhase, std::less<>> phases;
};

Registry& registry() {
  static Registry* r = new Registry();  // lives until the process ends; loader threads may outlive main
  return *r;
}

}  // namespace

void set_phase(std::string_view name, BuildPhase phase) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.phases.insert_or_assign(std::string(name), phase);
}

std::vector<std::pair<std::string, BuildPhase>> build_phases() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return {r.phases.begin(), r.phases.end()};
}

}  // namespace synhl::grammar
