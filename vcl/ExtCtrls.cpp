// TImage.
#include "vcl/ExtCtrls.h"

namespace vcl {

// Keeps csOpaque in step with the picture and the bounds: a picture change and a SetBounds call
// both end in UpdateOpacity.
TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    // Runs TImage's own SetBounds, which reads picture_; members are already constructed here.
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
}

const TClassInfo& TImage::Class() {
    static const TClassInfo info{
        .name = "TImage",
        .parent = &TGraphicControl::Class(),
        .properties = {props::Left, props::Top, props::Width, props::Height, props::Cursor, props::Hint,
                       props::Enabled, props::ParentShowHint, Object<&TImage::Picture>("Picture"),
                       props::ShowHint, props::Visible, props::OnClick, props::OnMouseDown, props::OnMouseUp},
        .create = &Creator<TImage>};
    return info;
}

void TImage::UpdateOpacity() {
    // Equal sizes count as covering: at 105 by 105, a 200 by 104 picture fails on height.
    bool covers = picture_.Width() >= Width() && picture_.Height() >= Height() && picture_.Graphic();
    if (covers)
        controlStyle_ |= csOpaque;
    else
        controlStyle_ &= ~unsigned(csOpaque);
}

void TImage::PictureChanged(TObject*) {
    // Comes before Invalidate so that the repaint request finds the new picture's opacity.
    UpdateOpacity();
    Invalidate();
}

void TImage::SetBounds(int left, int top, int width, int height) {
    // Must come first: UpdateOpacity compares the picture with the stored Width and Height.
    TGraphicControl::SetBounds(left, top, width, height);
    UpdateOpacity();
}

void TImage::Paint() {
    if (TGraphic* g = picture_.Graphic()) Canvas().Draw(0, 0, *g);
}

}  // namespace vcl
