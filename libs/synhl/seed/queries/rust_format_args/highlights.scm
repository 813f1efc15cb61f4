; Highlights of format strings in Rust formatting macros.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(format_specifier) @special
(identifier) @variable
(integer) @number
["{" "}"] @punctuation.special
