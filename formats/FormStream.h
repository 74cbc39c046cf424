// The binary component stream ("TPF0") at the level of its values: a strict reader over a byte span,
// a writer, and a whole-stream object tree on top of them. The form compiler builds streams with it
// and TReader reads the layout resource through it.
//
// Stream: "TPF0", then one object. Object: an optional prefix byte (0xF0 | flags, followed by an
// integer when ffChildPos is set), class name and object name as short strings, properties as
// (short-string name, value) up to a 0 byte, child objects up to a 0 byte. Strings are Latin-1 bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

enum class TValueType : std::uint8_t {
    vaNull = 0,  // end of a list
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,  // 10 bytes, kept raw
    vaString = 6,    // short string
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,  // 32-bit length, then the bytes
    vaSet = 11,     // identifiers up to an empty one
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaUTF8String = 20,  // 32-bit length, then UTF-8: a string with characters beyond Latin-1
};
std::string_view ValueTypeName(TValueType type);

// Prefix flags of an object.
inline constexpr std::uint8_t ffInherited = 0x01;
inline constexpr std::uint8_t ffChildPos = 0x02;
inline constexpr std::uint8_t ffInline = 0x04;

class FormStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FormProperty;
struct FormCollectionItem;

// One tagged value; the members that the type does not use stay empty.
struct FormValue {
    TValueType type = TValueType::vaNull;
    std::int32_t integer = 0;                    // vaInt8, vaInt16, vaInt32
    std::string text;                            // vaString, vaLString (Latin-1), vaUTF8String, vaIdent
    std::vector<std::string> names;              // vaSet
    std::vector<std::uint8_t> bytes;             // vaBinary; vaExtended (10 bytes)
    std::span<const std::uint8_t> borrowed;      // vaBinary read in place: a part of the stream
    std::vector<FormValue> items;                // vaList
    std::vector<FormCollectionItem> collection;  // vaCollection

    static FormValue Integer(std::int32_t v);    // the smallest integer type that holds v
    static FormValue String(std::string s);      // vaString up to 255 bytes, vaLString beyond
    static FormValue Utf8String(std::string s);  // vaUTF8String
    static FormValue Ident(std::string name);
    static FormValue Boolean(bool v);
    static FormValue Set(std::vector<std::string> names);
    static FormValue Binary(std::vector<std::uint8_t> bytes);
    std::span<const std::uint8_t> Data() const { return borrowed.empty() ? std::span(bytes) : borrowed; }
    friend bool operator==(const FormValue&, const FormValue&);
};

struct FormProperty {
    std::string name;
    FormValue value;
    friend bool operator==(const FormProperty&, const FormProperty&) = default;
};

struct FormCollectionItem {
    std::optional<std::int32_t> index;  // the item's stored order, when the stream gives one
    std::vector<FormProperty> properties;
    friend bool operator==(const FormCollectionItem&, const FormCollectionItem&) = default;
};

struct FormObject {
    std::uint8_t flags = 0;     // ffInherited | ffChildPos | ffInline
    std::int32_t childPos = 0;  // stored only with ffChildPos
    std::string className;
    std::string name;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
    friend bool operator==(const FormObject&, const FormObject&) = default;
};

struct FormPrefix {
    std::uint8_t flags = 0;
    std::int32_t childPos = 0;
};

// Reads values in stream order. Every read checks the bytes left and the value type and throws a
// FormStreamError naming what was being read and the offset where it went wrong.
// Binary values are copied out of the stream, or left in it when the stream outlives what is read.
enum class BinaryValues { Copied, Borrowed };

class FormReader {
public:
    explicit FormReader(std::span<const std::uint8_t> data, BinaryValues binary = BinaryValues::Copied)
        : data_(data), binary_(binary) {}

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }

    void ReadSignature();
    FormPrefix ReadPrefix();                     // no prefix byte gives flags 0
    std::string ReadStr(std::string_view what);  // a short string
    TValueType NextValueType() const;            // peeks without moving
    TValueType ReadValueType();
    bool EndOfList() const;  // the next byte is the 0 that closes a list
    void ReadListEnd();

    std::int32_t ReadInteger();
    std::string ReadString();  // vaString or vaLString, as stored (Latin-1); or vaUTF8String (UTF-8)
    std::string ReadIdent();   // vaIdent, and False, True, nil, Null as their names
    bool ReadBoolean();
    std::vector<std::string> ReadSet();
    std::vector<std::uint8_t> ReadBinary();
    std::span<const std::uint8_t> ReadBinaryInPlace();
    std::vector<std::uint8_t> ReadExtended();  // the 10 raw bytes
    FormValue ReadValue();                     // a value of any type, lists and collections included

    FormObject ReadObject();

private:
    [[noreturn]] void Fail(std::string_view what, const std::string& why, std::size_t at) const;
    void Need(std::size_t count, std::string_view what) const;
    std::uint8_t Byte(std::string_view what);
    std::uint32_t Dword(std::string_view what);
    std::vector<std::uint8_t> Bytes(std::size_t count, std::string_view what);
    TValueType Expect(std::initializer_list<TValueType> types, std::string_view what);
    FormValue ReadValueAt(int depth);
    std::vector<FormValue> ReadListItems(int depth);
    std::vector<FormCollectionItem> ReadCollectionItems(int depth);
    std::vector<FormProperty> ReadProperties(int depth);
    FormCollectionItem ReadCollectionItem(int depth);
    FormObject ReadObjectAt(int depth);

    std::span<const std::uint8_t> data_;

    BinaryValues binary_ = BinaryValues::Copied;
    std::size_t pos_ = 0;
};

// Appends values to a byte buffer. Throws FormStreamError for what the format cannot hold (a short
// string past 255 bytes, a class name that would read as a prefix byte).
class FormWriter {
public:
    const std::vector<std::uint8_t>& Bytes() const { return out_; }

    void WriteSignature();
    void WritePrefix(const FormPrefix& prefix);  // writes nothing for flags 0
    void WriteStr(std::string_view s, std::string_view what);
    void WriteValueType(TValueType type) { out_.push_back(std::uint8_t(type)); }
    void WriteListEnd() { WriteValueType(TValueType::vaNull); }

    void WriteInteger(std::int32_t v);
    void WriteString(std::string_view s);
    void WriteIdent(std::string_view name);
    void WriteBoolean(bool v) { WriteValueType(v ? TValueType::vaTrue : TValueType::vaFalse); }
    void WriteSet(const std::vector<std::string>& names);
    void WriteBinary(std::span<const std::uint8_t> bytes);
    void WriteValue(const FormValue& value);

    void WriteObject(const FormObject& object);

private:
    void Dword(std::uint32_t v);
    void WriteSizedInteger(TValueType type, std::int32_t v);
    void WriteLongString(std::string_view s, TValueType type);  // vaLString or vaUTF8String
    void WriteExtended(std::span<const std::uint8_t> bytes);
    void WriteList(const std::vector<FormValue>& items);
    void WriteCollection(const std::vector<FormCollectionItem>& items);
    void Properties(const std::vector<FormProperty>& properties);

    std::vector<std::uint8_t> out_;
};

// A whole stream: signature, one object, nothing after it.
FormObject ReadFormStream(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> WriteFormStream(const FormObject& root);

}  // namespace formats
