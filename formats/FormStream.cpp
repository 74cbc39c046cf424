// Reader and writer of the component stream's values. Integers are little-endian; a short string is
// a length byte and that many bytes; a collection is its items, each an optional integer order
// followed by vaList, the item's properties and vaNull, closed by vaNull.
#include "formats/FormStream.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

namespace formats {
namespace {

// Converts between the bytes of a component stream and trees of FormValue and FormObject.
// FormReader moves one cursor, pos_, forward over the caller's bytes: it checks what is left
// before touching it, peeks at the next tag or 0 byte to choose a branch, and then lets the reader
// for that type consume it. FormWriter mirrors this by appending to out_, and refuses values whose
// bytes would read back as something else. ReadFormStream and WriteFormStream join the steps for a
// whole stream, where the signature has to come before the root object.
constexpr std::array<std::uint8_t, 4> kSignature{'T', 'P', 'F', '0'};
constexpr std::size_t kExtendedSize = 10;
constexpr std::uint8_t kPrefixMarker = 0xF0;
// Together 0x07, so the remaining bit of the flag nibble, 0x08, is refused both on reading and on
// writing.
constexpr std::uint8_t kKnownFlags = ffInherited | ffChildPos | ffInline;
constexpr std::size_t kMaxShortString = 255;
// Objects and lists nest; a hostile stream must not be able to exhaust the stack.
constexpr int kMaxDepth = 64;

// The types this format knows, by tag; the tags between are types streams may hold that it does not.
constexpr std::array<std::string_view, 21> kValueTypeNames{
    "vaNull",       "vaList",  "vaInt8", "vaInt16",  "vaInt32", "vaExtended", "vaString",
    "vaIdent",      "vaFalse", "vaTrue", "vaBinary", "vaSet",   "vaLString",  "vaNil",
    "vaCollection", "",        "",       "",         "",        "",           "vaUTF8String"};

bool IsInteger(TValueType t) {
    return t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32;
}

// Any tag other than vaInt8 and vaInt16 gives 4, so callers pass integer tags only.
std::size_t IntegerSize(TValueType t) {
    return t == TValueType::vaInt8 ? 1 : t == TValueType::vaInt16 ? 2 : 4;
}

bool FitsInteger(TValueType t, std::int32_t v) {
    if (t == TValueType::vaInt8) return v >= -128 && v <= 127;
    if (t == TValueType::vaInt16) return v >= -32768 && v <= 32767;
    return true;
}

[[noreturn]] void WriteFail(const std::string& why) {
    throw FormStreamError("form stream: cannot write " + why);
}

}  // namespace

// Accepts any tag value, because error messages are built with it: the gaps 15 to 19 and tags past
// the table give the fallback text.
std::string_view ValueTypeName(TValueType type) {
    const auto index = std::size_t(type);
    return index < kValueTypeNames.size() && !kValueTypeNames[index].empty() ? kValueTypeNames[index]
                                                                             : "unknown value type";
}

// Tries the narrow types first: 127 becomes vaInt8, 128 and -129 become vaInt16, 40000 becomes
// vaInt32.
FormValue FormValue::Integer(std::int32_t v) {
    FormValue value;
    value.type = FitsInteger(TValueType::vaInt8, v)    ? TValueType::vaInt8
                 : FitsInteger(TValueType::vaInt16, v) ? TValueType::vaInt16
                                                       : TValueType::vaInt32;
    value.integer = v;
    return value;
}

FormValue FormValue::String(std::string s) {
    FormValue value;
    // The length has to be taken before the move on the next line, which may leave s empty.
    value.type = s.size() <= kMaxShortString ? TValueType::vaString : TValueType::vaLString;
    value.text = std::move(s);
    return value;
}

// Uses the 32-bit length form at any size. The bytes are taken as given, without a check that they
// are valid UTF-8.
FormValue FormValue::Utf8String(std::string s) {
    FormValue value;
    value.type = TValueType::vaUTF8String;
    value.text = std::move(s);
    return value;
}

FormValue FormValue::Ident(std::string name) {
    FormValue value;
    value.type = TValueType::vaIdent;
    value.text = std::move(name);
    return value;
}

FormValue FormValue::Boolean(bool v) {
    FormValue value;
    value.type = v ? TValueType::vaTrue : TValueType::vaFalse;
    return value;
}

// Empty names are accepted here and refused only when WriteSet meets them.
FormValue FormValue::Set(std::vector<std::string> names) {
    FormValue value;
    value.type = TValueType::vaSet;
    value.names = std::move(names);
    return value;
}

FormValue FormValue::Binary(std::vector<std::uint8_t> bytes) {
    FormValue value;
    value.type = TValueType::vaBinary;
    value.bytes = std::move(bytes);
    return value;
}

// Binary data is compared through Data(), so a value borrowed from a stream equals a copied one
// with the same bytes. The tag counts as well: 5 as vaInt8 differs from 5 as vaInt16.
bool operator==(const FormValue& a, const FormValue& b) {
    return std::tie(a.type, a.integer, a.text, a.names, a.items, a.collection) ==
               std::tie(b.type, b.integer, b.text, b.names, b.items, b.collection) &&
           std::ranges::equal(a.Data(), b.Data());
}

// ---- reading

void FormReader::Fail(std::string_view what, const std::string& why, std::size_t at) const {
    // The offset is passed in rather than taken from pos_, since callers often find the fault
    // after the cursor has moved past the byte to report.
    throw FormStreamError("form stream: " + why + " in " + std::string(what) + " at offset " +
                          std::to_string(at));
}

void FormReader::Need(std::size_t count, std::string_view what) const {
    // Comparing with the bytes left, instead of adding count to pos_, cannot overflow. It relies
    // on pos_ never passing the end of data_, which holds because each advance follows a check.
    if (count > Remaining())
        Fail(what,
             "truncated data (" + std::to_string(count) + " bytes needed, " + std::to_string(Remaining()) +
                 " left)",
             pos_);
}

std::uint8_t FormReader::Byte(std::string_view what) {
    Need(1, what);
    return data_[pos_++];
}

std::uint32_t FormReader::Dword(std::string_view what) {
    Need(4, what);
    std::uint32_t v = 0;
    // The first byte is the lowest: 2C 01 00 00 gives 0x12C, which is 300.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

std::vector<std::uint8_t> FormReader::Bytes(std::size_t count, std::string_view what) {
    // Checked before the vector is made, so a false length near 4 GiB fails here instead of
    // causing a huge allocation.
    Need(count, what);
    std::vector<std::uint8_t> bytes(data_.begin() + pos_, data_.begin() + pos_ + count);
    pos_ += count;
    return bytes;
}

void FormReader::ReadSignature() {
    // std::equal reads four bytes from data_ without a bounds check of its own, so this has to
    // come first.
    Need(kSignature.size(), "signature");
    if (!std::equal(kSignature.begin(), kSignature.end(), data_.begin() + pos_))
        Fail("signature", "not a component stream (no \"TPF0\")", pos_);
    pos_ += kSignature.size();
}

FormPrefix FormReader::ReadPrefix() {
    FormPrefix prefix;
    // A byte without the high nibble 0xF is the length of the class name and is left unread: 0x05
    // yields flags 0, while 0xF2 yields ffChildPos. At the end of the data the next read reports
    // the truncation.
    if (Remaining() == 0 || (data_[pos_] & 0xF0) != kPrefixMarker) return prefix;
    // Kept so that an error names the prefix byte itself, which Byte has passed by then.
    const std::size_t at = pos_;
    prefix.flags = Byte("object prefix") & 0x0F;
    if (prefix.flags & ~kKnownFlags)
        Fail("object prefix", "unknown flags " + std::to_string(prefix.flags), at);
    if (prefix.flags & ffChildPos) prefix.childPos = ReadInteger();
    return prefix;
}

// Reads no tag, only the length byte and the text. A zero length is a valid result here; callers
// decide whether it means an end or an error.
std::string FormReader::ReadStr(std::string_view what) {
    const std::size_t length = Byte(what);
    Need(length, what);
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return s;
}

TValueType FormReader::NextValueType() const {
    Need(1, "value type");
    const std::uint8_t tag = data_[pos_];
    // Gaps in the table count as unknown, so tags 15 to 19 fail just as 21 and above do, and the
    // cast below yields only values that the enum names.
    if (tag >= kValueTypeNames.size() || kValueTypeNames[tag].empty())
        Fail("value type", "unknown value type " + std::to_string(tag), pos_);
    return TValueType(tag);
}

TValueType FormReader::ReadValueType() {
    const TValueType type = NextValueType();
    // The peek has already established that one byte is left.
    ++pos_;
    return type;
}

// Consumes the tag even when it does not match, so the error uses the offset saved beforehand. The
// payload, if there is one, is left to the caller.
TValueType FormReader::Expect(std::initializer_list<TValueType> types, std::string_view what) {
    const std::size_t at = pos_;
    const TValueType type = ReadValueType();
    for (TValueType t : types)
        if (t == type) return type;
    Fail(what, "unexpected " + std::string(ValueTypeName(type)), at);
}

// One test serves three kinds of list: a 0 byte is vaNull among values, an empty name among
// properties and an empty class name among child objects. When the data runs out it throws rather
// than returning false, so the loops built on it cannot run past the end.
bool FormReader::EndOfList() const {
    Need(1, "list");
    return data_[pos_] == 0;
}

void FormReader::ReadListEnd() { Expect({TValueType::vaNull}, "end of list"); }

std::int32_t FormReader::ReadInteger() {
    const TValueType type = Expect({TValueType::vaInt8, TValueType::vaInt16, TValueType::vaInt32}, "integer");
    const std::size_t size = IntegerSize(type);
    Need(size, "integer");
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < size; ++i) raw |= std::uint32_t(data_[pos_ + i]) << (8 * i);
    pos_ += size;
    // Narrowing to the signed type restores the sign: the byte FF is 255 in raw and -1 as
    // std::int8_t. A 16-bit value is treated alike.
    if (size == 1) return std::int8_t(raw);
    if (size == 2) return std::int16_t(raw);
    return std::int32_t(raw);
}

// Only vaString has a one-byte length; the other two have a 32-bit one. The result does not tell
// which tag was read, so a caller that must know whether the text is UTF-8 peeks first, as
// ReadValueAt does.
std::string FormReader::ReadString() {
    if (Expect({TValueType::vaString, TValueType::vaLString, TValueType::vaUTF8String}, "string") ==
        TValueType::vaString)
        return ReadStr("string");
    const std::uint32_t length = Dword("long string length");
    const std::vector<std::uint8_t> bytes = Bytes(length, "long string");
    return {bytes.begin(), bytes.end()};
}

// The four constant tags have no text after them, so their names are supplied here; only vaIdent
// goes on to read a short string.
std::string FormReader::ReadIdent() {
    switch (Expect(
        {TValueType::vaIdent, TValueType::vaFalse, TValueType::vaTrue, TValueType::vaNil, TValueType::vaNull},
        "identifier")) {
        case TValueType::vaFalse:
            return "False";
        case TValueType::vaTrue:
            return "True";
        case TValueType::vaNil:
            return "nil";
        case TValueType::vaNull:
            return "Null";
        default:
            return ReadStr("identifier");
    }
}

bool FormReader::ReadBoolean() {
    return Expect({TValueType::vaFalse, TValueType::vaTrue}, "boolean") == TValueType::vaTrue;
}

std::vector<std::string> FormReader::ReadSet() {
    Expect({TValueType::vaSet}, "set");
    std::vector<std::string> names;
    // Each name is moved into the vector before the next read refills the variable. The empty
    // element that ends the set is consumed but not stored.
    for (std::string name = ReadStr("set element"); !name.empty(); name = ReadStr("set element"))
        names.push_back(std::move(name));
    return names;
}

std::vector<std::uint8_t> FormReader::ReadBinary() {
    auto data = ReadBinaryInPlace();
    return {data.begin(), data.end()};
}

// The span points into the bytes given to the constructor and is valid only as long as they are.
std::span<const std::uint8_t> FormReader::ReadBinaryInPlace() {
    Expect({TValueType::vaBinary}, "binary value");
    const std::uint32_t length = Dword("binary length");
    // Has to precede subspan, which does no range check.
    Need(length, "binary data");
    auto data = data_.subspan(pos_, length);
    pos_ += length;
    return data;
}

std::vector<std::uint8_t> FormReader::ReadExtended() {
    // No length is stored for this type, so the fixed size alone determines where the next value
    // begins.
    Expect({TValueType::vaExtended}, "extended value");
    return Bytes(kExtendedSize, "extended value");
}

FormValue FormReader::ReadValue() { return ReadValueAt(0); }

// Peeks at the tag without consuming it, because the reader for each type checks and consumes it
// through Expect. Taking the type from the peek also keeps vaString, vaLString and vaUTF8String
// apart.
FormValue FormReader::ReadValueAt(int depth) {
    // Depth starts at 0, so values at depths 0 to 64 are read and one at 65 is refused before any
    // of it is consumed.
    if (depth > kMaxDepth) Fail("value", "lists nested too deeply", pos_);
    FormValue value;
    value.type = NextValueType();
    switch (value.type) {
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
            value.integer = ReadInteger();
            break;
        case TValueType::vaString:
        case TValueType::vaLString:
        case TValueType::vaUTF8String:
            value.text = ReadString();
            break;
        case TValueType::vaIdent:
            value.text = ReadIdent();
            break;
        case TValueType::vaSet:
            value.names = ReadSet();
            break;
        case TValueType::vaBinary:
            if (binary_ == BinaryValues::Borrowed)
                value.borrowed = ReadBinaryInPlace();
            else
                value.bytes = ReadBinary();
            break;
        case TValueType::vaExtended:
            value.bytes = ReadExtended();
            break;
        case TValueType::vaList:
            value.items = ReadListItems(depth);
            break;
        case TValueType::vaCollection:
            value.collection = ReadCollectionItems(depth);
            break;
        case TValueType::vaNull:
            // The list loops test for the end before they ask for a value, so this is reached
            // where a value is required, for example after a property name.
            Fail("value", "end of list where a value belongs", pos_);
        default:
            // No other reader is called for these tags, so the tag byte has to be skipped here.
            ++pos_;
            break;  // vaFalse, vaTrue, vaNil carry no data
    }
    return value;
}

std::vector<FormValue> FormReader::ReadListItems(int depth) {
    Expect({TValueType::vaList}, "list");
    std::vector<FormValue> items;
    while (!EndOfList()) items.push_back(ReadValueAt(depth + 1));
    // The loop only peeked at the closing 0; this consumes it.
    ReadListEnd();
    return items;
}

std::vector<FormCollectionItem> FormReader::ReadCollectionItems(int depth) {
    Expect({TValueType::vaCollection}, "collection");
    std::vector<FormCollectionItem> items;
    while (!EndOfList()) items.push_back(ReadCollectionItem(depth + 1));
    ReadListEnd();
    return items;
}

// Values are read at the depth given, not one deeper: callers have already added the level for the
// object or collection item that owns the properties.
std::vector<FormProperty> FormReader::ReadProperties(int depth) {
    std::vector<FormProperty> properties;
    while (!EndOfList()) {
        std::string name = ReadStr("property name");
        properties.push_back({std::move(name), ReadValueAt(depth)});
    }
    ReadListEnd();
    return properties;
}

FormCollectionItem FormReader::ReadCollectionItem(int depth) {
    FormCollectionItem item;
    // An item starts with either an integer or vaList, so the peek decides. Without an integer the
    // index stays unset, which is distinct from a stored 0.
    if (IsInteger(NextValueType())) item.index = ReadInteger();
    Expect({TValueType::vaList}, "collection item");
    // This consumes the vaNull that ends the item; the one that ends the collection is left for
    // ReadCollectionItems.
    item.properties = ReadProperties(depth);
    return item;
}

FormObject FormReader::ReadObject() { return ReadObjectAt(0); }

// Objects and the values inside them share one depth count: the properties and children of an
// object at depth 3 are read at depth 4.
FormObject FormReader::ReadObjectAt(int depth) {
    if (depth > kMaxDepth) Fail("object", "objects nested too deeply", pos_);
    FormObject object;
    const FormPrefix prefix = ReadPrefix();
    object.flags = prefix.flags;
    object.childPos = prefix.childPos;
    // Taken after the prefix, so an empty class name is reported at its length byte.
    const std::size_t at = pos_;
    object.className = ReadStr("class name");
    if (object.className.empty()) Fail("class name", "empty class name", at);
    object.name = ReadStr("object name");
    object.properties = ReadProperties(depth + 1);
    while (!EndOfList()) object.children.push_back(ReadObjectAt(depth + 1));
    ReadListEnd();
    return object;
}

// The reader runs in its default copying mode, so the returned tree holds its own binary data and
// does not depend on the input bytes afterwards.
FormObject ReadFormStream(std::span<const std::uint8_t> data) {
    FormReader reader(data);
    reader.ReadSignature();
    FormObject root = reader.ReadObject();
    if (!reader.AtEnd())
        throw FormStreamError("form stream: " + std::to_string(reader.Remaining()) +
                              " bytes after the root object at offset " + std::to_string(reader.Position()));
    return root;
}

// ---- writing

void FormWriter::Dword(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(std::uint8_t(v >> (8 * i)));
}

void FormWriter::WriteSignature() {
    for (std::uint8_t b : kSignature) out_.push_back(b);
}

// A childPos is dropped unless ffChildPos is set, so it reads back as 0 in that case.
void FormWriter::WritePrefix(const FormPrefix& prefix) {
    if (prefix.flags == 0) return;
    if (prefix.flags & ~kKnownFlags) WriteFail("object prefix flags " + std::to_string(prefix.flags));
    out_.push_back(kPrefixMarker | prefix.flags);
    if (prefix.flags & ffChildPos) WriteInteger(prefix.childPos);
}

void FormWriter::WriteStr(std::string_view s, std::string_view what) {
    // Without this check the cast below would wrap: a length of 256 would be stored as 0 and read
    // as an empty string.
    if (s.size() > kMaxShortString)
        WriteFail(std::string(what) + " of " + std::to_string(s.size()) + " bytes as a short string");
    out_.push_back(std::uint8_t(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
}

// Chooses the width from the value alone. Child positions and item orders go through here, so one
// that was read as vaInt16 5 is written as vaInt8; a FormValue passed to WriteValue keeps its own
// tag.
void FormWriter::WriteInteger(std::int32_t v) { WriteValue(FormValue::Integer(v)); }

void FormWriter::WriteString(std::string_view s) { WriteValue(FormValue::String(std::string(s))); }

// Writes the text under vaIdent whatever it says: "True" given here does not become the vaTrue
// tag.
void FormWriter::WriteIdent(std::string_view name) {
    if (name.empty()) WriteFail("an empty identifier");
    WriteValueType(TValueType::vaIdent);
    WriteStr(name, "identifier");
}

// When a name is refused, the tag and the names before it are already in out_, so a writer that
// has thrown holds a partial value.
void FormWriter::WriteSet(const std::vector<std::string>& names) {
    WriteValueType(TValueType::vaSet);
    for (const std::string& name : names) {
        if (name.empty()) WriteFail("an empty set element");  // it would read as the set's end
        WriteStr(name, "set element");
    }
    // An empty short string is a single 0 byte, the mark at which ReadSet stops.
    WriteStr("", "set end");
}

// The bytes must not be a view of this writer's own buffer, because appending can reallocate it.
void FormWriter::WriteBinary(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) WriteFail("binary data past 4 GiB");
    WriteValueType(TValueType::vaBinary);
    Dword(std::uint32_t(bytes.size()));
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

// Writes the closing 0 but no opening tag: an object's properties have none, and WriteCollection
// puts vaList in front of an item's.
void FormWriter::Properties(const std::vector<FormProperty>& properties) {
    for (const FormProperty& property : properties) {
        if (property.name.empty()) WriteFail("a property without a name");  // it would read as the end
        WriteStr(property.name, "property name");
        WriteValue(property.value);
    }
    WriteListEnd();
}

// Keeps the tag it is given even if a smaller one would do, and throws if the value does not fit,
// such as 300 as vaInt8. For example, -2 as vaInt16 is stored as FE FF.
void FormWriter::WriteSizedInteger(TValueType type, std::int32_t v) {
    if (!FitsInteger(type, v)) WriteFail(std::to_string(v) + " as " + std::string(ValueTypeName(type)));
    WriteValueType(type);
    for (std::size_t i = 0; i < IntegerSize(type); ++i)
        out_.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
}

void FormWriter::WriteLongString(std::string_view s, TValueType type) {
    if (s.size() > std::numeric_limits<std::uint32_t>::max()) WriteFail("a string past 4 GiB");
    WriteValueType(type);
    Dword(std::uint32_t(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
}

void FormWriter::WriteExtended(std::span<const std::uint8_t> bytes) {
    // The reader takes exactly this many bytes without a stored length, so any other size would
    // shift everything after it.
    if (bytes.size() != kExtendedSize) WriteFail("an extended value that is not 10 bytes");
    WriteValueType(TValueType::vaExtended);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void FormWriter::WriteList(const std::vector<FormValue>& items) {
    WriteValueType(TValueType::vaList);
    // An item of type vaNull would end the list early on reading; WriteValue refuses it.
    for (const FormValue& item : items) WriteValue(item);
    WriteListEnd();
}

void FormWriter::WriteCollection(const std::vector<FormCollectionItem>& items) {
    WriteValueType(TValueType::vaCollection);
    for (const FormCollectionItem& item : items) {
        if (item.index) WriteInteger(*item.index);
        WriteValueType(TValueType::vaList);
        Properties(item.properties);
    }
    WriteListEnd();
}

// The counterpart of ReadValueAt: the tag alone selects which member is written, and the others
// are ignored.
void FormWriter::WriteValue(const FormValue& value) {
    switch (value.type) {
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
            return WriteSizedInteger(value.type, value.integer);
        case TValueType::vaString:
            WriteValueType(value.type);
            // The tag is not switched to vaLString for long text; a vaString of more than 255
            // bytes throws here.
            return WriteStr(value.text, "string");
        case TValueType::vaLString:
        case TValueType::vaUTF8String:
            return WriteLongString(value.text, value.type);
        case TValueType::vaIdent:
            return WriteIdent(value.text);
        case TValueType::vaSet:
            return WriteSet(value.names);
        case TValueType::vaBinary:
            return WriteBinary(value.Data());
        case TValueType::vaExtended:
            return WriteExtended(value.bytes);
        case TValueType::vaList:
            return WriteList(value.items);
        case TValueType::vaCollection:
            return WriteCollection(value.collection);
        case TValueType::vaFalse:
        case TValueType::vaTrue:
        case TValueType::vaNil:
            return WriteValueType(value.type);
        // Reached by vaNull, which is an end mark and not a value, and by tags outside the enum.
        default:
            WriteFail("a value of type " + std::string(ValueTypeName(value.type)));
    }
}

// Writes the parts in the order ReadObjectAt expects. An empty class name is refused because its 0
// length would end the parent's list of children. An unnamed TForm without flags, properties or
// children becomes 05, the five letters, then 00 for the name, 00 for the properties and 00 for
// the children.
void FormWriter::WriteObject(const FormObject& object) {
    // A class name of 240 bytes or more would read back as a prefix byte.
    if (object.className.empty() || object.className.size() >= kPrefixMarker)
        WriteFail("class name of " + std::to_string(object.className.size()) + " bytes");
    WritePrefix({object.flags, object.childPos});
    WriteStr(object.className, "class name");
    WriteStr(object.name, "object name");
    Properties(object.properties);
    for (const FormObject& child : object.children) WriteObject(child);
    WriteListEnd();
}

std::vector<std::uint8_t> WriteFormStream(const FormObject& root) {
    FormWriter writer;
    writer.WriteSignature();
    writer.WriteObject(root);
    // Bytes() gives a reference into the local writer; returning by value copies the buffer before
    // the writer is destroyed.
    return writer.Bytes();
}

}  // namespace formats
