// Writing the layout's text form. The numbers are the stock layout's; the launcher's FormCreate lays
// each menu entry over its label, 40 pixels wider and 26 high.
#include "tools/launcherc/Layout.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "tools/launcherc/Pictures.h"
#include "win/Text.h"

namespace launcherc {
namespace {

constexpr int kClientWidth = 635;
constexpr int kMenuLeft = 226;
constexpr int kEntryExtraWidth = 40;  // as FormCreate widens each entry beyond its label
constexpr int kLabelHeight = 24;
constexpr std::array<int, kMaxInstallerEntries + 1> kRowTops{83, 126, 169, 211,
                                                             254};  // the last for Exit alone
constexpr int kBelowLastRow = 44;  // from the top of the last row to the window's bottom
constexpr int kBelowPictures = 5;  // from the lowest picture's box to the window's bottom
constexpr int kBannerWidth = 625;  // the banner's box: wider pictures are cut
constexpr int kBannerHeight = 90;
constexpr int kProductLeft = 13, kProductTop = 83;
constexpr int kPicturesRight = 220;  // the pictures' boxes end left of the menu
// and no lower than the menu of four entries needs: the window is never taller than the stock one
constexpr int kPicturesBottom = kRowTops[kMaxInstallerEntries] + kBelowLastRow - kBelowPictures;

// Where the menu entries are stored before FormCreate moves them (left, top, width, height).
struct Bounds {
    int left, top, width, height;
};
constexpr std::array<Bounds, kMaxInstallerEntries> kInstallerPlaceholders{
    {{599, 82, 25, 26}, {599, 122, 25, 26}, {599, 162, 25, 26}, {599, 202, 25, 26}}};
constexpr Bounds kExitPlaceholder{591, 240, 25, 25};

// A string of the text form, from UTF-8: printable ASCII runs quoted (quotes doubled), every other
// character as #code (its code point; the form compiler stores a string beyond Latin-1 as UTF-8).
std::string Quoted(std::string_view text) {
    std::string out;
    bool open = false;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t ch = win::NextCharacter(text, at);
        const bool printable = ch >= 0x20 && ch < 0x7F;
        if (printable != open) out += '\'', open = printable;
        if (!printable)
            out += '#' + std::to_string(unsigned(ch));
        else
            out += ch == '\'' ? std::string("''") : std::string(1, char(ch));
    }
    if (open) out += '\'';
    return out.empty() ? "''" : out;
}

// A caption holding '&' in any language: the label measures it as the menu entry draws it, with the
// ampersand shown (the stock captions have none, and their labels keep the stored default).
bool HoldsAmpersand(const Text& caption) {
    return caption.text.find('&') != std::string::npos ||
           std::ranges::any_of(caption.translations,
                               [](const Translation& t) { return t.text.find('&') != std::string::npos; });
}

// Palette-relative colour 0x02BBGGRR, as the stock layout stores its colours.
int PaletteColour(Rgb c) { return 0x02000000 | (c.b << 16) | (c.g << 8) | c.r; }

Size ProductBox(const Description& d, const PictureSizes& sizes) {
    return d.productBox.value_or(sizes.product);
}
Size PressedBox(const Description& d, const PictureSizes& sizes) {
    return d.pressedBox.value_or(sizes.pressed.value_or(Size{}));
}
int PressedLeft(const Description& d) { return kProductLeft + d.pressedOffset.dx; }
int PressedTop(const Description& d) { return kProductTop + d.pressedOffset.dy; }

int ClientHeight(const Description& d, const PictureSizes& sizes) {
    int bottom = kRowTops[d.installers.size()] + kBelowLastRow;
    bottom = std::max(bottom, kProductTop + ProductBox(d, sizes).height + kBelowPictures);
    if (sizes.pressed)
        bottom = std::max(bottom, PressedTop(d) + PressedBox(d, sizes).height + kBelowPictures);
    return bottom;
}

class Writer {
public:
    Writer(const Description& d, const PictureSizes& sizes) : d_(d), sizes_(sizes) {}

    std::string Text(const std::vector<int>& labelWidths) {
        Window();
        Image("Image2", {0, 0, std::min(sizes_.banner.width, kBannerWidth), sizes_.banner.height});
        Picture(kBannerFile);
        End();
        Product();
        for (std::size_t i = 0; i < d_.installers.size(); ++i)
            Label(int(i) + 1, kRowTops[i], labelWidths[i], d_.installers[i].caption);
        Label(5, kRowTops[d_.installers.size()], labelWidths.back(), d_.exit.caption);
        if (sizes_.pressed) Pressed();
        UnusedHotSpot(6, 368, 0);
        UnusedHotSpot(7, 152, 56);
        for (std::size_t i = d_.installers.size(); i-- > 0;) MenuEntry(int(i) + 1, kInstallerPlaceholders[i]);
        MenuEntry(5, kExitPlaceholder);
        Glyphs();
        out_ << "end\n";
        return out_.str();
    }

private:
    void Line(int depth, const std::string& text) {
        out_ << std::string(std::size_t(depth) * 2, ' ') << text << '\n';
    }
    void Prop(const std::string& name, const std::string& value) { Line(2, name + " = " + value); }
    void Prop(const std::string& name, int value) { Prop(name, std::to_string(value)); }
    void Object(const std::string& name, const std::string& type) { Line(1, "object " + name + ": " + type); }
    void End() { Line(1, "end"); }
    void Picture(const char* file) { Prop("Picture.Data", "bitmap('" + std::string(file) + "')"); }

    void Place(const Bounds& b) {
        Prop("Left", b.left);
        Prop("Top", b.top);
        Prop("Width", b.width);
        Prop("Height", b.height);
    }

    void Window() {
        out_ << "object Form1: TForm1\n";
        for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"Left", "316"},
                 {"Top", "144"},
                 {"BorderStyle", "bsDialog"},
                 {"Caption", Quoted(d_.title.text)},
                 {"ClientHeight", std::to_string(ClientHeight(d_, sizes_))},
                 {"ClientWidth", std::to_string(kClientWidth)},
                 {"Color", std::to_string(PaletteColour(d_.window))},
                 {"Font.Charset", "ANSI_CHARSET"},
                 {"Font.Color", std::to_string(PaletteColour(d_.text))},
                 {"Font.Height", "-19"},
                 {"Font.Name", "'MS Sans Serif'"},
                 {"Font.Style", "[fsBold]"},
                 {"Position", "poScreenCenter"},
                 {"OnCreate", "FormCreate"},
                 {"PixelsPerInch", "96"},
                 {"TextHeight", "24"}})
            Line(1, std::string(name) + " = " + value);
    }

    void Image(const char* name, const Bounds& b) {
        Object(name, "TImage");
        Place(b);
    }

    // Without a pressed picture the product picture has no handlers: pressing it does nothing.
    void Product() {
        const Size box = ProductBox(d_, sizes_);
        Image("Image1", {kProductLeft, kProductTop, box.width, box.height});
        if (!d_.hint.empty()) Prop("Hint", Quoted(d_.hint));
        Prop("ParentShowHint", "False");
        Picture(kProductFile);
        Prop("ShowHint", "False");
        if (sizes_.pressed) {
            Prop("OnMouseDown", "Image1MouseDown");
            Prop("OnMouseUp", "Image1MouseUp");
        }
        End();
    }

    void Pressed() {
        const Size box = PressedBox(d_, sizes_);
        Image("Image3", {PressedLeft(d_), PressedTop(d_), box.width, box.height});
        Prop("ParentShowHint", "False");
        Picture(kPressedFile);
        Prop("ShowHint", "False");
        Prop("Visible", "False");
        End();
    }

    void Label(int n, int top, int width, const launcherc::Text& caption) {
        Object("Label" + std::to_string(n), "TLabel");
        Place({kMenuLeft, top, width, kLabelHeight});
        Prop("Caption", Quoted(caption.text));
        if (HoldsAmpersand(caption)) Prop("ShowAccelChar", "False");
        End();
    }

    void UnusedHotSpot(int n, int left, int top) {
        Object("HotSpot" + std::to_string(n), "THotSpot");
        Place({left, top, 0, 0});
        Prop("ImageIndex", 0);
        Prop("TextMargin", 10);
        End();
    }

    void MenuEntry(int n, const Bounds& placeholder) {
        Object("HotSpot" + std::to_string(n), "THotSpot");
        Place(placeholder);
        Prop("Cursor", "crHandPoint");
        Prop("ImageIndex", 0);
        Prop("TextMargin", 10);
        End();
    }

    void Glyphs() {
        Object("ImageList1", "TImageList");
        Prop("AllocBy", 8);
        Prop("Height", 20);
        Prop("Width", 20);
        Prop("Left", 552);
        Prop("Top", 258);
        Prop("Bitmap", "imagelist('" + std::string(kGlyphsFile) + "', '" + kGlyphsMaskFile + "', 8)");
        End();
    }

    const Description& d_;
    const PictureSizes& sizes_;
    std::ostringstream out_;
};

void CheckBox(const char* what, const Where& where, int left, int top, Size box, Diagnostics& diagnostics) {
    const std::string placed = std::string(what) + " (" + std::to_string(box.width) + "x" +
                               std::to_string(box.height) + " at " + std::to_string(left) + "," +
                               std::to_string(top) + ")";
    if (left < 0 || top < 0 || left + box.width > kPicturesRight)
        diagnostics.Error(
            where, placed + " must lie left of the menu, before column " + std::to_string(kPicturesRight));
    else if (top + box.height > kPicturesBottom)
        diagnostics.Error(where, placed + " must end above row " + std::to_string(kPicturesBottom) +
                                     " (the window is at most " +
                                     std::to_string(kPicturesBottom + kBelowPictures) + " pixels high)");
}

static_assert(kLargestPicture.height == kPicturesBottom + kBelowPictures, "the tallest window");

// Whether the picture is no larger than a picture may be; if it is larger, that is an error.
bool CheckPicture(const char* what, const Where& where, Size size, Diagnostics& diagnostics) {
    const bool fits = size.width <= kLargestPicture.width && size.height <= kLargestPicture.height;
    if (!fits)
        diagnostics.Error(where, std::string(what) + " is " + std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + " pixels; a picture is at most " +
                                     std::to_string(kLargestPicture.width) + "x" +
                                     std::to_string(kLargestPicture.height));
    return fits;
}

}  // namespace

int CaptionRoom() { return kClientWidth - kMenuLeft - kEntryExtraWidth; }

void CheckPictureSizes(const Description& d, const PictureSizes& sizes, Diagnostics& diagnostics) {
    const Where& bannerWhere = d.banner ? d.banner->where : d.bannerWhere;
    if (CheckPicture("the banner", bannerWhere, sizes.banner, diagnostics) &&
        sizes.banner.height > kBannerHeight)
        diagnostics.Error(bannerWhere, "the banner is " + std::to_string(sizes.banner.height) +
                                           " pixels high; at most " + std::to_string(kBannerHeight) +
                                           " fit above the menu");
    if (CheckPicture("the product picture", d.product.where, sizes.product, diagnostics))
        CheckBox("the product picture", d.product.where, kProductLeft, kProductTop, ProductBox(d, sizes),
                 diagnostics);
    if (sizes.pressed && d.pressed &&
        CheckPicture("the pressed picture", d.pressed->where, *sizes.pressed, diagnostics))
        CheckBox("the pressed picture", d.pressed->where, PressedLeft(d), PressedTop(d), PressedBox(d, sizes),
                 diagnostics);
}

std::string LayoutText(const Description& description, const PictureSizes& sizes,
                       const std::vector<int>& labelWidths) {
    return Writer(description, sizes).Text(labelWidths);
}

}  // namespace launcherc
