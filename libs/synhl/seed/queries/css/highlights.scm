; Highlights of CSS.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(tag_name) @tag
(class_name) @type
(id_name) @constant
(property_name) @property
(attribute_name) @attribute
(function_name) @function
(string_value) @string
(color_value) @constant
[(integer_value) (float_value)] @number
(unit) @type
(plain_value) @variable
(important) @keyword
(at_keyword) @keyword
["@media" "@import" "@charset" "@namespace" "@supports" "@keyframes"] @keyword
(pseudo_class_selector (class_name) @attribute)
(pseudo_element_selector (tag_name) @attribute)
["~" ">" "+" "-" "*" "/" "=" "^=" "|=" "~=" "$=" "*="] @operator
["(" ")" "[" "]" "{" "}"] @punctuation.bracket
["," ";" ":" "::"] @punctuation.delimiter
