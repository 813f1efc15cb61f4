#pragma once
// The configuration edit form of the opened strategy, and the small display formats the pages
// use. Nothing here keeps state: values in, new values out, on the UI thread (a save's body is
// made on the save's worker, from a copy of the form).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/bodies.h"
#include "api/config_text.h"
#include "api/records_schema.h"
#include "api/records_shown.h"
#include "api/records_strategy.h"
#include "base/result.h"
#include "json/raw.h"
#include "json/value.h"
#include "ui/edit/shared_text.h"

namespace quarndesk::state {

using api::EditorText;

// Field texts the user typed, by property name, in byte order; names and texts are shared
// texts. Looked up by any text: edits.find("period").
struct NameOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};
using FieldEdits = std::map<ui::edit::SharedText, ui::edit::SharedText, NameOrder>;

// Two independent representations of one configuration: one text per schema property, and
// the raw JSON text. Switching raw mode converts nothing; each keeps its own edits.
//
// The form is built of what the workers made of the replies (api::MadeConfig, api::SchemaFields)
// and shares it: building one copies, prints and walks nothing long, and a frame reads only the
// fields it shows. A field's text is what the user typed into it (`edits`), else the text made
// of the configuration's member of its name (empty when there is none). The raw text and the
// status are shared texts too, edited without a copy a frame. A text too large for its input is
// shown read-only and saved as it was loaded.
struct ConfigForm {
  ui::edit::SharedText status;       // the configuration's status as loaded
  std::string capital;               // the capital, shortest round-trip text
  ui::edit::SharedText raw;          // the configuration value as printed (api/config_text.h)
  std::optional<std::string> error;  // set by a failed save
  bool raw_mode = false;
  // What it was built of: the configuration (null for a form not built from one), and the
  // schema's fields when the form has fields (a schema with properties over a configuration
  // that is an object; null otherwise).
  std::shared_ptr<const api::MadeConfig> made;
  std::shared_ptr<const api::SchemaFields> schema;
  FieldEdits edits;  // property name -> the text the user typed
  // The form as it was built: a form whose parts are all still these is untouched.
  struct Built {
    ui::edit::SharedText status;
    std::string capital;
    bool raw_mode = false;
    bool operator==(const Built&) const = default;
  } built;
  // The same texts, and built of equal configurations and schemas.
  friend bool operator==(const ConfigForm& a, const ConfigForm& b);
};

// ---- the fields

// The number of the form's fields: the first fields() properties of its schema, in byte order
// of their names (none without a schema).
std::size_t field_count(const ConfigForm& form);
// Field i (< field_count; past it, the same of a property without a field): its name, its
// text, and why it is read-only when it is.
struct Field {
  std::string_view name;
  std::string_view text;                         // what the field shows: the user's text, or the one made
  const ui::edit::SharedText* shared = nullptr;  // the text's own body, when it has one (an edit, a long text)
  std::string_view refused;                      // read-only: why (the text is then the value's head)
};
Field field_at(const ConfigForm& form, std::size_t i);
// The text of the field named `name` (a text set for a name without a field is kept too);
// nullopt when the form has neither.
std::optional<std::string_view> field_text(const ConfigForm& form, std::string_view name);
// Every field's text by name, and the texts set for names without a field, made whole: for tests
// and tools (a frame reads only the fields it shows).
std::map<std::string, std::string> field_texts(const ConfigForm& form);
// Sets the text of a field (a name the form has no field of is kept and never read); both
// texts are taken over, not copied.
void set_field(ConfigForm& form, std::string name, std::string text);

// ---- building

// The form of a loaded configuration, built around what its worker made of it and, with a
// schema, what the schema's worker made of that: `status` is the configuration's status,
// `capital` its capital. Copies nothing long: the form shares `made` and `schema`.
ConfigForm config_form(ui::edit::SharedText status, double capital, std::shared_ptr<const api::MadeConfig> made,
                       std::shared_ptr<const api::SchemaFields> schema);
// The same, making everything here: for a configuration that did not come in a message (tests,
// tools).
ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema);
// True while the user has changed nothing in a form since it was built (and no save failed).
bool untouched(const ConfigForm& form);
// The form built again of the same configuration, now with the schema's fields.
ConfigForm with_schema(const ConfigForm& form, std::shared_ptr<const api::SchemaFields> schema);

// ---- saving

// What a save sends as custom_config, compact: a value (written with its numbers as read), or
// the tokens of a configuration too large to edit as they were loaded.
struct SavedConfig {
  json::RawValue value;
  api::CustomConfigText text = api::CustomConfigText::Value;
};
// Turns the edited form back into the custom_config to save, or the error text.
//
// Raw mode (or a form without fields) reads the raw text; an untouched raw text gives the
// configuration as it was loaded, and one refused as too large to edit its tokens as loaded.
// Field mode starts from the loaded object: only the schema's properties are overwritten, so
// keys the schema does not list survive a save (written from their text as loaded, never
// through a tree), and a property whose field was not edited (no text typed, or the text typed
// is the one it was built with), has no field or is read-only keeps its value as loaded. An
// edited field is read by its type.
base::Result<SavedConfig> custom_config_from_form(const ConfigForm& form);
// The whole body of a save (api::config_body): the configuration, then the capital (read as the
// form's number fields read numbers, and finite), in that order; the error is the form's text.
// Made on the save's worker from a copy of the form: copying one copies its edits and shares
// the rest.
base::Result<std::string> config_save_body(const ConfigForm& form);

// ---- display formats

// "12.3k", "-1.5M", "999.00": capital and similar amounts.
std::string format_compact_number(double value);
// "123.46", "-0.50", "10.00": `digits` digits after the point, never in exponent form; NaN and
// the infinities spelled as format_compact_number spells them.
std::string format_fixed(double value, int digits);
// "now", "5m", "3h", "2d", "4mo": the age of `from` at `to` (milliseconds since the epoch).
std::string format_age(int64_t from, int64_t to);
// An RFC 3339 date-time ("2024-05-02T09:30:00.125+05:30") as UTC milliseconds since the epoch,
// its offset applied and any finer fraction of a second cut off; nullopt for any other text.
// "T" may be "t" or a space and "Z" may be "z"; a leap second 60 is accepted.
std::optional<int64_t> rfc3339_ms(std::string_view text);
// The text on one line (line feeds become spaces), cut to `max` characters (Unicode scalar
// values) with a final "…" when longer. Bytes that are not UTF-8 come out as U+FFFD.
std::string one_line_ellipsis(std::string_view text, size_t max);
// Appends `text` to `target` with every line feed replaced by a space.
void push_newlines_as_spaces(std::string_view text, std::string& target);
// The index moved by step and clamped to [0, length - 1]; a length of 0 counts as 1.
int32_t step_index(int32_t index, int32_t step, size_t length);
// Wall clock in milliseconds since the Unix epoch; 0 before the epoch.
uint64_t now_ms();

// A text and where its lines start (api/records_shown.h): made where a long value is printed.
using api::TextLines;
using api::text_lines;


}  // namespace quarndesk::state
