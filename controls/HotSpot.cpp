// THotSpot.
#include "controls/HotSpot.h"

#include <algorithm>

namespace controls {

using namespace vcl;

namespace {
constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 28;
constexpr int kDefaultTextMargin = 10;
constexpr int kDeclaredDefaultTextMargin = 4;  // what a form writer leaves out; the control starts at 10
}  // namespace

THotSpot::THotSpot(TComponent* owner) : TCustomControl(owner) {
    SetWidth(kDefaultWidth);
    SetHeight(kDefaultHeight);
    SetParentFont(true);
    SetTabStop(true);
    controlStyle_ |= csSetCaption;
    FTextRect = {0, 0, 0, 0};
    FHighlightColor = clYellow;
    FTextMargin = kDefaultTextMargin;
}

const TClassInfo& THotSpot::Class() {
    static const TClassInfo info{
        .name = "THotSpot",
        .parent = &TCustomControl::Class(),
        .properties = {props::Left, props::Top, props::Width, props::Height, props::Cursor, props::Hint,
                       props::HelpContext, props::Caption, props::Color, props::ParentColor, props::Font,
                       props::ShowHint, props::ParentShowHint, props::ParentFont,
                       Prop<&THotSpot::SetImageList>("ImageList"),
                       Prop<&THotSpot::SetImageIndex>("ImageIndex"),
                       Prop<&THotSpot::SetHighlightColor>("HighlightColor", ColorIdents()).Default(clYellow),
                       Prop<&THotSpot::SetTextMargin>("TextMargin").Default(kDeclaredDefaultTextMargin),
                       props::OnClick},
        .create = &Creator<THotSpot>};
    return info;
}

const TClassInfo& THotSpot::ClassInfo() const { return Class(); }

// ----- properties -----

void THotSpot::SetImageList(TImageList* value) {
    if (FImageList) FImageList->RemoveFreeNotification(this);
    FImageList = value;
    if (FImageList) FImageList->FreeNotification(this);
    Relayout();
}

void THotSpot::SetImageIndex(int value) {
    FImageIndex = value;
    Invalidate();
}

void THotSpot::SetTextMargin(int value) {
    if (value == FTextMargin) return;
    FTextMargin = value;
    Relayout();
}

// A destroyed list is forgotten, so that it is never drawn from.
void THotSpot::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FImageList) FImageList = nullptr;
}

// ----- messages: hover, text, font, size -----

// The pointer and the keyboard share the lit entry: in a window that has the keyboard, the entry the
// pointer comes onto takes the focus.
void THotSpot::CMMouseEnter(TMessage& m) {
    TCustomControl::CMMouseEnter(m);
    if (WindowHasFocus() && CanFocus()) SetFocus();
    FHot = true;
    InvalidateGlyphAndText();
}

void THotSpot::CMMouseLeave(TMessage& m) {
    TCustomControl::CMMouseLeave(m);
    FHot = false;
    InvalidateGlyphAndText();
}

void THotSpot::CMTextChanged(TMessage& m) {
    TCustomControl::CMTextChanged(m);
    Relayout();
}

void THotSpot::CMFontChanged(TMessage& m) {
    TCustomControl::CMFontChanged(m);
    Relayout();
}

void THotSpot::WMSize(TMessage& m) {
    TCustomControl::WMSize(m);
    Relayout();
}

// ----- the focus and the keyboard -----

// An entry without a caption shows nothing to select.
bool THotSpot::CanFocus() { return !Caption().empty() && TCustomControl::CanFocus(); }

// Once the focus shows, the focused entry is the lit one; while the window lacks the keyboard the
// pointer lights entries as before.
bool THotSpot::Lit() const {
    if (!FocusCuesShown()) return FHot;
    return Focused() || (FHot && !WindowHasFocus());
}

void THotSpot::WMSetFocus(TMessage& m) {
    TCustomControl::WMSetFocus(m);
    if (!FocusCuesShown()) return;
    InvalidateGlyphAndText();
    if (!InSameWindow(reinterpret_cast<win::HWND>(m.WParam))) InvalidateHotSibling();
}

// Losing the focus ends a press by Space without a click: its release goes elsewhere.
void THotSpot::WMKillFocus(TMessage& m) {
    TCustomControl::WMKillFocus(m);
    if (FKeyPressed) EndKeyPress();
    if (!FocusCuesShown()) return;
    InvalidateGlyphAndText();
    if (!InSameWindow(reinterpret_cast<win::HWND>(m.WParam))) InvalidateHotSibling();
}

// The keyboard came to the window or left it: the entry under the pointer changes its look with it.
void THotSpot::InvalidateHotSibling() {
    if (!Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* spot = dynamic_cast<THotSpot*>(Parent()->Controls(i)); spot && spot != this && spot->FHot)
            spot->InvalidateGlyphAndText();
}

void THotSpot::WMUpdateUIState(TMessage& m) {
    TCustomControl::WMUpdateUIState(m);
    if (FHot || Focused()) InvalidateGlyphAndText();
}

void THotSpot::BMClick(TMessage& m) {
    TCustomControl::BMClick(m);
    Click();
}

// The key machine, beside the press machine:
//   idle         Space down             -> key pressed   relayout
//   key pressed  Space down (a repeat)  -> key pressed   none
//   key pressed  Space up               -> idle          OnClick, then relayout
//   key pressed  focus lost             -> idle          relayout, no OnClick
void THotSpot::KeyDown(win::WORD& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key != win::VK_SPACE || FKeyPressed) return;
    FKeyPressed = true;
    RelayoutBand();
}

// As at a left release, OnClick runs while the entry still looks pressed; one that raises still
// ends the press, and one that destroys the entry leaves it alone.
void THotSpot::KeyUp(win::WORD& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    if (key != win::VK_SPACE || !FKeyPressed) return;
    std::exception_ptr failure;
    if (ClickCatching(failure)) EndKeyPress();
    if (failure) std::rethrow_exception(failure);
}

void THotSpot::EndKeyPress() {
    FKeyPressed = false;
    RelayoutBand();
}

// ----- the press machine (relayout: RelayoutBand) -----
//   idle            press           -> pressed inside   relayout
//   pressed inside  move outside    -> pressed outside  relayout
//   pressed outside move inside     -> pressed inside   relayout
//   tracking        further press   -> pressed inside   relayout
//   any             release         -> idle             relayout (OnClick has run before, for a click)

void THotSpot::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    FTracking = true;
    FPressed = true;
    RelayoutBand();
}

void THotSpot::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!FTracking) return;
    bool inside = win::PtInRect(ClientRect(), {x, y});
    if (inside == FPressed) return;
    FPressed = inside;
    RelayoutBand();
}

void THotSpot::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    FPressed = false;
    FTracking = false;
    RelayoutBand();
}

// ----- layout -----

int THotSpot::GlyphColumn() const {
    return FImageList ? FImageList->Width() + ScaleFactor().Apply(FTextMargin) : 0;
}

int THotSpot::Nudge() const { return ScaleFactor().Apply(1); }

void THotSpot::Relayout() {
    UpdateTextRect();
    Invalidate();
}

void THotSpot::RelayoutBand() {
    if (UpdateTextRect()) InvalidateGlyphAndText();
}

// The caption is measured without prefix processing, so that the rectangle fits what TextOut draws.
bool THotSpot::UpdateTextRect() {
    if (!Parent()) return false;
    win::GetClientRect(Handle(), FTextRect);
    Canvas().SetFont(Font());
    if (!Caption().empty()) {
        win::DrawText(Canvas().Handle(), Caption(), FTextRect,
                      win::DT_CALCRECT | win::DT_SINGLELINE | win::DT_NOPREFIX);
        int lineHeight = FTextRect.Bottom;
        win::OffsetRect(FTextRect, 0, (Height() - lineHeight) / 2);
        if (FImageList) win::OffsetRect(FTextRect, GlyphColumn(), 0);
        FTextRect.Right += 2 * Nudge();
        FTextRect.Bottom += 2 * Nudge();
    }
    return true;
}

// The band runs from the glyph's column to the text's right edge. It also takes in the glyph's rows
// (and the pressed shift below them), so that a caption lower than the glyph leaves no old glyph rows.
void THotSpot::InvalidateGlyphAndText() {
    win::TRect band = FTextRect;
    if (FImageList) {
        band.Left -= GlyphColumn();
        int glyphTop = (Height() - FImageList->Height()) / 2;
        band.Top = std::min<int>(band.Top, glyphTop);
        band.Bottom = std::max<int>(band.Bottom, glyphTop + FImageList->Height() + Nudge());
    }
    if (win::IsRectEmpty(FTextRect)) return;
    win::InvalidateRect(Handle(), &band, true);
}

// ----- painting -----

void THotSpot::PaintGlyph() {
    if (!FImageList) return;
    int y = (Height() - FImageList->Height()) / 2;
    if (!Lit())
        FImageList->Draw(Canvas(), 0, y, FImageIndex);
    else if (!PressedLook())
        FImageList->Draw(Canvas(), 0, y, FImageIndex + 1);
    else
        FImageList->Draw(Canvas(), Nudge(), y + Nudge(), FImageIndex + 1);
}

// A dotted outline: squares as wide as the scaled pixel on a checkerboard from the rectangle's
// corner (the last row and column flush with its far edges), in the window colour inverted (what
// the platform's inverted outline shows on the window colour). It is drawn before the caption and
// its halo, which cover it where they cross it: no ink changes colour. The squares are the DC's
// background colour for a moment, which the canvas does not track: it is put back.
void THotSpot::PaintFocusDots(win::HDC dc) {
    const win::TRect r = FocusRect();
    const int n = std::max(Nudge(), 1);
    const win::COLORREF before = win::SetBkColor(dc, vcl::ColorToRGB(Color()) ^ 0xFFFFFF);
    const int columns = (r.Width() + n - 1) / n, rows = (r.Height() + n - 1) / n;
    auto square = [&](int column, int row) {
        if ((column + row) % 2) return;
        const int x = column == columns - 1 ? r.Right - n : r.Left + column * n;
        const int y = row == rows - 1 ? r.Bottom - n : r.Top + row * n;
        const win::TRect dot{std::max<int>(x, r.Left), std::max<int>(y, r.Top), x + n, y + n};
        win::ExtTextOut(dc, 0, 0, win::ETO_OPAQUE, &dot, {});
    };
    for (int column = 0; column < columns; ++column) {
        square(column, 0);
        square(column, rows - 1);
    }
    for (int row = 1; row < rows - 1; ++row) {
        square(0, row);
        square(columns - 1, row);
    }
    win::SetBkColor(dc, before);
}

void THotSpot::PaintCaption() {
    Canvas().Brush().SetStyle(bsSolid);
    Canvas().Brush().SetColor(Color());
    win::TRect r = FTextRect;
    const int nudge = Nudge();
    win::InflateRect(r, 2 * nudge, 2 * nudge);
    win::ExtTextOut(Canvas().Handle(), 0, 0, win::ETO_OPAQUE, &r, {});
    if (FocusShows()) PaintFocusDots(Canvas().Handle());
    win::TPoint p{FTextRect.Left, FTextRect.Top};
    if (PressedLook()) p = {p.X + nudge, p.Y + nudge};
    Canvas().SetFont(Font());
    Canvas().Brush().SetStyle(bsClear);
    if (Lit()) {
        Canvas().Font().SetColor(FHighlightColor);
        Canvas().TextOut(p.X - nudge, p.Y - nudge, Caption());
        Canvas().TextOut(p.X + nudge, p.Y + nudge, Caption());
        Canvas().Font().SetColor(Font().Color());
    }
    Canvas().TextOut(p.X, p.Y, Caption());
}

void THotSpot::Paint() {
    if (!Parent()) return;
    PaintGlyph();
    if (win::IsRectEmpty(FTextRect)) return;
    PaintCaption();
}

// From two scaled pixels left of the caption (clear of its halo) to the text rectangle's right edge (the
// pressed halo's), over the caption cell's rows as far as the entry shows them: inside the band that every
// change of the look repaints, and with all four edges inside the entry however large the font's cell and
// however long the caption.
win::TRect THotSpot::FocusRect() const {
    const int nudge = Nudge();
    const int cellBottom = FTextRect.Bottom - 2 * nudge;
    return {FTextRect.Left - 2 * nudge, std::max<int>(FTextRect.Top, 0),
            std::min<int>(FTextRect.Right, Width()), std::min<int>(cellBottom, Height())};
}

}  // namespace controls
