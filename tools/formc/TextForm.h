// The text form of a component stream: parsing it into an object tree and writing a tree back.
//
//   object Form1: TForm1            ('inherited' / 'inline' set the prefix flags, '[n]' the child position)
//     Caption = 'It''s'#13'here'    strings: quoted runs and #nn codes, joined; '+' continues a string
//     Font.Style = [fsBold]         sets; integers; identifiers; True, False, nil; { hex } binary
//     Picture.Data = bitmap('art/banner.bmp')
//     Bitmap = imagelist('art/glyphs.bmp', 'art/glyphs-mask.bmp', 8)
//   end
//
// Writing produces the canonical text: two spaces per level, one property a line, binary values as
// hex blocks of 64 digits a line. Parsing canonical text and writing it again gives the same bytes.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormStream.h"

namespace formc {

// A fault in the text, with "file:line:column: " in front of the message.
class TextFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParseOptions {
    std::string sourceName = "<text>";    // for error messages
    std::filesystem::path baseDir = ".";  // where the paths of bitmap(...) and imagelist(...) start
};

struct ParsedForm {
    formats::FormObject root;
    std::vector<std::filesystem::path> filesRead;  // the files named by file-based values
};

ParsedForm ParseTextForm(std::string_view text, const ParseOptions& options);

// Throws TextFormError for values the text form has no syntax for (lists, collections, extended).
std::string WriteTextForm(const formats::FormObject& root);

}  // namespace formc
