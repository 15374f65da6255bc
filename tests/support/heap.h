// The heap as the soak and leak tests read it.
#pragma once

#include <cstddef>

// Bytes the process holds on the heap now: the sanitizer runtime's count in the sanitizer build
// (its allocator replaces malloc's), malloc's otherwise.
std::size_t heap_in_use();
