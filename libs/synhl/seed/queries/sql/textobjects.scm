; Text objects of SQL.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(statement) @function.around
(comment) @comment.around
