; Highlights of shell scripts.
; Unverified: written against the pinned grammar's node names; no build of it was at hand.

(comment) @comment
[(string) (raw_string) (heredoc_body) (ansi_c_string)] @string
(number) @number
(function_definition name: (word) @function)
(command_name) @function.call
(variable_name) @variable
(expansion) @special
(simple_expansion) @special
(file_descriptor) @number
[
  "if" "then" "else" "elif" "fi" "case" "esac" "for" "while" "until" "do" "done" "in"
  "function" "local" "export" "declare" "unset"
] @keyword
["|" "&&" "||" ">" ">>" "<" "=" "&"] @operator
