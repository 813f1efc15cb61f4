; Highlights of Nushell.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(string) @string
(number_literal) @number
(identifier) @variable
["let" "def"] @keyword
