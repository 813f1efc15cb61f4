; Outline entries of wyx.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(definition name: (identifier) @symbol.definition)
