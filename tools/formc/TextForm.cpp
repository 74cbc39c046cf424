// Lexer, parser and writer of the text form. The parser reads the whole text into an object tree,
// resolving bitmap(...) and imagelist(...) by reading their files; every fault names its line and
// column. Keywords and the words True, False and nil are matched ignoring case.
#include "tools/formc/TextForm.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "tools/formc/FileForms.h"
#include "win/Text.h"

namespace formc {
namespace {

// Converts between the text form and a tree of form objects, in both directions. Reading is
// recursive descent: the parser pulls tokens from the lexer on demand and looks just one token
// ahead, except inside a binary value, where it lets the lexer read raw hex digits. Writing walks
// the tree once, appending to a single string, and refuses names and values that the reader would
// take for something else or could not read. File forms are resolved while parsing, so the tree
// holds only their bytes and the writer puts them out as hex. Parser and writer objects each serve
// one call, since their results are moved out.
constexpr int kMaxDepth = 64;
constexpr std::size_t kHexBytesPerLine = 32;

// Both counts start at 1. A column is a byte, not a character: a two-byte UTF-8 character moves it
// by 2, and a tab by 1.
struct Position {
    int line = 1;
    int column = 1;
};

enum class TokenKind { Ident, Integer, String, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // the word, the decoded string (UTF-8) or the symbol
    std::int32_t number = 0;
    Position at;
};

// Folds ASCII letters only, whatever the locale, so keyword matching does not depend on the
// machine.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (Lower(c) >= 'a' && Lower(c) <= 'f') return Lower(c) - 'a' + 10;
    return -1;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// These three words open an object, so they cannot be property names; TextWriter::Property refuses
// them for that reason. The word "end" is tested separately.
bool IsObjectKeyword(std::string_view word) {
    return SameWord(word, "object") || SameWord(word, "inherited") || SameWord(word, "inline");
}

// "#code" for a byte; appended piecewise, as GCC 12 warns falsely about "literal" + std::string.
std::string CodeText(char c) {
    std::string text(1, '#');
    // The cast keeps bytes above 127 positive where char is signed: 0xE9 gives "#233", not "#-23".
    text += std::to_string(int(static_cast<unsigned char>(c)));
    return text;
}

std::string Printable(char c) {
    if (c >= 32 && c < 127) return std::string{'\'', c, '\''};
    return CodeText(c);
}

// A string goes into the stream as Latin-1 where it can, as the classic stream stores its strings (so
// that a layout without other characters keeps its bytes), else as UTF-8.
formats::FormValue StreamString(const std::string& utf8) {
    // The round trip is the test: a character that Latin-1 lacks cannot come back unchanged, so
    // one such character sends the whole string out as UTF-8.
    const std::string latin1 = win::Latin1FromUtf8(utf8);
    if (win::Utf8FromLatin1(latin1) == utf8) return formats::FormValue::String(latin1);
    return formats::FormValue::Utf8String(utf8);
}

// Keeps a view of the text, which must outlive the lexer, but its own copy of the source name. It
// never looks back: each call to Next or HexBody continues where the last one stopped.
class Lexer {
public:
    Lexer(std::string_view text, const std::string& sourceName) : text_(text), source_(sourceName) {}

    // Being noreturn, it can end a function that returns a value, as in Next, without a return
    // statement after it.
    [[noreturn]] void Fail(Position at, const std::string& why) const {
        throw TextFormError(source_ + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                            why);
    }

    Token Next() {
        SkipSpace();
        const Position at = here_;
        if (AtEnd()) return {TokenKind::End, "", 0, at};
        const char c = Peek();
        // A minus sign counts only as the start of a number, directly before a digit or '$'.
        // Standing alone or before a space it falls through to the error below.
        if (IsDigit(c) || c == '$' || (c == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) return Number(at);
        if (IsLetter(c)) return Word(at);
        if (c == '\'' || c == '#') return String(at);
        if (std::string_view("=:[],(){}+").find(c) != std::string_view::npos) {
            Get();
            return {TokenKind::Symbol, std::string(1, c), 0, at};
        }
        Fail(at, "unexpected character " + Printable(c));
    }

    // Called just after a '{': the hex digits up to and including the closing '}'.
    std::vector<std::uint8_t> HexBody(Position open) {
        std::vector<std::uint8_t> bytes;
        int pending = -1;
        for (;;) {
            // Space may stand anywhere, even between the two digits of one byte: "4 1" is the byte
            // 0x41.
            SkipSpace();
            if (AtEnd()) Fail(open, "unterminated binary value (no closing '}')");
            const Position at = here_;
            const char c = Get();
            if (c == '}') break;
            const int nibble = HexValue(c);
            if (nibble < 0) Fail(at, "bad hex digit " + Printable(c) + " in binary value");
            if (pending < 0) {
                pending = nibble;
            } else {
                // The first digit is the high half: '4' then '1' gives 4 << 4 | 1 = 0x41.
                bytes.push_back(std::uint8_t(pending << 4 | nibble));
                pending = -1;
            }
        }
        if (pending >= 0) Fail(open, "odd number of hex digits in binary value");
        return bytes;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const {
        // The NUL returned past the end is no digit, letter or quote, so the scanning loops stop
        // there without testing for the end themselves.
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    // Does not check for the end, so callers must have looked first. It is the one place that
    // moves pos_, which keeps the position in step with it.
    char Get() {
        const char c = text_[pos_++];
        if (c == '\n') {
            ++here_.line;
            here_.column = 1;
        } else {
            ++here_.column;
        }
        return c;
    }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek())) Get();
    }

    // Decimal or $hex digits; the value must fit 32 bits signed.
    std::int64_t Digits(Position at, bool hex, std::int64_t limit) {
        std::int64_t value = 0;
        int count = 0;
        for (; hex ? HexValue(Peek()) >= 0 : IsDigit(Peek()); ++count) {
            value = value * (hex ? 16 : 10) + HexValue(Get());
            // Checked after every digit, so the value stays at or below the limit before the next
            // multiplication and 64 bits cannot overflow, however many digits follow.
            if (value > limit) Fail(at, "number is out of range");
        }
        if (count == 0) Fail(at, "expected digits");
        // Rejects "12ab" as one bad number instead of reading it as 12 followed by the word "ab".
        if (IsLetter(Peek())) Fail(here_, "unexpected character " + Printable(Peek()) + " in number");
        return value;
    }

    Token Number(Position at) {
        const bool negative = Peek() == '-';
        if (negative) Get();
        const bool hex = Peek() == '$';
        if (hex) Get();
        // The limits differ by notation: decimal goes up to 2147483647, a negative number down to
        // -2147483648, and plain hex covers all 32-bit patterns. So $FFFFFFFF is accepted, and the
        // casts below turn it into -1.
        const std::int64_t magnitude = Digits(at, hex,
                                              negative ? 0x80000000LL
                                              : hex    ? 0xFFFFFFFFLL
                                                       : 0x7FFFFFFFLL);
        const std::int64_t value = negative ? -magnitude : magnitude;
        return {TokenKind::Integer, "", std::int32_t(std::uint32_t(value)), at};
    }

    // Dots and digits may follow the first letter, so "Font.Name" is a single word and a dotted
    // property name needs no handling in the parser.
    Token Word(Position at) {
        std::string word;
        while (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '.') word += Get();
        return {TokenKind::Ident, word, 0, at};
    }

    // Quoted runs and #nn codes written next to each other make one string.
    Token String(Position at) {
        std::string value;
        // 'a'#13#10'b' is one token of four characters. A space ends the token; pieces further
        // apart need the '+' handled in StringValue.
        while (Peek() == '\'' || Peek() == '#') {
            if (Peek() == '\'')
                QuotedRun(at, value);
            else
                CharCode(value);
        }
        return {TokenKind::String, value, 0, at};
    }

    // The bytes inside quotes are UTF-8, or Latin-1 where they are not UTF-8 (see win/Text.h).
    void QuotedRun(Position start, std::string& out) {
        Get();
        std::string raw;
        for (;;) {
            // A quoted run cannot cross a line end. The fault is placed at the start of the whole
            // string token, where the reader can find it.
            if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail(start, "unterminated string");
            const char c = Get();
            if (c != '\'') {
                // Two quotes in a row stand for one: 'it''s' reads as it's.
                raw += c;
            } else if (Peek() == '\'') {
                raw += Get();
            } else {
                break;
            }
        }
        // Decoded only once the run is complete, because a character may take several bytes. The
        // output is UTF-8 whichever encoding the bytes were in.
        for (std::size_t at = 0; at < raw.size();) out += win::Utf8(win::NextCharacter(raw, at));
    }

    void CharCode(std::string& out) {
        const Position at = here_;
        Get();
        const bool hex = Peek() == '$';
        if (hex) Get();
        if (hex ? HexValue(Peek()) < 0 : !IsDigit(Peek())) Fail(at, "expected a character code after '#'");
        std::int64_t code = 0;
        while (hex ? HexValue(Peek()) >= 0 : IsDigit(Peek())) {
            code = code * (hex ? 16 : 10) + HexValue(Get());
            // Testing inside the loop also keeps a long row of digits from overflowing.
            if (code > 0x10FFFF) Fail(at, "character code is beyond U+10FFFF");
        }
        // Surrogates are halves of UTF-16 pairs and have no valid UTF-8 encoding.
        if (code >= 0xD800 && code <= 0xDFFF) Fail(at, "character code is a surrogate");
        out += win::Utf8(char32_t(code));
    }

    std::string_view text_;
    std::string source_;
    std::size_t pos_ = 0;
    Position here_;
};

std::string Describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::Ident:
            return "'" + token.text + "'";
        case TokenKind::Integer:
            return "number " + std::to_string(token.number);
        case TokenKind::String:
            return "a string";
        case TokenKind::Symbol:
            return "'" + token.text + "'";
        default:
            return "end of file";
    }
}

// Between methods, token_ is the first token not yet consumed. Each parsing method starts on its
// own first token and leaves token_ on the one after its last. The options are held by reference
// and must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, const ParseOptions& options)
        : lexer_(text, options.sourceName), options_(options) {}

    ParsedForm Parse() {
        // Loads the first token, which Object expects to find in token_.
        Advance();
        result_.root = Object(0);
        if (token_.kind != TokenKind::End) Fail("unexpected " + Describe(token_) + " after the final 'end'");
        return std::move(result_);
    }

private:
    [[noreturn]] void Fail(const std::string& why) const { lexer_.Fail(token_.at, why); }
    void Advance() { token_ = lexer_.Next(); }
    bool IsSymbol(char c) const { return token_.kind == TokenKind::Symbol && token_.text[0] == c; }
    bool IsWord(std::string_view word) const {
        return token_.kind == TokenKind::Ident && SameWord(token_.text, word);
    }

    void ExpectSymbol(char c, std::string_view context) {
        if (!IsSymbol(c))
            Fail("expected '" + std::string(1, c) + "' " + std::string(context) + ", found " +
                 Describe(token_));
        Advance();
    }
    Token Expect(TokenKind kind, std::string_view what) {
        if (token_.kind != kind) Fail("expected " + std::string(what) + ", found " + Describe(token_));
        // Copied because Advance overwrites token_.
        Token token = token_;
        Advance();
        return token;
    }

    formats::FormObject Object(int depth) {
        // Object and Body call each other for every level, so this bounds the stack that a text
        // can use. The root is depth 0, so 64 levels below it are accepted and the next is
        // refused.
        if (depth > kMaxDepth) Fail("objects nested too deeply");
        if (token_.kind != TokenKind::Ident || !IsObjectKeyword(token_.text))
            Fail("expected 'object', found " + Describe(token_));
        const Token start = token_;
        formats::FormObject object;
        object.flags = SameWord(start.text, "inherited") ? formats::ffInherited
                       : SameWord(start.text, "inline")  ? formats::ffInline
                                                         : 0;
        Advance();
        Header(object);
        Body(object, start, depth);
        return object;
    }

    // "Name: Class", or "Class" alone for an unnamed object, then an optional "[position]".
    void Header(formats::FormObject& object) {
        // Whether this word is the name or the class shows only at the next token. Without a colon
        // it moves to className and the name is left empty.
        object.name = Expect(TokenKind::Ident, "an object name").text;
        if (IsSymbol(':')) {
            Advance();
            object.className = Expect(TokenKind::Ident, "a class name").text;
        } else {
            object.className = std::exchange(object.name, "");
        }
        if (IsSymbol('[')) {
            Advance();
            // Added to the flags, not assigned, as Object may already have set inherited or
            // inline.
            object.flags |= formats::ffChildPos;
            object.childPos = Expect(TokenKind::Integer, "a child position").number;
            ExpectSymbol(']', "after the child position");
        }
    }

    void Body(formats::FormObject& object, const Token& start, int depth) {
        for (;;) {
            if (token_.kind == TokenKind::End)
                Fail("missing 'end' for object '" + (object.name.empty() ? object.className : object.name) +
                     "' begun at line " + std::to_string(start.at.line));
            if (IsWord("end")) break;
            // Must come before the plain identifier case, since the lexer delivers keywords as
            // identifiers too.
            if (token_.kind == TokenKind::Ident && IsObjectKeyword(token_.text)) {
                object.children.push_back(Object(depth + 1));
            } else if (token_.kind == TokenKind::Ident) {
                // Keeps the order in which TextWriter::Object puts them out: all properties, then
                // the children.
                if (!object.children.empty()) Fail("property '" + token_.text + "' after a child object");
                object.properties.push_back(Property());
            } else {
                Fail("expected a property, 'object' or 'end', found " + Describe(token_));
            }
        }
        // Consumes the 'end'. After the root's, this loads the token that Parse checks for the end
        // of the text.
        Advance();
    }

    formats::FormProperty Property() {
        // Body has already made sure that the current token is an identifier.
        formats::FormProperty property{token_.text, {}};
        Advance();
        ExpectSymbol('=', "after property name '" + property.name + "'");
        property.value = Value();
        return property;
    }

    formats::FormValue Value() {
        const Token token = token_;
        switch (token.kind) {
            case TokenKind::Integer:
                Advance();
                return formats::FormValue::Integer(token.number);
            case TokenKind::String:
                return StringValue();
            case TokenKind::Ident:
                return WordValue();
            default:
                break;
        }
        if (IsSymbol('[')) return SetValue();
        if (IsSymbol('{')) {  // the lexer stands just after the '{'
            // There must be no Advance before this call: it would read the first digits as a
            // number or a word. HexBody stops after the '}', so the Advance below loads the token
            // that follows the value.
            formats::FormValue value = formats::FormValue::Binary(lexer_.HexBody(token.at));
            Advance();
            return value;
        }
        Fail("expected a value, found " + Describe(token_));
    }

    formats::FormValue StringValue() {
        std::string text = token_.text;
        Advance();
        while (IsSymbol('+')) {
            Advance();
            text += Expect(TokenKind::String, "a string after '+'").text;
        }
        // The encoding is chosen after joining, so all the pieces share one: a CJK character in
        // the last piece makes the whole value UTF-8.
        return StreamString(text);
    }

    formats::FormValue WordValue() {
        const Token word = token_;
        Advance();
        if (SameWord(word.text, "True") || SameWord(word.text, "False"))
            return formats::FormValue::Boolean(SameWord(word.text, "True"));
        if (SameWord(word.text, "nil")) {
            formats::FormValue nil;
            nil.type = formats::TValueType::vaNil;
            return nil;
        }
        // Only a parenthesis makes a file form, so an identifier that happens to be called bitmap
        // stays an identifier.
        if (!IsSymbol('(')) return formats::FormValue::Ident(word.text);
        if (SameWord(word.text, "bitmap")) return BitmapForm();
        if (SameWord(word.text, "imagelist")) return ImageListForm();
        // Uses the saved word's position, because token_ is already on the parenthesis.
        lexer_.Fail(word.at, "unknown file form '" + word.text + "' (expected bitmap or imagelist)");
    }

    formats::FormValue SetValue() {
        Advance();
        std::vector<std::string> names;
        // "[]" is a valid empty set, but a comma must be followed by another element, so "[a,]" is
        // refused.
        if (!IsSymbol(']')) {
            names.push_back(Expect(TokenKind::Ident, "a set element").text);
            while (IsSymbol(',')) {
                Advance();
                names.push_back(Expect(TokenKind::Ident, "a set element").text);
            }
        }
        ExpectSymbol(']', "to close the set");
        return formats::FormValue::Set(std::move(names));
    }

    formats::FormValue BitmapForm() {
        Advance();
        const Token path = Expect(TokenKind::String, "a file name");
        ExpectSymbol(')', "after the file name");
        // The file is read inside the callback, after the closing parenthesis has been checked, so
        // a syntax fault in the form is reported before the file is touched.
        return FromFiles(path, [&] { return BitmapPictureData(ReadFile(path)); });
    }

    formats::FormValue ImageListForm() {
        Advance();
        const Token colour = Expect(TokenKind::String, "the colour strip's file name");
        ExpectSymbol(',', "after the colour strip");
        const Token mask = Expect(TokenKind::String, "the mask strip's file name");
        ExpectSymbol(',', "after the mask strip");
        const Token allocBy = Expect(TokenKind::Integer, "the allocation step");
        ExpectSymbol(')', "after the allocation step");
        // Faults in either strip's contents, or in the allocation step, are reported at the colour
        // strip's name; the message tells which input is meant. A file that cannot be read is
        // reported at its own name.
        return FromFiles(colour, [&] {
            // Read in a statement of its own because the order in which arguments are evaluated is
            // unspecified; this way the colour file comes before the mask in filesRead.
            const std::vector<std::uint8_t> colourBmp = ReadFile(colour);
            return ImageListFromStrips(colourBmp, ReadFile(mask), allocBy.number);
        });
    }

    template <typename Build>
    formats::FormValue FromFiles(const Token& at, Build build) {
        try {
            return formats::FormValue::Binary(build());
        } catch (const FileFormError& e) {
            lexer_.Fail(at.at, e.what());
        }
    }

    std::vector<std::uint8_t> ReadFile(const Token& path) {
        // Names are relative to baseDir, but an absolute path replaces it, as operator/ does for
        // paths.
        const std::filesystem::path full = options_.baseDir / path.text;
        std::error_code error;
        std::ifstream in;
        // Refuses directories, which some systems let a stream open. The error_code overload makes
        // a missing file reach the message below instead of throwing.
        if (std::filesystem::is_regular_file(full, error)) in.open(full, std::ios::binary);
        if (!in.is_open() || !in)
            lexer_.Fail(path.at, "cannot read file '" + path.text + "' (looked for " + full.string() + ")");
        // Added on each reading, so a file used twice in the text is listed twice.
        result_.filesRead.push_back(full);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return bytes;
    }

    Lexer lexer_;
    const ParseOptions& options_;
    Token token_;
    ParsedForm result_;
};

// ---- writing

bool IsWordText(std::string_view s) {
    if (s.empty() || !IsLetter(s[0])) return false;
    for (char c : s)
        if (!IsLetter(c) && !IsDigit(c) && c != '.') return false;
    return true;
}

class TextWriter {
public:
    std::string Write(const formats::FormObject& root) {
        Object(root, 0);
        return std::move(out_);
    }

private:
    static std::string Word(std::string_view s, std::string_view what) {
        if (!IsWordText(s))
            throw TextFormError("cannot write " + std::string(what) + " '" + std::string(s) + "' as a word");
        return std::string(s);
    }

    void Object(const formats::FormObject& object, int indent) {
        // The text has room for one keyword, so one of the two flags would be lost.
        if ((object.flags & formats::ffInherited) && (object.flags & formats::ffInline))
            throw TextFormError("object '" + object.name + "' is both inherited and inline");
        out_ += std::string(indent, ' ');
        out_ += object.flags & formats::ffInline      ? "inline "
                : object.flags & formats::ffInherited ? "inherited "
                                                      : "object ";
        if (!object.name.empty()) out_ += Word(object.name, "object name") + ": ";
        out_ += Word(object.className, "class name");
        if (object.flags & formats::ffChildPos) out_ += " [" + std::to_string(object.childPos) + "]";
        out_ += '\n';
        for (const formats::FormProperty& property : object.properties) Property(property, indent + 2);
        for (const formats::FormObject& child : object.children) Object(child, indent + 2);
        out_ += std::string(indent, ' ') + "end\n";
    }

    void Property(const formats::FormProperty& property, int indent) {
        // Body would take such a name for the start of a child object or the end of this one.
        if (IsObjectKeyword(property.name) || SameWord(property.name, "end"))
            throw TextFormError("cannot write a property named '" + property.name + "'");
        out_ += std::string(indent, ' ') + Word(property.name, "property name") + " = ";
        Value(property.value, indent);
        out_ += '\n';
    }

    void Value(const formats::FormValue& value, int indent) {
        using formats::TValueType;
        switch (value.type) {
            // All three widths are written alike, so the text does not record which one the value
            // had.
            case TValueType::vaInt8:
            case TValueType::vaInt16:
            case TValueType::vaInt32:
                out_ += std::to_string(value.integer);
                break;
            case TValueType::vaString:
            case TValueType::vaLString:
                // Quoted expects UTF-8, while these two types hold Latin-1.
                Quoted(win::Utf8FromLatin1(value.text));
                break;
            case TValueType::vaUTF8String:
                Quoted(value.text);
                break;
            case TValueType::vaIdent:
                Ident(value.text);
                break;
            case TValueType::vaFalse:
                out_ += "False";
                break;
            case TValueType::vaTrue:
                out_ += "True";
                break;
            case TValueType::vaNil:
                out_ += "nil";
                break;
            case TValueType::vaSet:
                Set(value.names);
                break;
            case TValueType::vaBinary:
                Hex(value.bytes, indent + 2);
                break;
            default:
                throw TextFormError("the text form cannot hold a value of type " +
                                    std::string(formats::ValueTypeName(value.type)));
        }
    }

    void Ident(const std::string& name) {
        // WordValue tests for these constants before it considers an identifier. Set elements need
        // no such check, because SetValue takes any word as a name.
        if (SameWord(name, "True") || SameWord(name, "False") || SameWord(name, "nil"))
            throw TextFormError("cannot write the identifier '" + name + "': it would read as a constant");
        out_ += Word(name, "identifier");
    }

    void Set(const std::vector<std::string>& names) {
        out_ += '[';
        for (std::size_t i = 0; i < names.size(); ++i)
            out_ += (i ? ", " : "") + Word(names[i], "set element");
        out_ += ']';
    }

    // UTF-8 text: printable ASCII inside quotes, every other character as #code (its code point).
    void Quoted(const std::string& text) {
        bool open = false;
        for (std::size_t at = 0; at < text.size();) {
            const char32_t c = win::NextCharacter(text, at);
            const bool printable = c >= 32 && c < 127;
            // A quote is written only where printable and coded characters meet: a, CR, LF, b
            // becomes 'a'#13#10'b'. A code is thus followed by '#', a quote or the end of the
            // string, so a digit in the text cannot run into it.
            if (printable != open) {
                out_ += '\'';
                open = printable;
            }
            if (c == '\'')
                out_ += "''";
            else if (printable)
                out_ += char(c);
            else
                out_ += '#' + std::to_string(unsigned(c));
        }
        // Closes a run that is still open. An empty string never enters the loop and needs both
        // quotes here, or nothing would stand after the '='.
        if (open || text.empty()) out_ += text.empty() ? "''" : "'";
    }

    void Hex(const std::vector<std::uint8_t>& bytes, int indent) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        out_ += '{';
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Each row starts on a new line: 70 bytes give rows of 32, 32 and 6, with the brace
            // right after the last digit. No bytes give "{}", which HexBody reads as an empty
            // value.
            if (i % kHexBytesPerLine == 0) out_ += '\n' + std::string(indent, ' ');
            out_ += kDigits[bytes[i] >> 4];
            out_ += kDigits[bytes[i] & 15];
        }
        out_ += '}';
    }

    std::string out_;
};

}  // namespace

ParsedForm ParseTextForm(std::string_view text, const ParseOptions& options) {
    // The parser lives only for this expression, so text and options need to last no longer than
    // the call. A fault leaves as an exception, without a partial tree.
    return Parser(text, options).Parse();
}

std::string WriteTextForm(const formats::FormObject& root) { return TextWriter().Write(root); }

}  // namespace formc
