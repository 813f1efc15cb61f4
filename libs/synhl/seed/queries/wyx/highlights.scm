; Highlights of wyx, the local grammar.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
(string) @string
(number) @number
(identifier) @variable
