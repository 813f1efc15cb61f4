; Highlights of C.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
[(string_literal) (system_lib_string) (char_literal)] @string
(escape_sequence) @constant.character.escape
(number_literal) @number
[(true) (false)] @boolean
(null) @constant.builtin
(primitive_type) @type.builtin
(type_identifier) @type
(field_identifier) @field
(function_declarator declarator: (identifier) @function)
(call_expression function: (identifier) @function.call)
(preproc_directive) @keyword
["#include" "#define" "#if" "#ifdef" "#ifndef" "#else" "#elif" "#endif"] @keyword
(identifier) @variable
[
  "break" "case" "const" "continue" "default" "do" "else" "enum" "extern" "for" "goto"
  "if" "inline" "return" "sizeof" "static" "struct" "switch" "typedef" "union" "volatile"
  "while"
] @keyword
["=" "+" "-" "*" "/" "%" "==" "!=" "<" "<=" ">" ">=" "&&" "||" "!" "&" "|" "^" "~" "<<"
 ">>" "++" "--" "->" "+=" "-="] @operator
["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["," ";" "."] @punctuation.delimiter
