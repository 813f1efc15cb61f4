// Nothing of its own: the target compiling it builds the precompiled GoogleTest header that the
// test objects share (QUARN_PCH), with the flags they have.
