// Replaces every global operator new and delete of the benchmark binary with malloc and free plus a
// call counter, so that a benchmark can tell how many heap allocations one operation makes.
#include "CountingAllocator.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Relaxed: the launcher is single-threaded; the counter only needs to be exact, not ordered.
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> deallocations{0};

// Stacks of traced allocations in static storage: the tracer must not allocate itself.
constexpr int kMaxTraces = 512;
constexpr int kMaxFrames = 16;
struct Trace {
    void* frames[kMaxFrames];
    int depth;
};
Trace traces[kMaxTraces];
int traceCount = 0;
bool tracing = false;
bool inTrace = false;  // backtrace may allocate on its first call; that one is not traced

void Record() {
    if (!tracing || inTrace || traceCount >= kMaxTraces) return;
    inTrace = true;
    Trace& t = traces[traceCount++];
    t.depth = backtrace(t.frames, kMaxFrames);
    inTrace = false;
}

void* Allocate(std::size_t size, std::size_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    Record();
    if (size == 0) size = 1;
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void Free(void* p) noexcept {
    if (!p) return;
    deallocations.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

constexpr std::size_t kDefault = alignof(std::max_align_t);

}  // namespace

namespace bench {
std::uint64_t Allocations() { return allocations.load(std::memory_order_relaxed); }
std::uint64_t Deallocations() { return deallocations.load(std::memory_order_relaxed); }

void TraceAllocations(bool on) {
    if (on) {
        void* warm[2];
        inTrace = true;
        backtrace(warm, 2);  // loads the unwinder now, outside the traced operation
        inTrace = false;
    }
    tracing = on;
}

void PrintAllocationTraces(const char* title) {
    std::fprintf(stderr, "== %s: %d allocations\n", title, traceCount);
    for (int i = 0; i < traceCount; ++i) {
        std::fprintf(stderr, "-- allocation %d\n", i + 1);
        for (int f = 2; f < traces[i].depth; ++f) {  // 0 and 1 are Record and Allocate
            Dl_info info{};
            if (dladdr(traces[i].frames[f], &info) && info.dli_fname)
                std::fprintf(stderr, "%s+0x%lx\n", info.dli_fname,
                             static_cast<unsigned long>(static_cast<char*>(traces[i].frames[f]) -
                                                        static_cast<char*>(info.dli_fbase) - 1));
        }
    }
    traceCount = 0;
}
}  // namespace bench

void* operator new(std::size_t n) { return Allocate(n, kDefault); }
void* operator new[](std::size_t n) { return Allocate(n, kDefault); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, std::size_t(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n, kDefault); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n, kDefault); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(n, std::size_t(a));
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
