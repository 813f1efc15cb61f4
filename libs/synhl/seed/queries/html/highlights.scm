; Highlights of HTML.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(tag_name) @tag
(erroneous_end_tag_name) @tag
(doctype) @constant
(attribute_name) @attribute
[(attribute_value) (quoted_attribute_value)] @string
(entity) @constant.character.escape
["<" ">" "</" "/>" "<!"] @punctuation.bracket
"=" @operator
