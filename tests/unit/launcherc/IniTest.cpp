// The INI reader: a UTF-8 byte order mark is taken, UTF-16 and NUL bytes are refused where they show,
// repeated names are found ignoring case however many there are.
#include <gtest/gtest.h>

#include <string>

#include "tools/launcherc/Ini.h"

namespace {

using launcherc::Diagnostics;
using launcherc::ParseIni;

TEST(Ini, AUtf8ByteOrderMarkIsTaken) {
    Diagnostics diagnostics;
    const auto ini = ParseIni("d.ini", "\xEF\xBB\xBF[Launcher]\nTitle = T\n", diagnostics);
    EXPECT_FALSE(diagnostics.Refused());
    ASSERT_EQ(ini.sections.size(), 1u);
    EXPECT_EQ(ini.sections[0].name, "Launcher");
}

TEST(Ini, BytesThatAreNoTextAreRefusedWhereTheyShow) {
    // The lengths are given because a plain C string would end at its first NUL. The second text
    // counts 9 bytes for the heading line, 15 up to the NUL, the NUL itself, then ".exe" and the
    // newline: 30.
    const struct {
        std::string text, error;
    } cases[] = {
        {std::string("\xFF\xFE[\0L\0", 6),
         "d.ini:1: the file starts with a UTF-16 byte order mark; save it as UTF-8"},
        {std::string("[Banner]\nPicture = a.png\0.exe\n", 30),
         "d.ini:2: the line holds a NUL byte; a description is UTF-8 text without NULs"},
    };
    for (const auto& c : cases) {
        Diagnostics diagnostics;
        const auto ini = ParseIni("d.ini", c.text, diagnostics);
        EXPECT_FALSE(ini.text);
        EXPECT_TRUE(ini.sections.empty());
        ASSERT_EQ(diagnostics.Errors().size(), 1u);
        EXPECT_EQ(diagnostics.Errors()[0], c.error);
    }
}

TEST(Ini, RepeatedNamesAreFoundIgnoringCaseAmongMany) {
    std::string text = "[Product]\n";
    for (int i = 0; i < 20000; ++i) text += "Key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    text += "KEY123 = again\n[product]\n";
    Diagnostics diagnostics;
    const auto ini = ParseIni("d.ini", text, diagnostics);
    ASSERT_EQ(diagnostics.Errors().size(), 2u);
    EXPECT_EQ(diagnostics.Errors()[0], "d.ini:20002: 'KEY123' appears a second time in [Product]");
    EXPECT_EQ(diagnostics.Errors()[1], "d.ini:20003: [product] appears a second time");
    // The repeated KEY123 is reported but still kept as an entry: 20000 + 1.
    EXPECT_EQ(ini.sections[0].entries.size(), 20001u);
}

}  // namespace
