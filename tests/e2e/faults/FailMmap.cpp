// An allocation failure injected into the program under test, through LD_PRELOAD: every anonymous
// mmap it calls itself for at least SETUP_FAIL_MMAP bytes fails with ENOMEM. The C library's
// allocator and the dynamic loader map memory by their own inner calls, so only the program's direct
// requests are met: the pixel storage of its larger surfaces (windows, pictures).
#include <dlfcn.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

using MmapFunction = void* (*)(void*, size_t, int, int, int, off_t);

std::size_t FailingSize() {
    static const std::size_t bytes = [] {
        const char* value = std::getenv("SETUP_FAIL_MMAP");
        return value ? std::strtoul(value, nullptr, 10) : 0UL;
    }();
    return bytes;
}

}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    static const auto real = reinterpret_cast<MmapFunction>(dlsym(RTLD_NEXT, "mmap"));
    if ((flags & MAP_ANONYMOUS) && FailingSize() > 0 && length >= FailingSize()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return real(address, length, protection, flags, fd, offset);
}
