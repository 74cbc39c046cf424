// Text helpers.
#include "win/Text.h"

#include <algorithm>

namespace win {

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at, char32_t& ch) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length <= 1 || at + length > text.size()) {
        ch = lead;
        return length == 1;
    }
    ch = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        ch = (ch << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kSmallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
    return length;
}
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

char32_t NextCharacter(std::string_view text, std::size_t& at) {
    char32_t ch = 0;
    const std::size_t length = SequenceLength(text, at, ch);
    if (length == 0) {
        ch = static_cast<unsigned char>(text[at]);
        ++at;
        return ch;
    }
    at += length;
    return ch;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t ch = 0;
        const std::size_t length = SequenceLength(text, at, ch);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string Utf8(char32_t ch) {
    std::string out;
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
    return out;
}

std::string Utf8FromLatin1(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) out += Utf8(c);
    return out;
}

std::string WellFormedUtf8(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    std::string out;
    for (std::size_t at = 0; at < text.size();) out += Utf8(NextCharacter(text, at));
    return out;
}

std::string Latin1FromUtf8(std::string_view utf8, char replacement) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t ch = NextCharacter(utf8, at);
        out += ch <= 0xFF ? char(ch) : replacement;
    }
    return out;
}

}  // namespace win
