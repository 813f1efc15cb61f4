#include "state/config_form.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/numtext.h"
#include "base/text.h"
#include "json/decode.h"
#include "json/write.h"

namespace quarndesk::state {
namespace {

using ui::edit::SharedText;

// The field the worker made of the value at `at`, if any (`made` is ordered by offset).
const MadeField* made_field_at(const std::vector<MadeField>& made, std::size_t at) {
  const auto it = std::lower_bound(made.begin(), made.end(), at, [](const MadeField& f, std::size_t a) { return f.at < a; });
  return it != made.end() && it->at == at ? &*it : nullptr;
}

// The schema's property names, in their (byte) order, to look member keys up without a copy.
std::vector<std::string_view> names_of(const std::map<std::string, api::SchemaNode>& properties) {
  std::vector<std::string_view> out;
  out.reserve(properties.size());
  for (const auto& entry : properties) out.push_back(entry.first);
  return out;
}

// The position of `key` among sorted names, or nullopt.
std::optional<std::size_t> position_of(const std::vector<std::string_view>& names, std::string_view key) {
  const auto at = std::lower_bound(names.begin(), names.end(), key);
  if (at == names.end() || *at != key) return std::nullopt;
  return static_cast<std::size_t>(at - names.begin());
}

// One field text read back by the property's type; the error is the bare cause.
base::Result<json::Value> field_value(const std::string& type, std::string_view text) {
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
  return json::Value(std::string(text));
}

// Appends `"key":` to an object's text being written, after a comma unless it is the first.
void member_key(std::string& out, std::string_view key) {
  if (out.size() > 1) out.push_back(',');
  json::write_string(out, key);
  out.push_back(':');
}

// The field text of the member `name` (empty: no such member): the one made where the
// configuration was read for a long value, else made here from a short one.
EditorText field_text_of(const json::MemberIndex& members, std::string_view name, const std::vector<MadeField>& made) {
  const std::optional<std::size_t> at = members.find(name);
  if (!at) return EditorText{SharedText(std::string()), std::nullopt};
  if (const MadeField* f = made_field_at(made, *at)) return f->text;
  auto parsed = json::RawValue::from_text(members.value_at(*at));
  return field_editor_text(parsed ? api::field_text(*parsed) : api::ConfigText{});
}

// Whether a property saves its loaded value as it was loaded: no field for it, a field read-only,
// or a field whose text is still the one it was built with.
bool as_loaded(const ConfigForm& form, std::string_view name) {
  const auto field = form.fields.find(name);
  if (field == form.fields.end() || form.read_only.contains(name)) return true;
  const auto built = form.built.fields.find(name);
  return built != form.built.fields.end() && field->second.same(built->second);
}

}  // namespace

EditorText editor_text(api::ConfigText printed) {
  EditorText out;
  if (!printed.editable()) {
    out.refused = "custom_config is too large to edit as text: " + std::to_string(printed.whole_bytes) +
                  " bytes written compact, over the editor's " + std::to_string(printed.budget) +
                  " bytes; a save sends it as loaded";
  }
  out.text = SharedText::with_index(std::move(printed.text), std::move(printed.index.made));
  return out;
}

EditorText field_editor_text(api::ConfigText text) {
  EditorText out;
  if (!text.editable()) {
    // A container is cut by its size alone; a string because its input would take more than
    // the editor's budget.
    out.refused = !text.container
                      ? "too large to edit as text: " + std::to_string(text.whole_bytes) + " bytes, over the editor's " +
                            std::to_string(text.budget) + " bytes with its lines; a save sends it as loaded"
                      : "a JSON value of " + std::to_string(text.whole_bytes) +
                            " bytes: edit it as raw json; a save sends it as loaded";
  }
  out.text = SharedText::with_index(std::move(text.text), std::move(text.index.made));
  return out;
}

EditorText status_editor_text(api::ConfigText head) {
  EditorText out;
  out.refused = "status is too large to edit as text: " + std::to_string(head.whole_bytes) +
                " bytes, over the editor's " + std::to_string(head.budget) +
                " bytes with its lines; a save sends it as loaded";
  out.text = SharedText::with_index(std::move(head.text), std::move(head.index.made));
  return out;
}

MadeConfig made_config(std::string status, std::shared_ptr<const ui::edit::TextIndex> status_index,
                       std::optional<api::ConfigText> status_head, api::ConfigText printed,
                       std::vector<api::PreparedField> fields, json::MemberIndex members) {
  MadeConfig out;
  out.members = std::move(members);
  out.status = SharedText::with_index(std::move(status), std::move(status_index));
  if (status_head) out.status_head = status_editor_text(std::move(*status_head));
  out.printed = editor_text(std::move(printed));
  out.fields.reserve(fields.size());
  for (api::PreparedField& f : fields) out.fields.push_back(MadeField{f.at, f.size, field_editor_text(std::move(f.text))});
  return out;
}

MadeConfig made_config(const api::StrategyRuntimeConfig& config) {
  const json::RawValue& value = config.custom_config ? *config.custom_config : api::empty_config();
  return made_config(config.status, nullptr, api::head_if_over_budget(config.status, config.status.size()),
                     api::config_text(value), api::prepared_fields(value), json::MemberIndex(value));
}

const SharedText* field_text(const ConfigForm& form, std::string_view name) {
  const auto it = form.fields.find(name);
  return it == form.fields.end() ? nullptr : &it->second;
}

void set_field(ConfigForm& form, std::string name, std::string text) {
  SharedText value(std::move(text));
  if (auto it = form.fields.find(name); it != form.fields.end()) {
    it->second = std::move(value);
  } else {
    form.fields.emplace(SharedText(std::move(name)), std::move(value));
  }
}

ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema) {
  return config_form_from_config(config, schema, api::FieldNames{}, made_config(config));
}

ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema,
                                   const api::FieldNames& names, MadeConfig made) {
  const json::RawValue& value = config.custom_config ? *config.custom_config : api::empty_config();
  ConfigForm form;
  form.raw_mode = true;
  if (schema != nullptr && schema->properties && value.is_object()) {
    // Names and index made of other values than these are made here.
    const bool shared = names.made_from(*schema);
    const api::FieldNames here = shared ? api::FieldNames{} : api::field_names(*schema);
    const api::FieldNames& taken = shared ? names : here;
    if (made.members.object().text().data() != value.text().data()) made.members = json::MemberIndex(value);
    // Each property's value is looked up by its name (the last of a repeated key, as in a
    // tree), however many members the configuration has beside them; the field keys share the
    // names' bodies.
    for (const SharedText& name : taken.names) {
      EditorText text = field_text_of(made.members, name, made.fields);
      if (text.refused) form.read_only.emplace(name, std::move(*text.refused));
      form.fields.emplace(name, std::move(text.text));
    }
    if (taken.all) form.raw_mode = false;
  }
  form.status = std::move(made.status);
  form.status_head = std::move(made.status_head);
  form.capital = base::format_plain(config.capital);
  form.printed = std::move(made.printed);
  form.raw = form.printed.text;
  form.made_fields = std::move(made.fields);
  form.members = std::move(made.members);
  form.built = ConfigForm::Built{form.status, form.capital, form.fields, form.raw_mode};
  return form;
}

bool untouched(const ConfigForm& form) {
  const ConfigForm::Built& b = form.built;
  return !form.error && form.raw == form.printed.text && form.status == b.status && form.capital == b.capital &&
         form.fields == b.fields && form.raw_mode == b.raw_mode;
}

ConfigForm with_schema(const ConfigForm& form, const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema,
                       const api::FieldNames& names) {
  return config_form_from_config(config, schema, names,
                                 MadeConfig{form.status, form.status_head, form.printed, form.made_fields, form.members});
}

base::Result<json::RawValue> custom_config_from_form(const ConfigForm& form,
                                                     const api::SchemaNode* schema,
                                                     const json::RawValue* loaded) {
  if (form.raw_mode || schema == nullptr || !schema->properties) {
    // A text refused as too large was never editable: what was loaded goes back.
    if (form.printed.refused && form.raw.same(form.printed.text)) return loaded ? *loaded : api::empty_config();
    auto parsed = json::RawValue::from_text(form.raw);
    if (!parsed) return base::Err("invalid JSON: " + parsed.error());
    return parsed;
  }
  // Field mode starts from the loaded object: the form only knows the schema's properties, and
  // saving must not drop the keys it does not list. The object is written as text, its kept
  // members as they were loaded, and read back once (its tree takes the last of a repeated key,
  // so a field written after the loaded members overrides them).
  const auto& properties = *schema->properties;
  const std::vector<std::string_view> names = names_of(properties);
  const bool from_loaded = loaded != nullptr && loaded->is_object();
  std::string out = "{";
  std::vector<bool> kept_loaded(properties.size(), false);  // by position in properties
  if (from_loaded) {
    json::for_each_member(*loaded, [&](std::string_view key, const json::RawValue& value) {
      if (const auto at = position_of(names, key)) {
        // A property the user was never shown a field for, or did not change, or could not
        // (shown read-only), keeps the value it was loaded with, as it was loaded.
        if (!as_loaded(form, key)) return;
        kept_loaded[*at] = true;
      }
      member_key(out, key);
      out += value.text();
    });
  }
  std::size_t position = 0;
  for (const auto& [name, property] : properties) {
    if (kept_loaded[position++]) continue;
    const SharedText* text = field_text(form, name);
    auto value = field_value(api::effective_type(property), text ? text->view() : std::string_view());
    if (!value) return base::Err("field '" + name + "': " + value.error());
    member_key(out, name);
    json::write_compact(out, *value);
  }
  out.push_back('}');
  auto built = json::RawValue::from_text(out);
  if (!built) return base::Err("invalid JSON: " + built.error());  // the loaded text was checked: not reached
  return built;
}

}  // namespace quarndesk::state
