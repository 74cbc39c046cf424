// The text form: canonical text survives parse and write byte for byte, the conveniences of the
// syntax compile to the right values, and every fault in the text names its line and column.
#include <gtest/gtest.h>

#include "tests/unit/formc/StandIns.h"
#include "tools/formc/TextForm.h"

namespace {

using formc::ParseTextForm;
using formc::TextFormError;
using formc::WriteTextForm;
using formc_test::ScratchDir;

// The name "t.txt" is what error messages begin with. The base is the directory in which file
// names inside the text, as in bitmap('junk.bmp'), are looked up; tests that name no files leave
// it at the default.
formc::ParseOptions Options(const std::filesystem::path& base = ".") { return {"t.txt", base}; }

// Goes from text through the object tree to the binary stream, so two texts that differ only in
// spacing or letter case can be compared by their bytes.
std::vector<std::uint8_t> Compile(const std::string& text, const std::filesystem::path& base = ".") {
    return formats::WriteFormStream(ParseTextForm(text, Options(base)).root);
}

std::string Canonical() {
    std::string hex;
    // Each turn adds two digits, "0F", "1E", "2D" and so on, which makes 80 digits or 40 bytes.
    // That is more than the 64 digits of one line, so the Data value below has to wrap.
    for (int i = 0; i < 40; ++i) hex += "0123456789ABCDEF"[i % 16], hex += "FEDCBA9876543210"[i % 16];
    // The values sit at the edges of the syntax: both ends of the 32-bit range, a doubled quote,
    // control and non-ASCII characters as codes outside the quotes, and a string of 300
    // characters, whose length no longer fits in one byte. Any change to the writer's spacing or
    // line breaks has to be repeated here.
    return "object Form1: TForm1\n"
           "  Left = -5\n"
           "  Big = 2147483647\n"
           "  Small = -2147483648\n"
           "  Caption = 'It''s a'#13#10'b'\n"
           "  Empty = ''\n"
           "  Codes = #0#255\n"
           "  Latin = 'caf'#233\n"
           "  Wide = #1059#1089' Acme '#20013\n"
           "  Long = '" +
           std::string(300, 'w') +
           "'\n"
           "  BorderStyle = bsDialog\n"
           "  Visible = False\n"
           "  Enabled = True\n"
           "  Link = nil\n"
           "  Font.Style = [fsBold, fsItalic]\n"
           "  Anchors = []\n"
           "  Data = {\n"
           "    " +
           hex.substr(0, 64) +
           "\n"
           "    " +
           hex.substr(64) +
           "}\n"
           "  Nothing = {}\n"
           "  object Image1: TImage\n"
           "    Left = 0\n"
           "  end\n"
           "  inherited Panel1: TPanel [3]\n"
           "    object TLabel\n"
           "    end\n"
           "  end\n"
           "  inline Frame1: TFrame\n"
           "  end\n"
           "end\n";
}

TEST(TextForm, CanonicalTextSurvivesParseAndWrite) {
    const std::string text = Canonical();
    // The tree goes straight back to text without passing through the binary stream, so a failure
    // here lies in the parser or the writer.
    EXPECT_EQ(WriteTextForm(ParseTextForm(text, Options()).root), text);
}

TEST(TextForm, CompilesToTheClassicBytes) {
    const std::string text = "object A: TB\n  X = 1\n  S = [c]\n  object TC\n  end\nend\n";
    // Names and strings carry a length byte in front. X is type 2 with value 1; S is type 11
    // (octal 13), its elements ended by an empty name. The next zero ends A's properties, and TC
    // follows with an empty name, no properties and no children; the last zero ends A's children.
    // The length 27 must be given, because the text contains zero bytes.
    const std::string expected("TPF0\2TB\1A\1X\2\1\1S\13\1c\0\0\2TC\0\0\0\0", 27);
    EXPECT_EQ(Compile(text), std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

// A string of Latin-1 characters is the classic vaString of Latin-1 bytes; one beyond Latin-1 is
// stored as vaUTF8String, and quoted UTF-8 reads as the characters it encodes.
TEST(TextForm, StringsBeyondLatin1AreStoredAsUtf8) {
    const std::string latin("TPF0\2TB\1A\1S\6\4caf\xE9\0\0", 19);
    EXPECT_EQ(Compile("object A: TB\n  S = 'caf'#233\nend\n"),
              std::vector<std::uint8_t>(latin.begin(), latin.end()));
    // The two quoted UTF-8 bytes C3 A9 are one character, 233, so the stream holds the single byte
    // E9 and the length stays 4.
    EXPECT_EQ(Compile("object A: TB\n  S = 'caf\xC3\xA9'\nend\n"),
              std::vector<std::uint8_t>(latin.begin(), latin.end()));
    // The length after type 0x14 takes four bytes, low byte first, and counts bytes rather than
    // characters: 2 for the first character and 3 for the second make 5.
    const std::string wide("TPF0\2TB\1A\1S\x14\5\0\0\0\xD0\xA3\xE4\xB8\xAD\0\0", 23);
    EXPECT_EQ(Compile("object A: TB\n  S = #1059#20013\nend\n"),
              std::vector<std::uint8_t>(wide.begin(), wide.end()));
    EXPECT_EQ(Compile("object A: TB\n  S = '\xD0\xA3\xE4\xB8\xAD'\nend\n"),
              std::vector<std::uint8_t>(wide.begin(), wide.end()));
}

TEST(TextForm, ConveniencesCompileLikeTheirCanonicalForms) {
    const struct {
        const char* loose;
        const char* canonical;
    } cases[] = {
        {"OBJECT A: TB\r\n  X = 'ab' +\r\n    'c'#$41\r\nEND\r\n", "object A: TB\n  X = 'abcA'\nend\n"},
        {"object A: TB\n  X = $FF\n  Y = -$10\nend\n", "object A: TB\n  X = 255\n  Y = -16\nend\n"},
        {"object A: TB\n  X = { 0a 1B\n  0c }\nend\n", "object A: TB\n  X = {\n    0A1B0C}\nend\n"},
        {"object A: TB\n  X = true\n  Y = NIL\nend", "object A: TB\n  X = True\n  Y = nil\nend\n"},
        {"object A: TB X = [ a,b ] end", "object A: TB\n  X = [a, b]\nend\n"},
    };
    for (const auto& c : cases) {
        // Equal bytes alone would also result if both spellings were misread in the same way; the
        // check of the written text below pins down the value itself, such as 'abcA' for 'ab' +
        // 'c'#$41.
        EXPECT_EQ(Compile(c.loose), Compile(c.canonical)) << c.loose;
        EXPECT_EQ(WriteTextForm(ParseTextForm(c.loose, Options()).root), c.canonical);
    }
}

struct BadText {
    const char* text;
    // The exact start of the message. The closing ": " is part of it, so that column 1 cannot pass
    // for column 10.
    const char* where;
    // A fragment that may stand anywhere in the message.
    const char* message;
};

TEST(TextForm, ErrorsNameLineAndColumn) {
    const std::filesystem::path base = ScratchDir("text-errors");
    // Long enough to be read and to begin like a bitmap, but too short for its header, so the
    // fault is "invalid bitmap" and not an unreadable file.
    formc_test::WriteBytes(base / "junk.bmp", {'B', 'M', 0, 0});
    // The same picture as glyphs.bmp, so the two strips agree in size and only the mask's depth is
    // wrong.
    formc_test::WriteBytes(base / "mask24.bmp", formats::WriteDib(formc_test::StandInGlyphs()));
    formc_test::WriteBytes(base / "glyphs.bmp", formats::WriteDib(formc_test::StandInGlyphs()));
    // Lines and columns count from 1: in "  X = 'abc" the quote is at column 7. An unterminated
    // value is reported where it starts, a missing 'end' where the text stops. In the fourth case
    // the only 'end' closes C, so A is the object named.
    const BadText cases[] = {
        {"object A: TB\n  X = 'abc\nend\n", "t.txt:2:7: ", "unterminated string"},
        {"object A: TB\n  X = @\nend\n", "t.txt:2:7: ", "unexpected character '@'"},
        {"object A: TB\n  X = 1\n", "t.txt:3:1: ", "missing 'end' for object 'A' begun at line 1"},
        {"object A: TB\n  object C: TC\n    X = 1\nend\n", "t.txt:5:1: ", "missing 'end' for object 'A'"},
        {"object A: TB\n  X = { 0A1 }\nend\n", "t.txt:2:7: ", "odd number of hex digits"},
        {"object A: TB\n  X = { 0G }\nend\n", "t.txt:2:10: ", "bad hex digit 'G'"},
        {"object A: TB\n  X = {\n 00\n", "t.txt:2:7: ", "unterminated binary value"},
        {"object A: TB\n  X = bitmap('none.bmp')\nend\n", "t.txt:2:14: ", "cannot read file 'none.bmp'"},
        {"object A: TB\n  X = bitmap('junk.bmp')\nend\n", "t.txt:2:14: ", "invalid bitmap"},
        {"object A: TB\n  X = imagelist('glyphs.bmp', 'mask24.bmp', 8)\nend\n",
         "t.txt:2:17: ", "mask strip must have 1 bit per pixel"},
        {"object A: TB\n  X = picture('a')\nend\n", "t.txt:2:7: ", "unknown file form 'picture'"},
        {"object A: TB\n  X 1\nend\n", "t.txt:2:5: ", "expected '=' after property name 'X'"},
        {"object A: TB\n  X = 99999999999\nend\n", "t.txt:2:7: ", "number is out of range"},
        {"object A: TB\n  X = 12ab\nend\n", "t.txt:2:9: ", "unexpected character 'a' in number"},
        {"object A: TB\n  X = 'a'#1114112\nend\n", "t.txt:2:10: ", "character code is beyond U+10FFFF"},
        {"object A: TB\n  X = #55296\nend\n", "t.txt:2:7: ", "character code is a surrogate"},
        {"object A: TB\n  X = [a, ]\nend\n", "t.txt:2:11: ", "expected a set element"},
        {"object A: TB\n  object C: TC\n  end\n  X = 1\nend\n",
         "t.txt:4:3: ", "property 'X' after a child object"},
        {"object A: TB\nend\nend\n", "t.txt:3:1: ", "after the final 'end'"},
        {"A: TB\nend\n", "t.txt:1:1: ", "expected 'object'"},
        {"", "t.txt:1:1: ", "expected 'object', found end of file"},
    };
    for (const BadText& c : cases) {
        try {
            ParseTextForm(c.text, Options(base));
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const TextFormError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for a prefix.
            EXPECT_EQ(message.rfind(c.where, 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

TEST(TextForm, WritingRefusesValuesWithoutText) {
    formats::FormValue list;
    list.type = formats::TValueType::vaList;
    // These trees are built by hand because no text yields them. Written out, an identifier True
    // would read back as the Boolean, a property called "end" as the keyword that closes the
    // object, and "T B" as two words.
    const formats::FormObject cases[] = {
        {0, 0, "TB", "A", {{"X", list}}, {}},
        {0, 0, "TB", "A", {{"X", formats::FormValue::Ident("True")}}, {}},
        {0, 0, "TB", "A", {{"end", formats::FormValue::Integer(1)}}, {}},
        {0, 0, "T B", "A", {}, {}},
    };
    for (const formats::FormObject& object : cases) EXPECT_THROW(WriteTextForm(object), TextFormError);
}

}  // namespace
