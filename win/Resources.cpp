// Lookup in the embedded resource table.
#include "win/Resources.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace win {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}
}  // namespace

std::span<const ResourceEntry> AllResources() { return {g_embeddedResources, g_embeddedResourceCount}; }

std::optional<std::span<const std::uint8_t>> FindResource(std::string_view type, std::string_view name) {
    for (const ResourceEntry& e : AllResources())
        if (SameName(e.type, type) && SameName(e.name, name)) return std::span(e.data, e.size);
    return std::nullopt;
}

bool IsResourceData(std::span<const std::uint8_t> bytes) {
    const std::less<const std::uint8_t*> before;
    for (const ResourceEntry& e : AllResources())
        if (!before(bytes.data(), e.data) && !before(e.data + e.size, bytes.data() + bytes.size())) return true;
    return false;
}

}  // namespace win
