// Heap allocation counts of the benchmark binary, kept by its replaced global operator new.
#pragma once
#include <cstdint>

namespace bench {

// Calls of any global operator new since the program started.
std::uint64_t Allocations();
// Calls of any global operator delete with a non-null pointer.
std::uint64_t Deallocations();

// While on, the call stack of each allocation (up to a fixed number) is kept, without allocating.
void TraceAllocations(bool on);
// Prints the kept stacks to standard error as "module+offset" lines, for addr2line, and forgets them.
void PrintAllocationTraces(const char* title);

}  // namespace bench
