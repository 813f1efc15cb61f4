; JavaScript injections are the shared ECMAScript ones.
; inherits: ecma
