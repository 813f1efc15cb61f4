; Outline entries of SQL.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(create_table (object_reference name: (identifier) @symbol.table))
(create_view (object_reference name: (identifier) @symbol.view))
