// Broken launcher descriptions: launcherc names the file and line of each fault with its message and
// refuses the file with exit code 1 (2 for a wrong command line); an installer that is a Windows
// program is only a warning. make-medium --config refuses the same files before it writes anything.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "DescriptionSupport.h"
#include "tools/png/WritePng.h"

namespace descriptiontest {
namespace {

// One row of the fault table. The test calls description first, writes the text it returns as
// d.ini, and then compares code and output with what launcherc gives back.
struct Case {
    const char* name;
    // It gets the scratch folder by const reference, yet it can still add pictures or change files
    // there, because Write is const and the folder's path is open to it.
    std::function<std::string(const Scratch&)> description;  // may prepare the scratch folder too
    int code;
    // The text is compared as a whole, so a second message or a missing newline fails the case. An
    // empty string means that launcherc must print nothing.
    std::string output;  // all launcherc prints; {N} stands for a number, {*} for the rest of a line
};

#define GREEK "\xCE\x9A\xCE\xBB\xCE\xB5\xCE\xAF\xCF\x83\xCE\xB9\xCE\xBC\xCE\xBF"  // Κλείσιμο

// A description of many keys, each of them unknown: it is read, and every key named, in a moment.
constexpr int kManyKeys = 100000;
std::string ManyKeys() {
    std::string text = kValid;
    for (int i = 0; i < kManyKeys; ++i) text += "Key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    return text;
}
// Line numbers run from 31 for Key0 to 100030 for Key99999. A change in the length of kValid or in
// its last section must be followed here.
std::string ManyKeysOutput() {
    std::string output;
    for (int i = 0; i < kManyKeys; ++i)
        output +=
            "d.ini:" + std::to_string(31 + i) + ": unknown key 'Key" + std::to_string(i) + "' in [Exit]\n";
    return output;
}

// A PNG whose header claims 4096x4096 and which holds no pixel data: it can be measured, not decoded.
std::string HugePngHeader() {
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 13,  10,   26,   10,   0,    0, 0,  13,
                                 'I',  'H', 'D', 'R', 0,   0,    16,   0,    0,    0, 16, 0,
                                 8,    2,   0,   0,   0,   0x7D, 0xC1, 0xB3, 0x40, 0, 0,  0,
                                 0,    'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    // The string is built from the array's two ends because the bytes include zeros; a constructor
    // that takes a C string would stop at the first of them.
    return std::string(std::begin(png), std::end(png));
}

// A photograph's kind of picture, smooth colours with grain, more than a table of 14 keeps.
std::uint32_t PhotoPixel(int x, int y) {
    // The unsigned products wrap without undefined behaviour, and the shift by 27 keeps the top
    // five bits, a value from 0 to 31. No random source is involved, so the picture is the same in
    // each run.
    const unsigned grain = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 27;
    // Subtracting 16 turns the grain into -16 to 15. With a wave of 228 at most, a channel reaches
    // 228 + 31 - 16 = 243; the clamp holds it within a byte so that it cannot spill into its
    // neighbour when shifted.
    auto channel = [grain](double v) { return std::uint32_t(std::clamp(int(v) + int(grain) - 16, 0, 255)); };
    // The three waves have different periods and directions, so the channels drift apart and give
    // many distinct colours. All three share one grain value for a pixel.
    return channel(128 + 100 * std::sin(x / 23.0)) << 16 |
           channel(128 + 100 * std::sin(y / 17.0 + x / 40.0)) << 8 |
           channel(128 + 90 * std::cos((x + y) / 31.0));
}

const Case kCases[] = {
    {"unknown_section", [](const Scratch&) { return std::string(kValid) + "[Sounds]\nClick = click.wav\n"; },
     1, "d.ini:31: unknown section [Sounds]\n"},
    {"unknown_key", [](const Scratch&) { return Replaced(kValid, "; no Hint", "Tooltip = Acme"); }, 1,
     "d.ini:18: unknown key 'Tooltip' in [Product]\n"},
    {"hint",
     [](const Scratch&) {
         return Replaced(kValid, "; no Hint: it is never shown", "Hint = Acme: tools that fit");
     },
     0, "d.ini:18: warning: 'Hint' is never shown: the layout keeps it with its hints off\n"},
    {"not_a_line", [](const Scratch&) { return Replaced(kValid, "Text = #1A3C8C", "Text #1A3C8C"); }, 1,
     "d.ini:10: expected '[Section]' or 'Key = Value'\n"
     "d.ini:8: [Colours] has no 'Text'\n"},
    {"missing_key", [](const Scratch&) { return Replaced(kValid, "Command = Docs\\setup\n", ""); }, 1,
     "d.ini:25: [Entry2] has no 'Command'\n"},
    {"missing_picture", [](const Scratch&) { return Replaced(kValid, "product.png", "products.png"); }, 1,
     "d.ini:17: no such picture: products.png\n"},
    {"picture_of_no_format",
     [](const Scratch& s) {
         // The file exists and has a picture's extension, so the refusal has to come from its
         // content.
         s.Write("notes.png", "these are notes, not a picture\n");
         return Replaced(kValid, "banner.png", "notes.png");
     },
     1, "d.ini:14: notes.png is neither a PNG nor a BMP file\n"},
    {"compressed_bmp",
     [](const Scratch& s) {
         // The string is sized first and filled with zeros; the header then overwrites its start.
         std::string bmp(54 + 1024, '\0');  // an 8-bit RLE header: refused before its pixels are read
         const unsigned char header[] = {'B', 'M', 0, 0, 0, 0,  0, 0, 0, 0, 54, 4, 0, 0, 40, 0, 0,
                                         0,   32,  0, 0, 0, 32, 0, 0, 0, 1, 0,  8, 0, 1, 0,  0, 0};
         // As many bytes go out as come in, so the string keeps its 1078 bytes. The explicit
         // length matters because the header holds zeros.
         bmp.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
         s.Write("rle.bmp", bmp);
         return Replaced(kValid, "pressed.png", "rle.bmp");
     },
     1, "d.ini:19: rle.bmp is a compressed BMP; save it uncompressed or as PNG\n"},
    {"picture_outside_the_folder",
     [](const Scratch& s) {
         // The copy lands beside the description's folder but still inside the temporary root.
         // Since the file is really there, the refusal is about its place and not about a missing
         // picture.
         fs::copy_file(s.dir / "product.png", s.dir / ".." / "outside.png");
         return Replaced(kValid, "Picture = product.png", "Picture = ../outside.png");
     },
     1, "d.ini:17: 'Picture' must name a file in the description's folder: ../outside.png\n"},
    {"icon_of_another_size", [](const Scratch&) { return Replaced(kValid, "icon.png", "product.png"); }, 1,
     "d.ini:6: product.png must be 32x32 pixels for the icon (it is 160x160)\n"},
    {"caption_too_wide",
     [](const Scratch&) {
         // The exact width depends on the font, so the message is matched with {N}, and
         // OutputMatches demands a number above 369.
         return Replaced(kValid, "Install the Handbook",
                         "Install the Acme Handbook and every Acme Tool there is");
     },
     1, "d.ini:26: the caption is {N} pixels wide in the launcher's font; at most 369 fit in the window\n"},
    {"caption_outside_the_faces",
     [](const Scratch&) { return Replaced(kValid, "Install the", "Install \xE4\xB8\xAD"); }, 1,
     "d.ini:26: U+4E2D '\xE4\xB8\xAD' is not in PT Sans Caption Bold\n"},
    {"caption_outside_the_named_face",
     [](const Scratch&) {
         return Replaced(Replaced(kValid, "Install the", "Install \xE4\xB8\xAD\xF0\x9F\x98\x80"),
                         "Icon = icon.png\n", "Icon = icon.png\nFont = " CJK_FONT "\n");
     },
     1, "d.ini:27: U+1F600 '\xF0\x9F\x98\x80' is not in PT Sans Caption Bold or IPAGothic Regular\n"},
    // PT Sans Caption has no Greek: a face that has it is named.
    {"greek_without_its_face", [](const Scratch&) { return Replaced(kValid, "Install the", GREEK); }, 1,
     "d.ini:26: U+039A '\xCE\x9A' is not in PT Sans Caption Bold (nor are 6 more characters of the line)\n"},
    {"greek_with_its_face",
     [](const Scratch&) {
         // The font is named by an absolute path outside the description's folder and is accepted,
         // unlike a picture. The case needs this DejaVu file installed on the machine.
         return Replaced(Replaced(kValid, "Install the", GREEK), "Icon = icon.png\n",
                         "Icon = icon.png\nFont = /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf\n");
     },
     0, ""},
    {"font_missing",
     [](const Scratch&) {
         return Replaced(kValid, "Icon = icon.png\n", "Icon = icon.png\nFont = cjk.ttf\n");
     },
     1, "d.ini:7: no such font file: cjk.ttf\n"},
    {"font_not_a_face",
     [](const Scratch&) {
         // icon.png exists, so the check for a missing file passes and the failure comes from
         // reading it as a font.
         return Replaced(kValid, "Icon = icon.png\n", "Icon = icon.png\nFont = icon.png\n");
     },
     1, "d.ini:7: 'Font' is not a face the font compiler can read: icon.png\n"},
    {"latin1_file", [](const Scratch&) { return Replaced(kValid, "Install the", "Install f\xFCr"); }, 1,
     "d.ini:26: this line is not UTF-8 (the file is in another encoding, Latin-1 perhaps): save the "
     "description "
     "as UTF-8\n"},
    {"language_not_a_locale",
     [](const Scratch&) {
         return Replaced(kValid, "Caption = Close\n", "Caption = Close\nCaption[German] = Schluss\n");
     },
     1, "d.ini:31: not a language: 'German' (write it as locales do: de, pt_BR, sr@latin)\n"},
    {"language_on_a_command",
     [](const Scratch&) {
         return Replaced(kValid, "Command = Docs\\setup\n", "Command = Docs\\setup\nCommand[de] = x\n");
     },
     1,
     "d.ini:28: 'Command' takes no language: only the captions, the titles and the [Messages] keys are "
     "translated\n"},
    {"translation_too_wide",
     [](const Scratch&) {
         return Replaced(kValid, "Caption = Close\n",
                         "Caption = Close\nCaption[de] = Das Programm beenden und das Fenster schliessen\n");
     },
     1, "d.ini:31: the caption is {N} pixels wide in the launcher's font; at most 369 fit in the window\n"},
    {"message_without_its_places",
     [](const Scratch&) {
         return std::string(kValid) + "[Messages]\nCannotStart[de] = Kann nicht starten\n";
     },
     1, "d.ini:32: 'CannotStart' holds {installer} and {reason} once each: 'Kann nicht starten'\n"},
    {"any_script_and_language",
     [](const Scratch&) {
         // The German word is split into two literals after \x9F because a hex escape takes as
         // many hex digits as follow, and the e of "en" is one. Joined, the escape would be read
         // as a larger number. The last key, NotFound, is accepted without any place in braces.
         return Replaced(
             Replaced(kValid, "Icon = icon.png\n", "Icon = icon.png\nFont = " CJK_FONT "\n"),
             "Caption = Close\n",
             "Caption = Close & Go\nCaption[de] = Schlie\xC3\x9F"
             "en\nCaption[ru] = \xD0\x97\xD0\xB0\xD0\xBA"
             "\xD1\x80\xD1\x8B\xD1\x82\xD1\x8C\nCaption[uk] = \xE2\x80\x9C\xD0\x86\xD1\x97\xE2\x80\x9D "
             "\xE2\x80\x93 ok\nCaption[ja] = \xE9\x96\x89\xE3\x81\x98\xE3\x82\x8B\n"
             "[Messages]\nCannotStart[de] = {installer} startet nicht: {reason}.\nNotFound[de] = fehlt\n");
     },
     0, ""},
    {"command_without_a_file",
     [](const Scratch&) { return Replaced(kValid, "Docs\\setup", "Docs\\install"); }, 1,
     "d.ini:27: no file Docs\\install in media (looked up ignoring case)\n"},
    {"command_not_executable",
     [](const Scratch& s) {
         // Overwriting keeps the file's mode, so the execute bits copied from the sample have to
         // be taken away separately. With neither an interpreter line nor a known program format,
         // the missing bits are an error here and not a warning.
         s.Write("media/Docs/setup", "\x01\x02 no program anything could start\n");
         // The remove option clears just the listed bits. Without it the call would replace the
         // whole mode and leave the file with execute rights alone.
         fs::permissions(s.dir / "media/Docs/setup",
                         fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                         fs::perm_options::remove);
         return std::string(kValid);
     },
     1, "d.ini:27: media/Docs/setup is not executable (chmod +x it)\n"},
    {"script_not_executable",
     [](const Scratch& s) {
         // The sample's own setup keeps its content, and that makes the difference from the case
         // before: the launcher can still start it through its interpreter or loader, so the same
         // missing bits give a warning and exit code 0.
         fs::permissions(s.dir / "media/Docs/setup",
                         fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                         fs::perm_options::remove);
         return std::string(kValid);
     },
     0,
     "d.ini:27: warning: media/Docs/setup is not executable: the launcher starts it through its interpreter "
     "or "
     "loader, nothing else will (chmod +x it)\n"},
    {"command_off_the_medium",
     [](const Scratch&) { return Replaced(kValid, "Docs\\setup", "..\\..\\bin\\sh"); }, 1,
     "d.ini:27: the command may not name '.', '..' or empty folders: it must stay on the medium\n"},
    {"command_with_arguments",
     [](const Scratch&) { return Replaced(kValid, "Docs\\setup", "Docs\\setup /quiet"); }, 1,
     "d.ini:27: a command is a path of letters, digits and . _ - + ~ below the medium's root, without "
     "blanks, "
     "quotes or arguments\n"},
    {"label_too_long",
     [](const Scratch&) {
         // 33 letters are one more than the limit of 32, and the message repeats the label in
         // full.
         return Replaced(kValid, "VolumeLabel = ACME_TOOLS", "VolumeLabel = " + std::string(33, 'L'));
     },
     1,
     "d.ini:5: the volume label must have 1 to 32 printable ASCII characters: "
     "'LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL'\n"},
    {"not_a_colour", [](const Scratch&) { return Replaced(kValid, "#1A3C8C", "navy"); }, 1,
     "d.ini:10: not a colour: 'navy' (write #RRGGBB)\n"},
    {"five_entries",
     [](const Scratch&) {
         // kValid already has two entries, so the loop fills the places up to the limit of four
         // and then adds one more.
         std::string text = kValid;
         for (const char* n : {"3", "4", "5"})
             text += std::string("[Entry") + n + "]\nCaption = Entry " + n + "\nCommand = Docs\\setup\n";
         return text;
     },
     1, "d.ini:37: at most 4 installer entries: [Entry5] is one too many\n"},
    {"entries_with_a_gap", [](const Scratch&) { return Replaced(kValid, "[Entry2]", "[Entry3]"); }, 1,
     "d.ini:25: [Entry3] comes without [Entry2]\n"},
    {"banner_too_high",
     [](const Scratch& s) {
         // The width of 600 is below the banner's 640, so the height of 100 against 90 is the one
         // thing to refuse.
         tools::WritePng((s.dir / "tall.png").string(), 600, 100, [](int, int) { return 0x1A3C8Cu; });
         return Replaced(kValid, "banner.png", "tall.png");
     },
     1, "d.ini:14: the banner is 100 pixels high; at most 90 fit above the menu\n"},
    {"product_picture_too_wide",
     [](const Scratch& s) {
         // At column 13 a width of 250 reaches 13 + 250 = 263, past the menu's start at 220. The
         // height of 100 causes no complaint of its own.
         tools::WritePng((s.dir / "wide.png").string(), 250, 100, [](int, int) { return 0x1A3C8Cu; });
         return Replaced(kValid, "product.png", "wide.png");
     },
     1, "d.ini:17: the product picture (250x100 at 13,83) must lie left of the menu, before column 220\n"},
    {"wordmark_too_long",
     [](const Scratch&) {
         return Replaced(kValid, "Picture = banner.png", "Wordmark = Acme Tools for Everyone Everywhere");
     },
     1, "d.ini:14: the wordmark does not fit on the 640x90 banner\n"},
    {"banner_twice",
     [](const Scratch&) {
         return Replaced(kValid, "Picture = banner.png\n", "Picture = banner.png\nWordmark = Acme\n");
     },
     1, "d.ini:13: [Banner] has either a 'Wordmark' or a 'Picture'\n"},
    // Outside input at its limits: the reader stays linear, every number is range-checked, a picture's
    // size is refused from its header, bytes that are no UTF-8 text are named.
    {"many_keys", [](const Scratch&) { return ManyKeys(); }, 1, ManyKeysOutput()},
    {"entry_number_past_the_integers",
     [](const Scratch&) {
         // 2147483647 is the largest 32-bit signed integer, where adding one would overflow. The
         // expected answer is the limit of four entries, not the complaint about a gap before the
         // section.
         return std::string(kValid) + "[Entry2147483647]\nCaption = X\nCommand = Docs\\setup\n";
     },
     1, "d.ini:31: at most 4 installer entries: [Entry2147483647] is one too many\n"},
    {"pressed_offset_most_negative",
     [](const Scratch&) {
         return Replaced(kValid, "Pressed = pressed.png\n",
                         "Pressed = pressed.png\nPressedOffset = -2147483648, 0\n");
     },
     1, "d.ini:20: 'PressedOffset' is 'right, down' in pixels, each -300 to 300\n"},
    {"stored_width_past_the_window",
     [](const Scratch&) {
         // The largest 32-bit integer still parses as a number, so it is the range of 0 to 369
         // that has to turn it away before anything is added to it.
         return Replaced(kValid, "Command = Docs\\setup\n",
                         "Command = Docs\\setup\nStoredWidth = 2147483647\n");
     },
     1, "d.ini:28: 'StoredWidth' is a width in pixels, 0 to 369\n"},
    {"size_past_the_integers",
     [](const Scratch&) {
         // 2147483648 is one more than a 32-bit signed integer holds. It must end in the ordinary
         // range message and not wrap to a negative width.
         return Replaced(kValid, "Picture = product.png\n", "Picture = product.png\nSize = 2147483648, 1\n");
     },
     1, "d.ini:18: 'Size' is 'width, height' in pixels, each 1 to 4096\n"},
    {"picture_box_too_high",
     [](const Scratch&) {
         return Replaced(kValid, "Picture = product.png\n", "Picture = product.png\nSize = 200, 1000\n");
     },
     1,
     "d.ini:17: the product picture (200x1000 at 13,83) must end above row 293 (the window is at most 298 "
     "pixels high)\n"},
    {"c1_control_in_a_caption",
     [](const Scratch&) { return Replaced(kValid, "Install the", "Install\xC2\x85the"); }, 1,
     "d.ini:26: 'Caption' holds a control character\n"},
    {"bmp_header_size_wrapping",
     [](const Scratch& s) {
         std::string bmp(54 + 12, '\0');
         // The header claims a size of 4294967295 bytes, the largest 32-bit unsigned value. Adding
         // even a small offset to it in 32 bits would wrap to a small number and pass a bounds
         // check, so the size must be refused by itself.
         const unsigned char header[] = {'B',  'M',  66,   0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  0xFF,
                                         0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
         bmp.replace(0, sizeof header, reinterpret_cast<const char*>(header), sizeof header);
         s.Write("wrap.bmp", bmp);
         return Replaced(kValid, "pressed.png", "wrap.bmp");
     },
     1, "d.ini:19: wrap.bmp is a BMP with a header of 4294967295 bytes (at most 124)\n"},
    {"icon_with_a_garbage_directory",
     [](const Scratch& s) {
         // The length 6 is passed explicitly because the literal starts with a NUL and would
         // otherwise give an empty string. The start is enough to be taken for an ICO file, and
         // the 40 equal bytes after it describe no usable image.
         s.Write("garbage.ico", std::string("\0\0\1\0\1\0", 6) + std::string(40, '\xA5'));
         return Replaced(kValid, "icon.png", "garbage.ico");
     },
     1,
     "d.ini:6: garbage.ico is an ICO file whose first image the launcher cannot read (4 or 8 bits per pixel, "
     "at most "
     "256x256, with its mask)\n"},
    {"picture_of_4096x4096",
     [](const Scratch& s) {
         // With no pixel data to decode, the message about the size can appear only if the
         // dimensions are judged from the header first.
         s.Write("huge.png", HugePngHeader());
         return Replaced(kValid, "product.png", "huge.png");
     },
     1, "d.ini:17: the product picture is 4096x4096 pixels; a picture is at most 640x298\n"},
    {"nul_in_a_picture_path",
     [](const Scratch&) {
         // The 21 characters of the key and path plus the NUL, the dot and the x make 24. Without
         // that length the string would end at the NUL and the description would stay valid.
         return Replaced(kValid, "Picture = product.png", std::string("Picture = product.png\0.x", 24));
     },
     1, "d.ini:17: the line holds a NUL byte; a description is UTF-8 text without NULs\n"},
    {"utf16", [](const Scratch&) { return "\xFF\xFE" + std::string(kValid); }, 1,
     "d.ini:1: the file starts with a UTF-16 byte order mark; save it as UTF-8\n"},
    {"utf8_byte_order_mark", [](const Scratch&) { return "\xEF\xBB\xBF" + std::string(kValid); }, 0, ""},
    {"colours_past_the_difference",
     [](const Scratch& s) {
         // The photograph has the 160x160 pixels of the product picture it replaces, so size and
         // position stay acceptable and the colours alone draw a message.
         tools::WritePng((s.dir / "photo.png").string(), 160, 160, PhotoPixel);
         return Replaced(kValid, "product.png", "photo.png");
     },
     0,
     "d.ini:17: warning: photo.png has more colours than the launcher's 14; the largest change is {*}, "
     "CIEDE2000 "
     "{*} (more than 2.3); use fewer colours or --refuse-colour-changes\n"},
    {"windows_installer",
     [](const Scratch& s) {
         // The file keeps its name without an extension; it is recognised by its first bytes, MZ,
         // the mark of a Windows executable.
         s.Write("media/Docs/setup", "MZ\x90\0 a Windows program");
         // Full rights for the owner rule out a message about missing execute bits, so the warning
         // expected here is the one about Windows.
         fs::permissions(s.dir / "media/Docs/setup", fs::perms::owner_all);
         return std::string(kValid);
     },
     0,
     "d.ini:27: warning: Docs\\setup is a Windows program: it starts only where Windows programs can run\n"},
    {"windows_installer_without_execute_bits",
     [](const Scratch& s) {
         s.Write("media/Docs/setup", "MZ\x90\0 a Windows program");
         // The rights are cut after the file is written, since a read-only file could not be
         // opened for writing by an ordinary user. The output equals that of the case before: a
         // Windows program gets no additional message about chmod.
         fs::permissions(s.dir / "media/Docs/setup", fs::perms::owner_read);
         return std::string(kValid);
     },
     0,
     "d.ini:27: warning: Docs\\setup is a Windows program: it starts only where Windows programs can run\n"},
    {"installer_reached_through_a_link",
     [](const Scratch& s) {
         // The link's target is relative and is resolved from media/, where the link lies, so
         // Handbook leads to media/Docs and stays on the medium.
         fs::create_directory_symlink("Docs", s.dir / "media/Handbook");
         return Replaced(kValid, "Docs\\setup", "Handbook\\setup");
     },
     0, ""},
    {"installer_linked_off_the_medium",
     [](const Scratch& s) {
         // The target exists and can be executed on the system running the test, so the refusal is
         // about where the link leads. The link itself lies properly inside media/.
         fs::create_symlink("/bin/true", s.dir / "media/Docs/true");
         return Replaced(kValid, "Docs\\setup", "Docs\\true");
     },
     1, "d.ini:27: media/Docs/true leads out of media: the medium would not carry the file it leads to\n"},
    {"command_named_like_an_option",
     [](const Scratch& s) {
         // The file bears the name of an option of launcherc. The command has to be handled as a
         // path all the way through.
         s.Write("media/--medium", "#!/bin/sh\n");
         // A newly written file has no execute bits. Without this line the script would bring the
         // chmod warning and the output would not be empty.
         fs::permissions(s.dir / "media/--medium", fs::perms::owner_all);
         return Replaced(kValid, "Docs\\setup", "--medium");
     },
     0, ""},
    {"open_a_document",
     [](const Scratch& s) {
         // The file on disk and the description differ in case, and the path holds a blank, which
         // an Open may have and a Command may not. No execute bit is set, and none is asked for.
         s.Write("media/Docs/User Manual.pdf", "%PDF-1.4\n");
         return Replaced(kValid, "Command = Docs\\setup", "Open = docs/user manual.pdf");
     },
     0, ""},
    {"open_the_medium", [](const Scratch&) { return Replaced(kValid, "Command = Docs\\setup", "Open = ."); },
     0, ""},
    {"open_a_page",
     [](const Scratch&) {
         // The address has characters that a path on the medium may not contain, such as the colon
         // and the question mark, and no file in media/ corresponds to it.
         return Replaced(kValid, "Command = Docs\\setup", "Open = https://example.org/acme?lang=de");
     },
     0, ""},
    {"open_a_missing_document",
     [](const Scratch&) { return Replaced(kValid, "Command = Docs\\setup", "Open = Docs/manual.pdf"); }, 1,
     "d.ini:27: no file or folder Docs/manual.pdf in media (looked up ignoring case)\n"},
    {"open_off_the_medium",
     [](const Scratch&) { return Replaced(kValid, "Command = Docs\\setup", "Open = ../../etc"); }, 1,
     "d.ini:27: the command may not name '.', '..' or empty folders: it must stay on the medium\n"},
    {"open_another_scheme",
     [](const Scratch&) { return Replaced(kValid, "Command = Docs\\setup", "Open = file:///etc/passwd"); }, 1,
     "d.ini:27: what an entry opens is an http(s):// address, '.' or a path of letters, digits, blanks and . "
     "_ - + ~ "
     "below the medium's root\n"},
    {"open_a_page_with_quotes",
     [](const Scratch&) {
         return Replaced(kValid, "Command = Docs\\setup", "Open = https://example.org/\"x\"");
     },
     1,
     "d.ini:27: a web address to open is http:// or https:// and printable ASCII without blanks or quotes\n"},
    {"command_and_open",
     [](const Scratch&) {
         return Replaced(kValid, "Command = Docs\\setup", "Command = Docs\\setup\nOpen = .");
     },
     1, "d.ini:25: [Entry2] has both a 'Command' and an 'Open': an entry has one\n"},
    {"arguments_of_an_open",
     [](const Scratch&) { return Replaced(kValid, "Command = Docs\\setup", "Open = .\nArguments = -v"); }, 1,
     "d.ini:28: 'Arguments' belong to a 'Command', not to an 'Open'\n"},
    {"arguments",
     [](const Scratch&) {
         // The quotes that are refused within a command or a web address are allowed here, where
         // they hold an argument with a blank together.
         return Replaced(kValid, "Command = Docs\\setup",
                         "Command = Docs\\setup\nArguments = --lang=de \"two words\"");
     },
     0, ""},
    {"valid", [](const Scratch&) { return std::string(kValid); }, 0, ""},
};

// The expected output with {N} standing for a number larger than the room for a caption and {*} for
// any text within a line.
bool OutputMatches(const std::string& expected, const std::string& output) {
    // Text without a brace is compared directly. That also keeps the output of many_keys, several
    // megabytes long, away from std::regex.
    if (expected.find('{') == std::string::npos) return output == expected;
    // Every character with a meaning in a regex gets a backslash, so the message matches
    // literally: {N} becomes \{N\} and {*} becomes \{\*\}. This has to come first, or the patterns
    // put in below would be escaped too.
    const std::string pattern = std::regex_replace(expected, std::regex(R"([.^$|()\[\]*+?\\{}])"), R"(\$&)");
    // The escaped {*} is found again and turned into a run of characters other than a newline, so
    // it cannot swallow a following message.
    const std::string any = std::regex_replace(pattern, std::regex(R"(\\\{\\\*\\\})"), "[^\n]*");
    const std::regex wanted(std::regex_replace(any, std::regex(R"(\\\{N\\\})"), "([0-9]+)"));
    std::smatch match;
    // regex_match needs the whole output to fit, so additional lines before or after the expected
    // ones fail the case.
    if (!std::regex_match(output, match, wanted)) return false;
    // A size of 1 means that the pattern had no {N}. Otherwise the captured width must be too
    // large for a caption: 370 passes, while 369 fails because such a caption would fit.
    return match.size() == 1 || std::stoi(match[1]) > 369;
}

TEST(DescriptionCheck, EachFaultIsNamedWithItsLineAndRefused) {
    // The checks in the loop are EXPECT and not ASSERT, so one failing row does not hide the rows
    // after it; the row's name tells them apart.
    for (const Case& c : kCases) {
        // A new folder for each row keeps one case's changed rights, links and pictures from
        // reaching the next.
        Scratch scratch;
        // The argument is evaluated before Write runs, so whatever files the case prepares are in
        // place by the time launcherc starts.
        scratch.Write("d.ini", c.description(scratch));
        // launcherc runs inside the folder and gets relative names, which is why the expected
        // messages begin with d.ini: and speak of media without a temporary path.
        const mediumtest::Result result = scratch.Launcherc({"check", "d.ini", "--medium", "media"});
        EXPECT_EQ(result.code, c.code) << c.name << "\n" << result.output;
        EXPECT_TRUE(OutputMatches(c.output, result.output)) << c.name << ": got\n"
                                                            << result.output.substr(0, 2000);
    }
}

// The launcher's table holds an installer's arguments as the list they were split into, and what an
// entry opens in place of its command.
TEST(DescriptionCheck, ArgumentsAndOpensReachTheLaunchersTable) {
    Scratch scratch;
    // Entry 1 opens a page and entry 2 keeps its command, so the tables must show a filled and an
    // empty place for both kinds.
    std::string description = Replaced(kValid, "Command = TOOLS\\Setup", "Open = https://example.org/acme");
    // Once C++ has read the escapes, the line is: --lang=de "two words" a\b \"q\". It splits into
    // four arguments: quotes group words and are dropped, a backslash before b stays, and a
    // backslash before a quote yields the quote.
    description = Replaced(description, "Command = Docs\\setup",
                           "Command = Docs\\setup\nArguments = --lang=de \"two words\" a\\b \\\"q\\\"");
    scratch.Write("d.ini", description);
    // No medium is given, so this run is about the generated tables. The output folder is relative
    // and is therefore created inside the scratch folder.
    const mediumtest::Result result = scratch.Launcherc({"generate", "d.ini", "out"});
    // ASSERT ends the test here, since without a generated header the searches below would only
    // repeat the failure.
    ASSERT_EQ(result.code, 0) << result.output;
    std::ifstream in(scratch.dir / "out/Description.h");
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function instead of a string.
    const std::string header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The table has a place for each of the four possible entries. Entry 1 has nullptr because it
    // opens something, and the last two because they do not exist.
    EXPECT_NE(header.find("kInstallerCommands{nullptr, \"Docs\\\\setup\", nullptr, nullptr}"),
              std::string::npos)
        << header;
    // The 2 in the name is the entry's number, counted from 1. The generated text is C++ source,
    // so its backslashes and quotes are escaped there and once more in this literal.
    EXPECT_NE(header.find("kArguments2[] = {\"--lang=de\", \"two words\", \"a\\\\b\", \"\\\"q\\\"\"};"),
              std::string::npos)
        << header;
    EXPECT_NE(header.find("kEntryOpens{\"https://example.org/acme\", nullptr, nullptr, nullptr}"),
              std::string::npos)
        << header;
}

TEST(DescriptionCheck, ColourChangesPastTheDifferenceCanBeRefused) {
    Scratch scratch;
    tools::WritePng((scratch.dir / "photo.png").string(), 160, 160, PhotoPixel);
    scratch.Write("d.ini", Replaced(kValid, "product.png", "photo.png"));
    // The same photograph only brings a warning in the table above; with this option the message
    // loses the word warning and the exit code becomes 1.
    const mediumtest::Result result = scratch.Launcherc({"check", "d.ini", "--refuse-colour-changes"});
    EXPECT_EQ(result.code, 1) << result.output;
    EXPECT_TRUE(
        OutputMatches("d.ini:17: photo.png has more colours than the launcher's 14; the largest change is "
                      "{*}, CIEDE2000 {*} (more than 2.3)\n",
                      result.output))
        << result.output;
    // Writing d.ini again replaces the refused description. The second run shows that the option
    // by itself refuses nothing when the sample's own pictures are used.
    scratch.Write("d.ini", kValid);
    EXPECT_EQ(scratch.Launcherc({"check", "d.ini", "--refuse-colour-changes"}).code, 0);
}

TEST(DescriptionCheck, WrongCommandLinesAreUsageErrors) {
    // Commands and files that are missing, surplus or unknown, the empty command line among them.
    const std::vector<std::vector<std::string>> wrong = {{},
                                                         {"check"},
                                                         {"check", "d.ini", "extra"},
                                                         {"generate", "d.ini"},
                                                         {"check", "d.ini", "--fast"},
                                                         {"print"},
                                                         {"lookup", "Docs\\setup"}};
    // No d.ini is written here, so the exit code 2 must come from the command line itself and not
    // from a description that could not be read.
    Scratch scratch;
    for (const auto& arguments : wrong) {
        const mediumtest::Result result = scratch.Launcherc(arguments);
        EXPECT_EQ(result.code, 2) << testing::PrintToString(arguments);
        EXPECT_TRUE(result.output.starts_with("usage: launcherc check INI")) << result.output;
    }
}

// make-medium --config: the description and its installers are checked before anything is built or
// written; a refused description leaves neither an image nor a preview.
struct MediumCase {
    const char* name;
    std::vector<std::string> arguments;  // after --build; "@" is the scratch folder
    int code;
    // A part of the output to look for. Whole messages can contain the path of the temporary
    // folder, which differs from run to run.
    const char* message;
};

// The exit codes follow launcherc: 2 for options that do not fit together, 1 for a description,
// medium or preview folder that is refused.
const MediumCase kMediumCases[] = {
    {"config_without_value", {"@/desc/media", "@/out.iso", "--config"}, 2, "usage: scripts/make-medium"},
    {"preview_without_config",
     {"--preview", "@/p.png", "@/desc/media", "@/out.iso"},
     2,
     "--preview needs --config"},
    {"missing_description",
     {"--config", "@/none.ini", "@/desc/media", "@/out.iso"},
     1,
     "no such description: "},
    {"broken_description",
     {"--config", "@/desc/d.ini", "@/desc/media", "@/out.iso"},
     1,
     "d.ini:10: not a colour: 'navy' (write #RRGGBB)"},
    {"installer_missing_on_the_medium",
     {"--config", "@/desc/ok.ini", "@/other", "@/out.iso"},
     1,
     "ok.ini:23: no file TOOLS\\Setup in "},
    {"preview_folder_missing",
     {"--config", "@/desc/ok.ini", "@/desc/media", "@/out.iso", "--preview", "@/no/p.png"},
     1,
     "no such folder for the preview: "},
};

TEST(DescriptionCheck, MakeMediumRefusesBeforeWritingAnything) {
    for (const MediumCase& c : kMediumCases) {
        Scratch scratch;
        // d.ini is the broken description and ok.ini the valid one, so a case picks the kind of
        // fault by the file it names.
        scratch.Write("d.ini", Replaced(kValid, "#1A3C8C", "navy"));
        scratch.Write("ok.ini", kValid);
        fs::create_directory(fs::path(scratch.root.Path()) / "other");
        std::vector<std::string> arguments;
        for (std::string a : c.arguments)
            arguments.push_back(a.starts_with("@") ? scratch.root.Path() + a.substr(1) : a);
        const mediumtest::Result result = mediumtest::MakeMedium(arguments);
        EXPECT_EQ(result.code, c.code) << c.name << "\n" << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << "\n" << result.output;
        // The folder is listed after the run and at its top level, where the cases ask for their
        // image.
        const std::vector<std::string> left = scratch.root.Entries();
        EXPECT_EQ(
            std::count(left.begin(), left.end(), "out.iso") + std::count(left.begin(), left.end(), "out.png"),
            0)
            << c.name;
    }
}

}  // namespace
}  // namespace descriptiontest
