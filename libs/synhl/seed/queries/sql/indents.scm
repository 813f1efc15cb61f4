; Indentation of SQL.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

[(select) (from) (where) (subquery) (column_definitions)] @indent
