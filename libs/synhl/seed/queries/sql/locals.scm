; Definitions and references of SQL: table aliases.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(relation alias: (identifier) @local.definition.var)
(identifier) @local.reference
