// The component stream codec: exact bytes of small streams, the smallest integer encoding, a round
// trip through every value type, typed reads, and errors (never crashes) on damaged streams.
#include <gtest/gtest.h>

#include <string>

#include "formats/FormStream.h"

namespace {

using formats::FormObject;
using formats::FormReader;
using formats::FormStreamError;
using formats::FormValue;
using formats::FormWriter;
using formats::TValueType;
using Bytes = std::vector<std::uint8_t>;

// Checks the stream codec in both directions: small values are compared with hand-written bytes,
// and a tree of nested objects is written and read back. FormWriter and FormReader handle single
// values, while WriteFormStream and ReadFormStream handle a whole object with its properties and
// children. Damaged, truncated or unwritable input must end in a FormStreamError. The byte strings
// use octal escapes and mostly an explicit length, because they contain zero bytes.
Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FormStream, WritesTheClassicLayoutOfAnObject) {
    FormObject root{0, 0, "TB", "A", {{"X", FormValue::Integer(1)}, {"S", FormValue::Set({"c"})}}, {}};
    root.children.push_back({0, 0, "TC", "", {}, {}});
    // Names carry a length byte. Octal \13 is the tag 11 of a set, whose names end with an empty
    // one; a zero ends each property list and another ends each list of children, which gives the
    // run of zeros at the end.
    EXPECT_EQ(formats::WriteFormStream(root),
              B(std::string("TPF0\2TB\1A\1X\2\1\1S\13\1c\0\0\2TC\0\0\0\0", 27)));
}

// The first byte is the type tag: 2, 3 and 4 announce one, two and four bytes, signed and lowest
// first. So 128 no longer fits one byte and becomes 3, 0x80, 0, and -129 becomes 3, 0x7F, 0xFF.
TEST(FormStream, IntegersTakeTheSmallestEncoding) {
    const struct {
        std::int32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {2, 0}},
        {-128, {2, 0x80}},
        {127, {2, 0x7F}},
        {128, {3, 0x80, 0}},
        {-129, {3, 0x7F, 0xFF}},
        {32767, {3, 0xFF, 0x7F}},
        {32768, {4, 0, 0x80, 0, 0}},
        {50003967, {4, 0xFF, 0xFF, 0xFA, 0x02}},
        {INT32_MIN, {4, 0, 0, 0, 0x80}},
    };
    for (const auto& c : cases) {
        FormWriter writer;
        writer.WriteInteger(c.value);
        EXPECT_EQ(writer.Bytes(), c.bytes) << c.value;
        FormReader reader(writer.Bytes());
        EXPECT_EQ(reader.ReadInteger(), c.value);
        // Being at the end shows that the reader consumed exactly what the writer produced.
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(FormStream, StringsPast255BytesBecomeLongStrings) {
    for (std::size_t length : {0u, 255u, 256u, 1000u}) {
        FormWriter writer;
        writer.WriteString(std::string(length, 'x'));
        // A short string has a tag and one length byte, a long one a tag and four. So 255
        // characters take 257 bytes and 256 take 261.
        const std::size_t header = length <= 255 ? 2 : 5;
        EXPECT_EQ(writer.Bytes()[0], length <= 255 ? 6 : 12);
        EXPECT_EQ(writer.Bytes().size(), header + length);
        FormReader reader(writer.Bytes());
        EXPECT_EQ(reader.ReadString(), std::string(length, 'x'));
    }
}

// Sets the type tag and leaves the payload at its defaults. This allows pairs of tag and value
// that a stream may hold but a minimal encoding would not choose.
FormValue Raw(TValueType type) {
    FormValue v;
    v.type = type;
    return v;
}

// One object tree that uses every value type, the prefix and nesting.
FormObject EveryValueType() {
    FormValue list = Raw(TValueType::vaList);
    list.items = {FormValue::String("a"), FormValue::Integer(300), Raw(TValueType::vaList)};
    FormValue extended = Raw(TValueType::vaExtended);
    extended.bytes = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    FormValue collection = Raw(TValueType::vaCollection);
    // The first item has no number of its own and one property; the second is numbered 3 and has
    // no properties, so both forms of an item are covered.
    collection.collection = {{std::nullopt, {{"Width", FormValue::Integer(5)}}}, {3, {}}};
    FormValue wideInt = Raw(TValueType::vaInt32);
    wideInt.integer = 7;  // a non-minimal encoding survives
    FormObject root{0, 0, "TForm1", "Form1", {}, {}};
    root.properties = {
        {"Int", FormValue::Integer(-70000)},
        {"Wide", wideInt},
        {"Str", FormValue::String("it's\r\n")},
        {"Long", FormValue::String(std::string(300, 'L'))},
        {"Id", FormValue::Ident("bsDialog")},
        {"F", FormValue::Boolean(false)},
        {"T", FormValue::Boolean(true)},
        {"Set", FormValue::Set({"fsBold", "fsItalic"})},
        {"Empty", FormValue::Set({})},
        {"Bin", FormValue::Binary({0, 1, 2, 255})},
        {"Nil", Raw(TValueType::vaNil)},
        {"List", list},
        {"Ext", extended},
        {"Items", collection},
    };
    // The child position 2 is carried together with ffChildPos; the inline child below leaves that
    // flag out and keeps position 0.
    root.children.push_back({formats::ffInherited | formats::ffChildPos, 2, "TImage", "Image1", {}, {}});
    root.children.push_back({formats::ffInline, 0, "TFrame", "", {}, {{0, 0, "TLabel", "L", {}, {}}}});
    return root;
}

TEST(FormStream, RoundTripsEveryValueType) {
    const FormObject root = EveryValueType();
    EXPECT_EQ(formats::ReadFormStream(formats::WriteFormStream(root)), root);
}

// A stream must end exactly after its root object, so no proper prefix of a valid stream may be
// accepted.
TEST(FormStream, EveryTruncationIsAnError) {
    const Bytes stream = formats::WriteFormStream(EveryValueType());
    for (std::size_t n = 0; n < stream.size(); ++n)
        EXPECT_THROW(formats::ReadFormStream({stream.data(), n}), FormStreamError) << n << " bytes";
}

TEST(FormStream, DamagedStreamsAreErrors) {
    // Each byte 1 is a list tag and opens a list inside the previous one. The reader has to give
    // up with an error before 100000 levels exhaust the stack.
    const std::string nested(100000, '\1');
    // Lengths are given explicitly so that zero bytes survive. The signature case has none and
    // ends at its first zero, after six bytes, which is enough for a wrong signature. The binary
    // case claims 8 bytes with 4 left, the short string 255 with 3 left, and the collection item
    // has a string tag 6 where the list tag 1 is due.
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"signature", B("TPF1\1T\0\0\0")},
        {"empty class name", B(std::string("TPF0\0\0\0\0", 8))},
        {"unknown value type", B(std::string("TPF0\1T\0\1X\17\0\0", 12))},
        {"unknown prefix flag", B(std::string("TPF0\xF8\1T\0\0\0", 10))},
        {"binary past the end", B(std::string("TPF0\1T\0\1X\12\10\0\0\0ab\0\0", 18))},
        {"long string of 4 GiB", B(std::string("TPF0\1T\0\1X\14\xFF\xFF\xFF\xFF\0\0", 16))},
        {"short string past the end", B(std::string("TPF0\1T\0\1X\6\xFFz\0\0", 14))},
        {"end of list as a value", B(std::string("TPF0\1T\0\1X\0\0\0", 12))},
        {"collection item without list", B(std::string("TPF0\1T\0\1X\16\2\1\6\0\0\0\0", 17))},
        {"deeply nested lists", B(std::string("TPF0\1T\0\1X", 9) + nested)},
        {"bytes after the root", B(std::string("TPF0\1T\0\0\0\0", 10))},
    };
    for (const auto& c : cases) EXPECT_THROW(formats::ReadFormStream(c.stream), FormStreamError) << c.what;
}

TEST(FormStream, ErrorsNameWhatWasReadAndWhere) {
    // The binary tag is at offset 9 and its length, 8, at 10 to 13. The data therefore starts at
    // 14 with only two bytes present, and these numbers must appear in the message.
    const Bytes stream = B(std::string("TPF0\1T\0\1X\12\10\0\0\0ab", 16));
    try {
        formats::ReadFormStream(stream);
        FAIL() << "no error";
    } catch (const FormStreamError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "form stream: truncated data (8 bytes needed, 2 left) in binary data at offset 14");
    }
}

TEST(FormStream, TypedReadsCheckTheValueType) {
    FormWriter writer;
    writer.WriteString("x");
    writer.WriteBoolean(true);
    writer.WriteIdent("crHandPoint");
    FormReader reader(writer.Bytes());
    EXPECT_EQ(reader.NextValueType(), TValueType::vaString);
    EXPECT_EQ(reader.NextValueType(), TValueType::vaString) << "peeking does not move";
    EXPECT_THROW(reader.ReadInteger(), FormStreamError);
    // A second reader starts at the first byte, so the reads below do not depend on where the
    // failed read left the other one.
    FormReader again(writer.Bytes());
    EXPECT_EQ(again.ReadString(), "x");
    EXPECT_EQ(again.ReadIdent(), "True") << "True, False and nil read as identifiers too";
    EXPECT_EQ(again.ReadIdent(), "crHandPoint");
    EXPECT_TRUE(again.AtEnd());
}

// A reader may leave binary values in the stream: the same values, no copies.
TEST(FormStream, BinaryValuesReadInPlaceAreThoseOfTheStream) {
    FormWriter writer;
    const std::vector<std::uint8_t> blob = {1, 2, 3, 250};
    writer.WriteBinary(blob);
    // The stream is kept in a local vector because the borrowed value points into it and must not
    // outlive it.
    const std::vector<std::uint8_t> stream = writer.Bytes();
    FormReader copying(stream), borrowing(stream, formats::BinaryValues::Borrowed);
    const FormValue copied = copying.ReadValue(), borrowed = borrowing.ReadValue();
    // Equality has to compare the contents seen through Data(), since the borrowed value keeps its
    // own bytes empty.
    EXPECT_EQ(copied, borrowed);
    EXPECT_EQ(copied.bytes, blob);
    EXPECT_TRUE(borrowed.bytes.empty());
    EXPECT_EQ(borrowed.Data().data(), stream.data() + 5);  // after the type byte and the length
    EXPECT_EQ(borrowed.Data().size(), blob.size());
}

TEST(FormStream, WriterRefusesWhatCannotReadBack) {
    const auto objectWith = [](std::string className, std::string property) {
        return FormObject{0, 0, className, "N", {{property, FormValue::Integer(0)}}, {}};
    };
    // An empty property name would read back as the end of the property list.
    EXPECT_THROW(formats::WriteFormStream(objectWith("T", "")), FormStreamError);
    // The length of a name is a single byte, so 255 is the limit.
    EXPECT_THROW(formats::WriteFormStream(objectWith("T", std::string(256, 'p'))), FormStreamError);
    // A class name of 240 characters would start with the length byte 0xF0, which a reader takes
    // for a prefix with flags in its low four bits. Hence 239 is the longest name allowed.
    EXPECT_THROW(formats::WriteFormStream(objectWith(std::string(240, 'T'), "P")), FormStreamError);
    EXPECT_NO_THROW(formats::WriteFormStream(objectWith(std::string(239, 'T'), "P")));
    FormWriter writer;
    // An empty name marks the end of a set, so a set cannot contain one.
    EXPECT_THROW(writer.WriteSet({"a", ""}), FormStreamError);
    FormValue narrow = Raw(TValueType::vaInt8);
    // A signed byte ends at 127, so the writer must refuse 200 instead of cutting it down.
    narrow.integer = 200;
    EXPECT_THROW(writer.WriteValue(narrow), FormStreamError);
}

}  // namespace
