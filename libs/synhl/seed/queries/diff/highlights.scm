; Highlights of unified diffs.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(addition) @diff.plus
(deletion) @diff.minus
(commit) @constant
(location) @attribute
(command) @keyword
[(old_file) (new_file)] @text.title
