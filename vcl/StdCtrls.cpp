// TLabel.
#include "vcl/StdCtrls.h"

namespace vcl {

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
}

const TClassInfo& TLabel::Class() {
    static const TClassInfo info{
        "TLabel",
        nullptr,
        {props::Name(), props::Tag(), props::Left(), props::Top(), props::Width(), props::Height(), props::Cursor(),
         props::Hint(), props::Enum("Alignment", {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}},
                                    [](TPersistent& o, int v) { As<TLabel>(o).SetAlignment(TAlignment(v)); }),
         props::Boolean("AutoSize", [](TPersistent& o, bool v) { As<TLabel>(o).SetAutoSize(v); }), props::Caption(),
         props::Color(), props::Enabled(), props::Font(), props::ParentColor(), props::ParentFont(),
         props::ParentShowHint(), props::Boolean("ShowAccelChar", [](TPersistent& o, bool v) { As<TLabel>(o).SetShowAccelChar(v); }),
         props::ShowHint(), props::Boolean("Transparent", [](TPersistent& o, bool v) { As<TLabel>(o).SetTransparent(v); }),
         props::Enum("Layout", {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}},
                     [](TPersistent& o, int v) { As<TLabel>(o).SetLayout(TTextLayout(v)); }),
         props::Visible(), props::Boolean("WordWrap", [](TPersistent& o, bool v) { As<TLabel>(o).SetWordWrap(v); }),
         props::OnClick(), props::OnMouseDown(), props::OnMouseUp()},
        [](TComponent* owner) -> TComponent* { return new TLabel(owner); },
        {},
        {}};
    return info;
}

win::UINT TLabel::TextFlags() const {
    win::UINT flags = win::DT_EXPANDTABS;
    if (wordWrap_) flags |= win::DT_WORDBREAK;
    if (alignment_ == taCenter) flags |= win::DT_CENTER;
    if (alignment_ == taRightJustify) flags |= win::DT_RIGHT;
    if (!showAccelChar_) flags |= win::DT_NOPREFIX;
    return flags;
}

// Measures on a memory context, so that sizing needs no window.
void TLabel::AdjustBounds() {
    if (Loading() || !autoSize_) return;
    win::Surface scratch(1, 1);
    auto dc = win::CreateSurfaceDC(scratch);
    win::SelectObject(dc.get(), Font().Handle());
    win::TRect r{0, 0, wordWrap_ ? Width() : 0, 0};
    win::DrawText(dc.get(), Caption(), r, TextFlags() | win::DT_CALCRECT);
    SetBounds(Left(), Top(), r.Right, r.Bottom);
}

void TLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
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
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    win::TRect r = ClientRect();
    win::DrawText(canvas.Handle(), Caption(), r, TextFlags());
}

}  // namespace vcl
