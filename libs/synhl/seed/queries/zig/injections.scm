; Languages embedded in Zig.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

((comment) @injection.content
  (#set! injection.language "comment"))
