; Highlights of Python.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(string) @string
(escape_sequence) @constant.character.escape
(integer) @number
(float) @float
[(true) (false)] @boolean
(none) @constant.builtin
(function_definition name: (identifier) @function)
(call function: (identifier) @function.call)
(call function: (attribute attribute: (identifier) @method.call))
(class_definition name: (identifier) @type)
(decorator) @attribute
(attribute attribute: (identifier) @property)
(parameters (identifier) @variable.parameter)
(identifier) @variable

[
  "and" "as" "assert" "async" "await" "break" "class" "continue" "def" "del" "elif" "else"
  "except" "finally" "for" "from" "global" "if" "import" "in" "is" "lambda" "nonlocal"
  "not" "or" "pass" "raise" "return" "try" "while" "with" "yield"
] @keyword

["=" "+" "-" "*" "/" "//" "%" "**" "==" "!=" "<" "<=" ">" ">=" "+=" "-=" "->" "@"] @operator
["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["," ":" "."] @punctuation.delimiter
