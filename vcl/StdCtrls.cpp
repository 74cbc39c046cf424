// TLabel.
#include "vcl/StdCtrls.h"

namespace vcl {

// The starting size of 65 by 17 lasts until AdjustBounds measures a caption, or for good if
// AutoSize is turned off first.
TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

namespace {
constexpr TIdentValue kAlignments[] = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
constexpr TIdentValue kLayouts[] = {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}};
}  // namespace

// Built on the first call. Filling in the parent calls its Class() first, so the chain of records
// is complete whichever class is asked for first.
const TClassInfo& TLabel::Class() {
    static const TClassInfo info{.name = "TLabel",
                                 .parent = &TGraphicControl::Class(),
                                 .properties = {props::Left,
                                                props::Top,
                                                props::Width,
                                                props::Height,
                                                props::Cursor,
                                                props::Hint,
                                                Prop<&TLabel::SetAlignment>("Alignment", kAlignments),
                                                Prop<&TLabel::SetAutoSize>("AutoSize"),
                                                props::Caption,
                                                props::Color,
                                                props::Enabled,
                                                props::Font,
                                                props::ParentColor,
                                                props::ParentFont,
                                                props::ParentShowHint,
                                                Prop<&TLabel::SetShowAccelChar>("ShowAccelChar"),
                                                props::ShowHint,
                                                Prop<&TLabel::SetTransparent>("Transparent"),
                                                Prop<&TLabel::SetLayout>("Layout", kLayouts),
                                                props::Visible,
                                                Prop<&TLabel::SetWordWrap>("WordWrap"),
                                                props::OnClick,
                                                props::OnMouseDown,
                                                props::OnMouseUp},
                                 .create = &Creator<TLabel>};
    return info;
}

// Shared by AdjustBounds and Paint, so that text is measured and drawn with the same line breaks
// and prefix handling. Left alignment adds no flag, being what DrawText does by default.
win::UINT TLabel::TextFlags() const {
    win::UINT flags = win::DT_EXPANDTABS;
    if (wordWrap_) flags |= win::DT_WORDBREAK;
    if (alignment_ == taCenter) flags |= win::DT_CENTER;
    if (alignment_ == taRightJustify) flags |= win::DT_RIGHT;
    // Without this flag "&Next" shows as "Next" with the N underlined; with it all five characters
    // are drawn.
    if (!showAccelChar_) flags |= win::DT_NOPREFIX;
    return flags;
}

// Measures on a memory context, so that sizing needs no window.
void TLabel::AdjustBounds() {
    // While loading, caption, font and width may still be incomplete; Loaded measures once they
    // are all in.
    if (Loading() || !autoSize_) return;
    TTextMeasurer measurer(Font());
    // With word wrap the present width is the limit at which lines break. Otherwise the width
    // starts at 0 and the measurement supplies that of the text.
    win::TRect r{0, 0, wordWrap_ ? Width() : 0, 0};
    // DT_CALCRECT draws nothing and writes the measured size back into r.
    win::DrawText(measurer.Handle(), Caption(), r, TextFlags() | win::DT_CALCRECT);
    SetBounds(Left(), Top(), r.Right, r.Bottom);
}

void TLabel::Loaded() {
    // The inherited step comes first, because AdjustBounds returns early for as long as Loading()
    // is true.
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    // Turning AutoSize off keeps the last size, as AdjustBounds then does nothing.
    AdjustBounds();
}

void TLabel::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustBounds();
    // Needed besides AdjustBounds: with AutoSize off the bounds stay, yet the lines break
    // differently.
    Invalidate();
}

void TLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TLabel::CMTextChanged(TMessage&) {
    // Comes before AdjustBounds, while the old bounds still hold, so that what the old caption
    // covered is repainted even if the label shrinks.
    Invalidate();
    AdjustBounds();
}

void TLabel::CMFontChanged(TMessage&) { AdjustBounds(); }

void TLabel::Paint() {
    TCanvas& canvas = Canvas();
    if (!transparent_) {
        canvas.Brush().SetColor(Color());
        canvas.FillRect(ClientRect());
    }
    // A clear brush keeps the text from painting a box behind its glyphs, which would hide what
    // lies under a transparent label.
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    win::TRect r = ClientRect();
    win::DrawText(canvas.Handle(), Caption(), r, TextFlags());
}

}  // namespace vcl
