// Text helpers shared by every layer above the OS stand-ins. Text is UTF-8 throughout; a byte that
// does not start a well-formed UTF-8 sequence is taken as the Latin-1 character it would be, so that
// Latin-1 bytes from older sources still draw as they did.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// Equal ignoring the case of ASCII letters: how names of classes, properties, components and files
// are matched.
bool SameText(std::string_view a, std::string_view b);

// The character starting at text[at]; at moves past it. at must be below text.size().
char32_t NextCharacter(std::string_view text, std::size_t& at);
// True when every byte belongs to a well-formed UTF-8 sequence (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text);
// The UTF-8 bytes of one character, and of Latin-1 text.
void AppendUtf8(std::string& out, char32_t ch);
std::string Utf8(char32_t ch);
std::string Utf8FromLatin1(std::string_view latin1);
// Text as well-formed UTF-8: the bytes outside UTF-8 become the Latin-1 characters they are taken for.
std::string WellFormedUtf8(std::string_view text);
// Latin-1 bytes of UTF-8 text, with replacement for every character beyond U+00FF.
std::string Latin1FromUtf8(std::string_view utf8, char replacement = '?');

}  // namespace win
