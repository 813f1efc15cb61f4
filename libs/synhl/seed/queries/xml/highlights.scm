; Highlights of XML.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(Comment) @comment
(Name) @tag
(AttValue) @string
(CharRef) @constant.character.escape
(EntityRef) @constant.character.escape
(CDSect) @markup.raw.block
(XMLDecl) @keyword
(PI) @keyword
["<" ">" "</" "/>" "<?" "?>"] @punctuation.bracket
"=" @operator
