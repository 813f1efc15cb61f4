#pragma once
// Every global allocation of the arena test program is counted, so "no heap allocation" means
// none at all, not only none through the arena's upstream. counting_new.cpp replaces the global
// operator new and delete (with malloc and free) in a file of its own: inlined into a test, the
// replacements would read to the compiler as memory from operator new released with free.

#include <cstddef>

// Global allocations made so far by the program.
std::size_t heap_allocations();
