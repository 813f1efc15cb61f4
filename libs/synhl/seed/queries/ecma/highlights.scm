; Shared base of the JavaScript highlights.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
[(string) (template_string)] @string
(regex) @string.regex
(escape_sequence) @constant.character.escape
(number) @number
[(true) (false)] @boolean
[(null) (undefined)] @constant.builtin
[(this) (super)] @variable.builtin

(function_declaration name: (identifier) @function)
(generator_function_declaration name: (identifier) @function)
(method_definition name: (property_identifier) @method)
(call_expression function: (identifier) @function.call)
(call_expression function: (member_expression property: (property_identifier) @method.call))
(class_declaration name: (identifier) @type)
(new_expression constructor: (identifier) @constructor)
(property_identifier) @property
(shorthand_property_identifier) @property
(formal_parameters (identifier) @variable.parameter)
(identifier) @variable

(template_substitution ["${" "}"] @punctuation.special)

[
  "as" "async" "await" "break" "case" "catch" "class" "const" "continue" "debugger"
  "default" "delete" "do" "else" "export" "extends" "finally" "for" "from" "function"
  "get" "if" "import" "in" "instanceof" "let" "new" "of" "return" "set" "static"
  "switch" "target" "throw" "try" "typeof" "var" "void" "while" "with" "yield"
] @keyword

[
  "=" "+=" "-=" "*=" "/=" "%=" "==" "===" "!=" "!==" "<" "<=" ">" ">=" "+" "-" "*" "/"
  "%" "**" "&&" "||" "??" "!" "~" "&" "|" "^" "<<" ">>" ">>>" "++" "--" "=>" "?" "..."
] @operator

["(" ")" "[" "]" "{" "}"] @punctuation.bracket
[";" "," "." ":"] @punctuation.delimiter
