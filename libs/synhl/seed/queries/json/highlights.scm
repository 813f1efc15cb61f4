; Highlights of JSON.

(pair key: (string) @property)
(pair value: (string) @string)
(array (string) @string)
(document (string) @string)
(escape_sequence) @constant.character.escape
(number) @number
[(true) (false)] @boolean
(null) @constant.builtin
(comment) @comment
["{" "}" "[" "]"] @punctuation.bracket
["," ":"] @punctuation.delimiter
