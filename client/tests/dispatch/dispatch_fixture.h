#pragma once
// The dispatcher tests' shared steps: a signed-in state against the fake server (from
// tests/support), a shorthand for dispatching, and an opened strategy without its requests.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "json/decode.h"
#include "state/action.h"
#include "state/state.h"
#include "support/app_fixture.h"

namespace quarndesk::testing {

class DispatchTest : public SignedInTest {
 protected:
  bool act(state::Action a) { return state::dispatch_action(state, std::move(a)); }

  // The strategy opened as the result handler leaves it once its replies are in, without any
  // request: the schema (none, or the given JSON) and the loaded configuration.
  state::StrategyDetail& open_detail(const std::string& name, std::optional<std::string> schema_json = std::nullopt,
                                     std::optional<std::string> custom_config_json = std::nullopt) {
    state.strategies.selected = name;
    state::StrategyDetail& d = state.strategies.detail.emplace();
    d.name = name;
    std::optional<api::SchemaNode> schema;
    if (schema_json) {
      auto node = json::from_text<api::SchemaNode>(*schema_json);
      EXPECT_TRUE(node) << node.error();
      if (node) schema = std::move(*node);
    }
    api::StrategyRuntimeConfig config;
    config.status = "active";
    config.capital = 50000.0;
    if (custom_config_json) {
      auto v = json::RawValue::from_text(*custom_config_json);
      EXPECT_TRUE(v) << v.error();
      if (v) config.custom_config = std::move(*v);
    }
    d.form = state::config_form_from_config(config, schema ? &*schema : nullptr);
    d.config = state::Loadable<api::StrategyRuntimeConfig>::loaded(std::move(config));
    d.schema = state::Loadable<std::optional<api::SchemaNode>>::loaded(std::move(schema));
    return d;
  }

  // Signed out: no connection, so nothing may be requested.
  void sign_out() {
    state.connection.reset();
    state.login = state::LoginForm{};
  }
};

}  // namespace quarndesk::testing
