; Text objects of Python.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(function_definition body: (_) @function.inside) @function.around
(class_definition body: (_) @class.inside) @class.around
(parameters (_) @parameter.inside @parameter.around)
(argument_list (_) @parameter.inside @parameter.around)
(comment) @comment.around
