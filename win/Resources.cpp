// Lookup in the embedded resource table.
#include "win/Resources.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <vector>

#include "formats/Packed.h"

namespace win {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}
// The unpacked copies of packed resources, by their index in the table, made on first use.
std::vector<std::unique_ptr<std::uint8_t[]>>& Unpacked() {
    static std::vector<std::unique_ptr<std::uint8_t[]>> copies(g_embeddedResourceCount);
    return copies;
}

// The resource's bytes as they are: in the table, or unpacked (nothing when they do not unpack).
std::optional<std::span<const std::uint8_t>> Contents(std::size_t index) {
    const ResourceEntry& e = g_embeddedResources[index];
    if (!e.packedSize) return std::span(e.data, e.size);
    auto& copy = Unpacked()[index];
    if (!copy) {
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[e.size]);  // not zeroed: Unpack fills it
        if (!formats::Unpack({e.data, e.packedSize}, {bytes.get(), e.size})) return std::nullopt;
        copy = std::move(bytes);
    }
    return std::span<const std::uint8_t>(copy.get(), e.size);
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
        if (e.packedSize ? within(Unpacked()[i].get(), e.size) : within(e.data, e.size)) return true;
    }
    return false;
}

}  // namespace win
