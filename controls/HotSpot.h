// THotSpot: one clickable menu entry, a glyph from an image list at its left edge and one line of
// caption to its right. Hot (the pointer is over it: the next glyph and a halo round the caption)
// and pressed (a held press inside it: drawn one pixel right and down) are two separate state
// machines, fed by the hover notifications and by the mouse operations. An entry with a caption is a
// tab stop: once the keyboard has been used in its window, the focused entry is the lit one (drawn
// as hot, with a focus rectangle round its caption), and Space presses it as the left button does.
#pragma once
#include "vcl/Controls.h"
#include "vcl/ImgList.h"

namespace controls {

using vcl::TColor;

class THotSpot : public vcl::TCustomControl {
public:
    explicit THotSpot(vcl::TComponent* owner);
    const vcl::TClassInfo& ClassInfo() const override;
    static const vcl::TClassInfo& Class();

    vcl::TImageList* ImageList() const { return FImageList; }
    void SetImageList(vcl::TImageList* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor value) { FHighlightColor = value; }
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int value);

    // State, for those who test the control.
    bool Hot() const { return FHot; }
    bool Tracking() const { return FTracking; }
    bool Pressed() const { return FPressed; }
    bool KeyPressed() const { return FKeyPressed; }
    // Drawn as hot: under the pointer; once the focus shows, focused (or under the pointer while the
    // window lacks the keyboard).
    bool Lit() const;
    // Where the focus rectangle goes: round the caption, inside the glyph-and-text band.
    win::TRect FocusRect() const;

    bool CanFocus() override;
    const win::TRect& TextRect() const { return FTextRect; }

protected:
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void CMMouseEnter(vcl::TMessage& m) override;
    void CMMouseLeave(vcl::TMessage& m) override;
    void WMSetFocus(vcl::TMessage& m) override;
    void WMKillFocus(vcl::TMessage& m) override;
    void WMUpdateUIState(vcl::TMessage& m) override;
    void BMClick(vcl::TMessage& m) override;
    void KeyDown(win::WORD& key, vcl::TShiftState shift) override;
    void KeyUp(win::WORD& key, vcl::TShiftState shift) override;
    void CMTextChanged(vcl::TMessage& m) override;
    void CMFontChanged(vcl::TMessage& m) override;
    void WMSize(vcl::TMessage& m) override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    bool UpdateTextRect();  // false without a parent: nothing is laid out
    // A new layout after a property, the caption, the font or the size changed: the whole control
    // is repainted. After a press, a move that changes the pressed state and a release only the
    // glyph-and-text band is.
    void Relayout();
    void RelayoutBand();
    void InvalidateGlyphAndText();
    int GlyphColumn() const;  // the list's width plus the gap, or 0 without a list
    // The halo's offset and the press shift: one pixel, in proportion on a form drawn larger.
    int Nudge() const;
    void PaintGlyph();
    void PaintCaption();
    void PaintFocusDots(win::HDC dc);
    bool FocusShows() const { return Focused() && FocusCuesShown(); }
    bool PressedLook() const { return FPressed || FKeyPressed; }
    void EndKeyPress();
    void InvalidateHotSibling();

    vcl::TImageList* FImageList = nullptr;
    int FImageIndex = 0;
    bool FHot = false;
    bool FTracking = false;
    bool FPressed = false;
    bool FKeyPressed = false;  // Space is held on the focused entry
    win::TRect FTextRect;
    TColor FHighlightColor;
    int FTextMargin;
};

}  // namespace controls
