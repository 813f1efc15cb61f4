; Highlights of YAML.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(block_mapping_pair key: (flow_node) @property)
(flow_mapping (flow_pair key: (flow_node) @property))
[(double_quote_scalar) (single_quote_scalar) (block_scalar)] @string
(escape_sequence) @constant.character.escape
[(integer_scalar) (float_scalar)] @number
(boolean_scalar) @boolean
(null_scalar) @constant.builtin
[(anchor) (alias)] @label
(tag) @type
["-" ":" "," "?" "|" ">"] @punctuation.delimiter
["[" "]" "{" "}"] @punctuation.bracket
