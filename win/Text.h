// Text helpers shared by every layer above the OS stand-ins.
#pragma once
#include <string_view>

namespace win {

// Equal ignoring the case of ASCII letters: how names of classes, properties, components and files
// are matched.
bool SameText(std::string_view a, std::string_view b);

}  // namespace win
