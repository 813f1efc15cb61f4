; Text objects of Zig.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(function_declaration body: (block) @function.inside) @function.around
(parameters (parameter) @parameter.inside @parameter.around)
(comment) @comment.around
