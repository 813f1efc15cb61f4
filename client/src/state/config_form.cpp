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
using Type = api::SchemaFields::Type;

// One field text read back by the property's type; the error is the bare cause.
base::Result<json::Value> field_value(Type type, std::string_view text) {
  switch (type) {
    case Type::Null: return json::Value();
    case Type::Number:
      return base::parse_f64(base::trim_white_space(text)).and_then([](double f) -> base::Result<json::Value> {
        if (!std::isfinite(f)) return base::Err("not a finite number");
        return json::Value(f);
      });
    case Type::Integer:
      // The tree's integer forms: unsigned when not negative.
      return base::parse_int<int64_t>(base::trim_white_space(text)).transform([](int64_t i) { return json::Value(i); });
    case Type::Boolean: {
      const std::string_view t = base::trim_white_space(text);
      if (t == "true") return json::Value(true);
      if (t == "false") return json::Value(false);
      return base::Err("expected true/false, got '" + std::string(t) + "'");
    }
    case Type::Text: break;
  }
  return json::Value(std::string(text));
}

// Appends `"key":` to an object's text being written, after a comma unless it is the first.
void member_key(std::string& out, std::string_view key) {
  if (out.size() > 1) out.push_back(',');
  json::write_string(out, key);
  out.push_back(':');
}

// The field text made of the configuration's member `name` (empty: no such member).
api::MemberTexts::Field made_field(const api::MadeConfig& made, std::string_view name) {
  const std::optional<std::size_t> rank = made.members.rank(name);
  if (!rank || *rank >= made.fields.size()) return {};
  return made.fields.at(*rank);
}

// Whether property i saves its value as it was loaded: its member is read-only, or its text is
// still the one it was built with (nothing typed, or typed back). A property past the form's
// fields has none to type into: its text is the one made too.
bool as_loaded(const ConfigForm& form, std::size_t i) {
  const std::string_view name = form.schema->name(i);
  const api::MemberTexts::Field made = made_field(*form.made, name);
  if (made.read_only) return true;
  const auto edit = form.edits.find(name);
  return edit == form.edits.end() || edit->second.view() == made.text;
}

}  // namespace

bool operator==(const ConfigForm& a, const ConfigForm& b) {
  auto same = [](const auto& x, const auto& y) { return x == y || (x && y && *x == *y); };
  return a.status == b.status && a.capital == b.capital && a.raw == b.raw && a.error == b.error &&
         a.raw_mode == b.raw_mode && same(a.made, b.made) && same(a.schema, b.schema) && a.edits == b.edits &&
         a.built == b.built;
}

// ---- the fields

std::size_t field_count(const ConfigForm& form) { return form.schema && form.made ? form.schema->fields() : 0; }

Field field_at(const ConfigForm& form, std::size_t i) {
  Field out;
  out.name = form.schema->name(i);
  if (const auto edit = form.edits.find(out.name); edit != form.edits.end()) {
    out.text = edit->second.view();
    out.shared = &edit->second;
  }
  const api::MemberTexts::Field made = made_field(*form.made, out.name);
  if (made.read_only) {
    // Nothing typed reaches a read-only field: it shows its head, and why.
    out.text = made.text;
    out.shared = made.own != nullptr ? &made.own->text : nullptr;
    out.refused = made.own != nullptr && made.own->refused ? std::string_view(*made.own->refused)
                                                            : form.made->fields.past_budget_reason();
    return out;
  }
  if (out.shared == nullptr) {
    out.text = made.text;
    out.shared = made.own != nullptr ? &made.own->text : nullptr;
  }
  return out;
}

std::optional<std::string_view> field_text(const ConfigForm& form, std::string_view name) {
  const std::optional<std::size_t> i = field_count(form) != 0 ? form.schema->find(name) : std::nullopt;
  if (i && *i < field_count(form)) return field_at(form, *i).text;
  if (const auto edit = form.edits.find(name); edit != form.edits.end()) return edit->second.view();
  return std::nullopt;
}

std::map<std::string, std::string> field_texts(const ConfigForm& form) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < field_count(form); ++i) {
    const Field f = field_at(form, i);
    out.emplace(std::string(f.name), std::string(f.text));
  }
  for (const auto& [name, text] : form.edits) out.emplace(name.str(), text.str());  // names without a field
  return out;
}

void set_field(ConfigForm& form, std::string name, std::string text) {
  SharedText value(std::move(text));
  if (auto it = form.edits.find(name); it != form.edits.end()) {
    it->second = std::move(value);
  } else {
    form.edits.emplace(SharedText(std::move(name)), std::move(value));
  }
}

// ---- building

namespace {

ConfigForm build(SharedText status, std::string capital, std::shared_ptr<const api::MadeConfig> made,
                 std::shared_ptr<const api::SchemaFields> schema) {
  ConfigForm form;
  form.raw_mode = true;
  if (schema && schema->has_properties() && made->loaded.is_object()) {
    // An empty properties map is a form without fields, which stands in for the raw text.
    if (schema->all()) form.raw_mode = false;
    form.schema = std::move(schema);
  }
  form.status = std::move(status);
  form.capital = std::move(capital);
  form.raw = made->printed.text;
  form.made = std::move(made);
  form.built = ConfigForm::Built{form.status, form.capital, form.raw_mode};
  return form;
}

}  // namespace

ConfigForm config_form(SharedText status, double capital, std::shared_ptr<const api::MadeConfig> made,
                       std::shared_ptr<const api::SchemaFields> schema) {
  return build(std::move(status), base::format_plain(capital), std::move(made), std::move(schema));
}

ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema) {
  return config_form(SharedText(config.status), config.capital,
                     std::make_shared<const api::MadeConfig>(api::made_config(config, nullptr)),
                     schema ? std::make_shared<const api::SchemaFields>(api::SchemaFields::of(*schema)) : nullptr);
}

bool untouched(const ConfigForm& form) {
  const ConfigForm::Built& b = form.built;
  return !form.error && form.edits.empty() && form.made && form.raw.same(form.made->printed.text) &&
         form.status.same(b.status) && form.capital == b.capital && form.raw_mode == b.raw_mode;
}

ConfigForm with_schema(const ConfigForm& form, std::shared_ptr<const api::SchemaFields> schema) {
  return build(form.built.status, form.built.capital, form.made, std::move(schema));
}

// ---- saving

base::Result<SavedConfig> custom_config_from_form(const ConfigForm& form) {
  const api::MadeConfig* made = form.made.get();
  if (form.raw_mode || !form.schema || made == nullptr) {
    if (made != nullptr && form.raw.same(made->printed.text)) {
      // The text as it was printed: the value it was printed from goes back, and a text too
      // large to edit (never shown whole) as it was loaded.
      return SavedConfig{made->loaded, made->printed.refused ? api::CustomConfigText::AsLoaded : api::CustomConfigText::Value};
    }
    auto parsed = json::RawValue::from_text(form.raw);
    if (!parsed) return base::Err("invalid JSON: " + parsed.error());
    return SavedConfig{std::move(*parsed)};
  }
  // Field mode starts from the loaded object: the form only knows the schema's properties, and
  // saving must not drop the keys it does not list. The object is written as text, its kept
  // members as they were loaded, and read back once (its tree takes the last of a repeated key,
  // so a field written after the loaded members overrides them).
  const api::SchemaFields& fields = *form.schema;
  std::vector<bool> kept(fields.size(), false);  // by position among the properties
  bool all_kept = made->loaded.is_object();
  json::for_each_member(made->loaded, [&](std::string_view key, const json::RawValue&) {
    if (const std::optional<std::size_t> at = fields.find(key)) {
      if (as_loaded(form, *at)) kept[*at] = true;
      else all_kept = false;
    }
  });
  // Every property a member as it was loaded: the text below would be the loaded object's own
  // members again, so the loaded value goes back as it is, without a copy.
  if (all_kept && std::find(kept.begin(), kept.end(), false) == kept.end()) return SavedConfig{made->loaded};
  // Room for the loaded members and the fields written after them (a field's text, its name and
  // a few bytes of punctuation; a number written in a longer form or a text with escapes may
  // grow it once).
  std::size_t room = made->loaded.text().size() + 2;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!kept[i]) room += fields.name(i).size() + field_at(form, i).text.size() + 32;
  }
  std::string out = "{";
  out.reserve(room);
  json::for_each_member(made->loaded, [&](std::string_view key, const json::RawValue& value) {
    if (const std::optional<std::size_t> at = fields.find(key); at && !kept[*at]) return;
    member_key(out, key);
    out += value.text();
  });
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (kept[i]) continue;
    const std::string_view text = field_at(form, i).text;
    auto value = field_value(fields.type(i), text);
    if (!value) return base::Err("field '" + std::string(fields.name(i)) + "': " + value.error());
    member_key(out, fields.name(i));
    json::write_compact(out, *value);
  }
  out.push_back('}');
  auto built = json::RawValue::from_owned_text(std::move(out));
  if (!built) return base::Err("invalid JSON: " + built.error());  // the loaded text was checked: not reached
  return SavedConfig{std::move(*built)};
}

base::Result<std::string> config_save_body(const ConfigForm& form) {
  base::Result<SavedConfig> custom = custom_config_from_form(form);
  if (!custom) return base::Err(custom.error());
  // The capital as the form's number fields read numbers. A non-finite value is refused: the
  // body would carry it as null, storing no capital while the save reports success.
  const base::Result<double> capital = base::parse_f64(base::trim_white_space(form.capital));
  if (!capital || !std::isfinite(*capital)) return base::Err(api::kCapitalNotNumber);
  return api::config_body(api::StrategyRuntimeConfig{form.status.str(), *capital, std::move(custom->value)},
                          custom->text);
}

}  // namespace quarndesk::state
