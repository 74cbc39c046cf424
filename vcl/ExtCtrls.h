// TImage: a picture drawn unscaled at the image's top-left corner, cut at its right and bottom
// edges (a form scaled for a screen of higher resolution enlarges the picture once, at load). It
// counts as opaque, so that its parent does not paint beneath it, only while the picture covers it
// fully.
#pragma once
#include "vcl/Controls.h"

namespace vcl {

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }

    TPicture& Picture() { return picture_; }
    bool Stretch() const { return false; }
    bool Center() const { return false; }
    bool AutoSize() const { return false; }
    bool Transparent() const { return false; }
    bool IncrementalDisplay() const { return false; }
    void SetBounds(int left, int top, int width, int height) override;
    void ScalePictures(int num, int den) override { picture_.Scale({num, den}); }
    // Enlarged on the grid of a picture that starts phase pixels up and left of this one.
    void ScalePictureOnGrid(win::ScaleFactor f, win::TPoint phase) { picture_.Scale(f, phase); }

protected:
    void Paint() override;

private:
    void PictureChanged(TObject*);
    void UpdateOpacity();
    TPicture picture_;
};

}  // namespace vcl
