// Text helpers.
#include "win/Text.h"

#include <algorithm>

namespace win {

namespace {
// Bytes from 0x80 up pass through unchanged, so SameText never folds accented letters and does not
// depend on the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at, char32_t& ch) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // leads from 0xF5 up would pass U+10FFFF.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    // A sequence cut off by the end of the text returns 0 here, before the loop could read past
    // it.
    if (length <= 1 || at + length > text.size()) {
        ch = lead;
        return length == 1;
    }
    // Keeps the lead's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
    ch = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        ch = (ch << 6) | (next & 0x3F);
    }
    // Indexed by length, the least value that needs it: E0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong.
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
        // A failed decode may leave a partial value in ch, so the raw byte replaces it. Only that
        // byte is consumed: E2 82 41 gives U+00E2, U+0082, then 'A'.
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

void AppendUtf8(std::string& out, char32_t ch) {
    char bytes[4];
    const int continuations = ch < 0x80 ? 0 : ch < 0x800 ? 1 : ch < 0x10000 ? 2 : 3;
    // The shift builds the length marker: U+20AC has two continuations, so 0xFF00 >> 3 leaves
    // 0xE0, and the bytes are E2 82 AC.
    bytes[0] =
        char(continuations ? ((0xFF00u >> (continuations + 1)) & 0xFF) | (ch >> (6 * continuations)) : ch);
    for (int i = 1; i <= continuations; ++i)
        bytes[i] = char(0x80 | ((ch >> (6 * (continuations - i))) & 0x3F));
    out.append(bytes, std::size_t(continuations) + 1);
}

std::string Utf8(char32_t ch) {
    std::string out;
    AppendUtf8(out, ch);
    return out;
}

std::string Utf8FromLatin1(std::string_view latin1) {
    std::string out;
    for (unsigned char c : latin1) AppendUtf8(out, c);
    return out;
}

std::string WellFormedUtf8(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    std::string out;
    for (std::size_t at = 0; at < text.size();) AppendUtf8(out, NextCharacter(text, at));
    return out;
}

std::string Latin1FromUtf8(std::string_view utf8, char replacement) {
    // Each character takes at least one input byte and yields one output byte, so this size
    // suffices.
    std::string out(utf8.size(), '\0');
    std::size_t length = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t ch = NextCharacter(utf8, at);
        out[length++] = ch <= 0xFF ? char(ch) : replacement;
    }
    out.resize(length);
    return out;
}

}  // namespace win
