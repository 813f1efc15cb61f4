// Flattening: groups become name prefixes, edge endpoints become nodes.
#include <algorithm>

#include "render/graph/layout.h"

namespace libdiag::render::graph::layout {

namespace {

std::string after_last_dot(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

void sort_unique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace

// A name that already has a dot counts as qualified and is kept: inside group "g" the endpoint "a"
// becomes "g.a", while "h.b" still means the node of group h.
std::string qualify_name(std::string_view prefix, std::string_view name) {
  if (prefix.empty() || name.find('.') != std::string_view::npos) return std::string(name);
  return std::string(prefix) + "." + std::string(name);
}

void register_node(GraphModel& model, const std::string& name, std::optional<GraphShape> shape,
                   const std::optional<std::string>& label) {
  auto it = model.node_info.find(name);
  if (it == model.node_info.end()) {
    // Both containers gain the name together and only once, so nodes holds no duplicates and each
    // entry has its info. Without a label, "g.a" is shown as "a".
    model.nodes.push_back(name);
    model.node_info.emplace(name, NodeInfo{label ? *label : after_last_dot(name), shape.value_or(GraphShape::Box)});
    return;
  }
  // A later declaration's shape always wins, its label only when it has one; an edge endpoint
  // (no shape, no label) never changes a declared node.
  if (shape) it->second.shape = *shape;
  if (label) it->second.label = *label;
}

std::vector<std::string> collect_statements(GraphModel& model, const std::vector<GraphStatement>& statements,
                                            std::string_view prefix) {
  std::vector<std::string> members;
  for (const GraphStatement& st : statements) {
    if (const auto* n = std::get_if<GraphStatement::Node>(&st.value)) {
      // Unlike an edge endpoint, a declared name takes the prefix even when it has a dot: "a.b"
      // declared in "g" becomes "g.a.b".
      std::string name = prefix.empty() ? n->name : std::string(prefix) + "." + n->name;
      register_node(model, name, n->shape, n->label);
      members.push_back(std::move(name));
    } else if (const auto* g = std::get_if<GraphStatement::Group>(&st.value)) {
      const std::string nested = prefix.empty() ? g->name : std::string(prefix) + "." + g->name;
      std::vector<std::string> inner = collect_statements(model, g->statements, nested);
      // Pushing after the recursive call gives the nested-before-containing order. The list is
      // copied because the enclosing group takes the same members below.
      model.groups.push_back(LayoutGroup{inner, g->label});
      members.insert(members.end(), inner.begin(), inner.end());
    } else {
      const auto& e = std::get<GraphStatement::Edge>(st.value);
      LayoutEdge edge{qualify_name(prefix, e.from), qualify_name(prefix, e.to), e.label, e.kind};
      // Endpoints count as members but are not registered in this walk.
      members.push_back(edge.from);
      members.push_back(edge.to);
      model.edges.push_back(std::move(edge));
    }
  }
  // A node both declared and used in edges was added several times.
  sort_unique(members);
  return members;
}

}  // namespace libdiag::render::graph::layout
