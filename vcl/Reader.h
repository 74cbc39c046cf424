// Reading a component stream into a root component (a form and everything it owns).
#pragma once
#include <cstdint>
#include <span>

#include "vcl/Classes.h"

namespace vcl {

// Reads a binary component stream ("TPF0") into root: its properties, then its components, created
// in stored order with root as owner; fields and events bound by name; then the end-of-loading
// notifications. EReadError for anything the stream holds that cannot be honoured.
void ReadRootComponent(TComponent& root, std::span<const std::uint8_t> stream);

}  // namespace vcl
