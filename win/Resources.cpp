// Lookup in the embedded resource table.
#include "win/Resources.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cctype>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "formats/Packed.h"

namespace win {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}
// An unpacked resource lives in pages of its own that become read-only once it is written, as the
// executable's own data is; so it does not count as the process's data either (the limit of
// "ulimit -d" counts writable private memory), and a start short of memory still has the room for
// its boxes it had when the resources were stored as they are.
std::uint8_t* NewPages(std::size_t size) {
#ifdef _WIN32
    auto* pages = new (std::nothrow) std::uint8_t[size];
#else
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* pages = map == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(map);
#endif
    if (!pages) throw std::bad_alloc();
    return pages;
}

void Seal(std::uint8_t* pages, std::size_t size) {
#ifndef _WIN32
    mprotect(pages, size, PROT_READ);
#else
    (void)pages, (void)size;
#endif
}

std::uint8_t* UnpackedPages(const ResourceEntry& e) {
    std::uint8_t* pages = NewPages(e.size);
    // The table is the build's own output: a stream that does not unpack is a broken build.
    if (!formats::Unpack({e.data, e.packedSize}, {pages, e.size}))
        throw std::runtime_error("a resource does not unpack");
    Seal(pages, e.size);
    return pages;
}

// The unpacked copies of packed resources, by their index in the table, made on first use.
std::vector<const std::uint8_t*>& Unpacked() {
    static std::vector<const std::uint8_t*> copies(g_embeddedResourceCount);
    return copies;
}

// The resource's bytes as they are: in the table, or unpacked on first use.
std::span<const std::uint8_t> Contents(std::size_t index) {
    const ResourceEntry& e = g_embeddedResources[index];
    if (!e.packedSize) return {e.data, e.size};
    const std::uint8_t*& copy = Unpacked()[index];
    if (!copy) copy = UnpackedPages(e);
    return {copy, e.size};
}

}  // namespace

std::span<const ResourceEntry> AllResources() { return {g_embeddedResources, g_embeddedResourceCount}; }

std::optional<std::span<const std::uint8_t>> FindResource(std::string_view type, std::string_view name) {
    for (std::size_t i = 0; i < g_embeddedResourceCount; ++i) {
        const ResourceEntry& e = g_embeddedResources[i];
        if (SameName(e.type, type) && SameName(e.name, name)) return Contents(i);
    }
    return std::nullopt;
}

bool IsResourceData(std::span<const std::uint8_t> bytes) {
    const std::less<const std::uint8_t*> before;
    auto within = [&](const std::uint8_t* data, std::size_t size) {
        return data && !before(bytes.data(), data) && !before(data + size, bytes.data() + bytes.size());
    };
    for (std::size_t i = 0; i < g_embeddedResourceCount; ++i) {
        const ResourceEntry& e = g_embeddedResources[i];
        if (e.packedSize ? within(Unpacked()[i], e.size) : within(e.data, e.size)) return true;
    }
    return false;
}

}  // namespace win
