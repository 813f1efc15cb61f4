#pragma once
// The configuration edit form of the opened strategy, and the small display formats the pages
// use. Nothing here keeps state: values in, new values out, on the UI thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/config_text.h"
#include "api/records_schema.h"
#include "api/records_shown.h"
#include "api/records_strategy.h"
#include "base/result.h"
#include "json/raw.h"
#include "json/value.h"
#include "ui/edit/shared_text.h"

namespace quarndesk::state {

// A text as an input of the editor holds it, made once (api/config_text.h) and shared by every
// form built from it.
struct EditorText {
  ui::edit::SharedText text;
  // Set when the text is too large to edit in its input: `text` is then its head with the cut
  // mark, shown read-only beside this message, and a save sends the value as it was loaded.
  std::optional<std::string> refused;
  bool operator==(const EditorText&) const = default;
};
// The raw editor's text of custom_config.
EditorText editor_text(api::ConfigText printed);
// A field's text (api::field_text) and the status's head (api::head_if_over_budget).
EditorText field_editor_text(api::ConfigText text);
EditorText status_editor_text(api::ConfigText head);

// Field texts by property name, in byte order. Names and texts are shared texts: a field shows
// its value and a change handler names its property without a copy a frame, whatever their
// length. Looked up by any text: fields.find("period"), fields.contains(name).
struct NameOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};
using FieldTexts = std::map<ui::edit::SharedText, ui::edit::SharedText, NameOrder>;

// A long member's field text made by the worker: its value's offset and size in the
// configuration's text, and the text.
struct MadeField {
  std::size_t at = 0;
  std::size_t size = 0;
  EditorText text;
  bool operator==(const MadeField&) const = default;
};

// What is made of a configuration once, where its reply is read (api::ApiMsg::StrategyConfig),
// and kept by its forms: building a form (with the schema that arrives later, too) takes these
// over and prints, copies or walks none of a long value again.
struct MadeConfig {
  ui::edit::SharedText status;            // the status, taken over whole
  std::optional<EditorText> status_head;  // set when its input cannot hold it
  EditorText printed;                     // custom_config as the raw editor shows it
  // The field texts of custom_config's long members, by the offset of the value in its text.
  std::vector<MadeField> fields;
  json::MemberIndex members;  // custom_config's members by key: a form finds its properties there
  bool operator==(const MadeConfig&) const = default;
};
// Takes over what the worker made; `status` is the record's, moved out of it, and `status_index`
// its index when the worker made one (texts and indexes become the inputs' shared texts).
MadeConfig made_config(std::string status, std::shared_ptr<const ui::edit::TextIndex> status_index,
                       std::optional<api::ConfigText> status_head, api::ConfigText printed,
                       std::vector<api::PreparedField> fields, json::MemberIndex members);
// Makes all of it here: for a configuration that did not come in a message (tests, tools).
MadeConfig made_config(const api::StrategyRuntimeConfig& config);

// Two independent representations of one configuration: one text per schema property, and
// the raw JSON text. Switching raw mode converts nothing; each keeps its own edits.
//
// The raw text, the status and the field texts are shared, not copied: the editor's inputs show
// them and edit them without a copy a frame, whatever their length (a configuration of
// megabytes, a status the server made long), and saving reads them whole. A text too large for
// its input is shown read-only (`status_head`, `read_only`) and saved as it was loaded.
struct ConfigForm {
  ui::edit::SharedText status;       // the configuration's status as loaded
  std::string capital;               // the capital, shortest round-trip text
  ui::edit::SharedText raw;          // the configuration value as printed (api/config_text.h)
  std::optional<std::string> error;  // set by a failed save
  FieldTexts fields;                 // property name -> field text, byte order
  bool raw_mode = false;
  // The value as it was loaded, printed once: `raw` shares its text until the user edits. Empty
  // for a form not built from a configuration.
  EditorText printed;
  // The status's head and why, when the status is too large to edit.
  std::optional<EditorText> status_head;
  // Fields shown read-only (their text is the head), by name: why.
  std::map<ui::edit::SharedText, std::string, NameOrder> read_only;
  // The form as it was built: a field whose text is still the one built (the same body) is
  // untouched and saves its value as loaded; a form equal to it is untouched as a whole.
  struct Built {
    ui::edit::SharedText status;
    std::string capital;
    FieldTexts fields;
    bool raw_mode = false;
    bool operator==(const Built&) const = default;
  } built;
  // What was made of the configuration where it was read, for a form built from it again.
  std::vector<MadeField> made_fields;
  json::MemberIndex members;
  bool operator==(const ConfigForm&) const = default;
};

// The field text stored for a property; nullptr when there is none.
const ui::edit::SharedText* field_text(const ConfigForm& form, std::string_view name);
// Inserts or replaces the field text of a property; both texts are taken over, not copied.
void set_field(ConfigForm& form, std::string name, std::string text);

// Builds the form from a loaded configuration, with the strategy's schema when one is held,
// around what was made of them where they were read: the schema's field names (api::field_names:
// the form's field keys share them) and made_config. Reads the status and custom_config of
// `config` through `made` only, but for the values of the schema's properties, which it looks
// up in made.members (O(log members) each, whatever the configuration holds beside them).
// Names made of another schema, or an index of another value, are made here instead.
ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema,
                                   const api::FieldNames& names, MadeConfig made);
// The same, making everything here.
ConfigForm config_form_from_config(const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema);
// True while the user has changed nothing in a form since it was built (and no save failed).
bool untouched(const ConfigForm& form);
// The form built again from the same configuration, now with a schema and its field names,
// from what the form kept of it: nothing is printed, copied or walked again.
ConfigForm with_schema(const ConfigForm& form, const api::StrategyRuntimeConfig& config, const api::SchemaNode* schema,
                       const api::FieldNames& names);

// Turns the edited form back into the custom_config value to save, or the error text.
//
// `loaded` is the custom_config of the configuration the form was built from (nullptr when
// none is held). Pass it on every save: in field mode the result starts from that object and
// only the schema's properties are overwritten, so keys the schema does not list survive a
// save (written from their text as loaded, never through a tree), and a property that has no
// field text in the form (the user was never shown a field for it) keeps its loaded value
// instead of being replaced by an empty one; with an empty properties map the loaded object
// comes back as it was. Without it (or when it is not an object) the result holds exactly the
// schema's properties. Raw mode ignores it, but for a raw text refused as too large to edit:
// that saves the loaded value.
//
//   const api::StrategyRuntimeConfig* cfg = detail.config.value();  // nullptr unless loaded
//   const json::RawValue* loaded = cfg && cfg->custom_config ? &*cfg->custom_config : nullptr;
//   auto value = custom_config_from_form(detail.form, schema, loaded);
base::Result<json::RawValue> custom_config_from_form(const ConfigForm& form,
                                                     const api::SchemaNode* schema,
                                                     const json::RawValue* loaded = nullptr);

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
