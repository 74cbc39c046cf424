// Resources embedded in the executable, found by type and name as the platform's FindResource does.
// Each executable links exactly one generated resource table (see tools/embed); a test binary can
// link a table that leaves a resource out. A resource stored packed (formats/Packed.h) is unpacked
// on its first use into memory it keeps for the program's life, so that a start reads a few
// kilobytes of the executable where it would read the whole picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace win {

struct ResourceEntry {
    std::string_view type;  // "RCDATA", "ICON", "CURSOR", "FONT"
    std::string_view name;  // "TFORM1", "MAINICON", "32761", ...
    const std::uint8_t* data;
    std::size_t size;        // of the resource itself
    std::size_t packedSize;  // of data when it is packed, else 0 (data holds the resource as it is)
};

// Names compare ignoring ASCII case, as resource names do. Nothing when the name is not there;
// std::bad_alloc when a packed one cannot be unpacked for want of memory.
std::optional<std::span<const std::uint8_t>> FindResource(std::string_view type, std::string_view name);
std::span<const ResourceEntry> AllResources();
// True when the bytes lie within one embedded resource: they never change and live as long as the
// program, so readers may keep pointing into them instead of copying.
bool IsResourceData(std::span<const std::uint8_t> bytes);

}  // namespace win

// Defined by the generated table that the executable links.
extern "C++" const win::ResourceEntry g_embeddedResources[];
extern "C++" const std::size_t g_embeddedResourceCount;
