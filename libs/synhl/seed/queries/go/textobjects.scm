; Text objects of Go.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(function_declaration body: (block) @function.inside) @function.around
(method_declaration body: (block) @function.inside) @function.around
(func_literal body: (block) @function.inside) @function.around
(type_declaration (type_spec type: (struct_type) @class.inside)) @class.around
(parameter_list (_) @parameter.inside @parameter.around)
(argument_list (_) @parameter.inside @parameter.around)
(comment) @comment.around
