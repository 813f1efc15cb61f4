; Highlights of Go.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
[(interpreted_string_literal) (raw_string_literal) (rune_literal)] @string
(escape_sequence) @constant.character.escape
(int_literal) @number
[(float_literal) (imaginary_literal)] @float
[(true) (false)] @boolean
[(nil) (iota)] @constant.builtin
(type_identifier) @type
(package_identifier) @namespace
(field_identifier) @field
(function_declaration name: (identifier) @function)
(method_declaration name: (field_identifier) @method)
(call_expression function: (identifier) @function.call)
(call_expression function: (selector_expression field: (field_identifier) @method.call))
(parameter_declaration name: (identifier) @variable.parameter)
(identifier) @variable

[
  "break" "case" "chan" "const" "continue" "default" "defer" "else" "fallthrough" "for"
  "func" "go" "goto" "if" "import" "interface" "map" "package" "range" "return" "select"
  "struct" "switch" "type" "var"
] @keyword

["=" ":=" "+" "-" "*" "/" "%" "==" "!=" "<" "<=" ">" ">=" "&&" "||" "!" "&" "|" "^" "<-"
 "<<" ">>" "++" "--" "+=" "-=" "..."] @operator
["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["," ";" "." ":"] @punctuation.delimiter
