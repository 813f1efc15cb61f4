#include "state/config_form.h"

#include <cmath>
#include <string>
#include <utility>

#include "base/numtext.h"
#include "base/text.h"
#include "json/decode.h"
#include "json/write.h"

namespace quarndesk::state {
namespace {

std::string effective_type(const api::SchemaNode& property) {
  return property.type ? property.type->effective_type() : std::string("string");
}

// The text a field shows for a property's current value.
std::string field_text(const json::Value* value) {
  if (value == nullptr || value->is_null()) return "";
  if (const std::string* s = value->as_string()) return *s;
  return json::to_compact(*value);
}

// One field text read back by the property's type; the error is the bare cause.
base::Result<json::Value> field_value(const std::string& type, const std::string& text) {
  if (type == "null") return json::Value();
  if (type == "number") {
    return base::parse_f64(base::trim_white_space(text)).and_then([](double f) -> base::Result<json::Value> {
      if (!std::isfinite(f)) return base::Err("not a finite number");
      return json::Value(f);
    });
  }
  if (type == "integer") {
    // The tree's integer forms: unsigned when not negative.
    return base::parse_int<int64_t>(base::trim_white_space(text)).transform([](int64_t i) { return json::Value(i); });
  }
  if (type == "boolean") {
    const std::string_view t = base::trim_white_space(text);
    if (t == "true") return json::Value(true);
    if (t == "false") return json::Value(false);
    return base::Err("expected true/false, got '" + std::string(t) + "'");
  }
  return json::Value(text);
}

}  // namespace

ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config,
                                   const api::SchemaNode* schema) {
  return config_form_from_config(config, schema, ui::edit::SharedText());
}

ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config,
                                   const api::SchemaNode* schema, const ui::edit::SharedText& printed) {
  // Read where it lies: a configuration of megabytes is not copied to be printed.
  static const json::Value kNone = json::Value::object();
  const json::Value& value = config.custom_config ? *config.custom_config : kNone;
  ConfigForm form;
  form.raw_mode = true;
  if (schema != nullptr && schema->properties && value.is_object()) {
    const auto& properties = *schema->properties;
    bool all_fields = true;
    for (const auto& [name, property] : properties) {
      const std::string type = effective_type(property);
      // Nested values have no one-line field; such a configuration is edited as raw JSON.
      if (type == "object" || type == "array") {
        all_fields = false;
        break;
      }
      form.fields.emplace(name, field_text(value.find(name)));
    }
    if (all_fields) form.raw_mode = false;
  }
  form.status = config.status;
  form.capital = base::format_plain(config.capital);
  form.printed = printed.empty() ? ui::edit::SharedText(json::to_pretty(value)) : printed;
  form.raw = form.printed;
  return form;
}

base::Result<json::Value> custom_config_from_form(const ConfigForm& form,
                                                  const api::SchemaNode* schema,
                                                  const json::Value* loaded) {
  if (form.raw_mode || schema == nullptr || !schema->properties) {
    auto parsed = json::parse(form.raw);
    if (!parsed) return base::Err("invalid JSON: " + parsed.error());
    return parsed;
  }
  // Field mode starts from the loaded object: the form only knows the schema's properties, and
  // saving must not drop the keys it does not list.
  const bool from_loaded = loaded != nullptr && loaded->is_object();
  json::Value out = from_loaded ? *loaded : json::Value::object();
  for (const auto& [name, property] : *schema->properties) {
    const auto text = form.fields.find(name);
    // A property the user was never shown a field for keeps the value it was loaded with.
    if (text == form.fields.end() && from_loaded && loaded->find(name) != nullptr) continue;
    static const std::string kEmpty;
    auto value = field_value(effective_type(property),
                             text == form.fields.end() ? kEmpty : text->second);
    if (!value) return base::Err("field '" + name + "': " + value.error());
    out[name] = std::move(*value);
  }
  return out;
}

}  // namespace quarndesk::state
