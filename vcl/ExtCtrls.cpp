// TImage.
#include "vcl/ExtCtrls.h"

namespace vcl {

namespace {

const TClassInfo& PictureClass() {
    static const TClassInfo info{
        "TPicture",
        nullptr,
        {props::Binary("Data", [](TPersistent& o, std::span<const std::uint8_t> v) { As<TPicture>(o).ReadData(v); })},
        nullptr,
        {},
        {}};
    return info;
}

}  // namespace

const TClassInfo& TPicture::ClassInfo() const { return PictureClass(); }

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
}

const TClassInfo& TImage::Class() {
    static const TClassInfo info{
        "TImage",
        nullptr,
        {props::Name(), props::Tag(), props::Left(), props::Top(), props::Width(), props::Height(), props::Cursor(),
         props::Hint(), props::Enabled(), props::ParentShowHint(),
         props::Object("Picture", [](TPersistent& o) -> TPersistent* { return &As<TImage>(o).Picture(); }),
         props::ShowHint(), props::Visible(), props::OnClick(), props::OnMouseDown(), props::OnMouseUp()},
        [](TComponent* owner) -> TComponent* { return new TImage(owner); },
        {},
        {}};
    return info;
}

void TImage::UpdateOpacity() {
    bool covers = picture_.Width() >= Width() && picture_.Height() >= Height() && picture_.Graphic();
    if (covers)
        controlStyle_ |= csOpaque;
    else
        controlStyle_ &= ~unsigned(csOpaque);
}

void TImage::PictureChanged(TObject*) {
    UpdateOpacity();
    Invalidate();
}

void TImage::SetBounds(int left, int top, int width, int height) {
    TGraphicControl::SetBounds(left, top, width, height);
    UpdateOpacity();
}

void TImage::Paint() {
    if (TGraphic* g = picture_.Graphic()) Canvas().Draw(0, 0, *g);
}

}  // namespace vcl
