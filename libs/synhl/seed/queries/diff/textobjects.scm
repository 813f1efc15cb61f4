; Text objects of unified diffs: a hunk of changes.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(hunk) @function.around
(hunk (changes) @function.inside)
