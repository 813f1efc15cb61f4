; Highlights of Rust.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(line_comment) @comment
(block_comment) @comment
[(string_literal) (raw_string_literal)] @string
(char_literal) @string
(escape_sequence) @constant.character.escape
[(integer_literal)] @number
(float_literal) @float
(boolean_literal) @boolean
(primitive_type) @type.builtin
(type_identifier) @type
(lifetime (identifier) @label)
(attribute_item) @attribute
(inner_attribute_item) @attribute
(function_item name: (identifier) @function)
(function_signature_item name: (identifier) @function)
(call_expression function: (identifier) @function.call)
(call_expression function: (field_expression field: (field_identifier) @method.call))
(call_expression function: (scoped_identifier name: (identifier) @function.call))
(macro_invocation macro: (identifier) @function.macro "!" @function.macro)
(field_identifier) @field
(mod_item name: (identifier) @namespace)
(scoped_identifier path: (identifier) @namespace)
(parameter pattern: (identifier) @variable.parameter)
(self) @variable.builtin
(identifier) @variable

[
  "as" "async" "await" "break" "const" "continue" "default" "dyn" "else" "enum" "extern"
  "fn" "for" "if" "impl" "in" "let" "loop" "match" "mod" "move" "pub" "ref" "return"
  "static" "struct" "trait" "type" "union" "unsafe" "use" "where" "while"
] @keyword
(crate) @keyword
(mutable_specifier) @keyword
(super) @keyword

["=" "+" "-" "*" "/" "%" "==" "!=" "<" "<=" ">" ">=" "&&" "||" "!" "&" "|" "^" "<<" ">>"
 "+=" "-=" "*=" "/=" "=>" "->" ".." "..=" "?"] @operator

["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["::" ":" "," ";" "."] @punctuation.delimiter
