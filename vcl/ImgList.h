// Image lists: equal-sized images with masks, drawn through the mask so that a glyph's background
// leaves the canvas untouched. The stream form is the common-controls image-list stream.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "vcl/Graphics.h"

namespace formats {
struct ImageListData;
struct ImageListImage;
}  // namespace formats

namespace vcl {

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner) : TComponent(owner) {}
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }

    int Width() const { return width_; }
    void SetWidth(int v);
    int Height() const { return height_; }
    void SetHeight(int v);
    int AllocBy() const { return allocBy_; }
    void SetAllocBy(int v) { allocBy_ = v; }
    bool Masked() const { return masked_; }
    TColor BkColor() const { return bkColor_; }
    TColor BlendColor() const { return blendColor_; }
    TDrawingStyle DrawingStyle() const { return drawingStyle_; }
    TImageType ImageType() const { return imageType_; }
    int Count() const { return count_; }

    // Adds an image of Width x Height; mask pixels 1 are transparent.
    void Add(const win::Surface& image, const std::vector<std::uint8_t>& mask);
    // Draws image index with its top-left corner at (x, y); an index that names no image draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index);
    // Every image and mask enlarged, and the image size with them.
    void ScalePictures(int num, int den) override;
    // Reads the stream form; EReadError "Failed to read ImageList data from stream" when it cannot.
    // A stream of the program's own resources, which never change, is read whole when its images are
    // first wanted (a window's first frame drawn at build time needs none of them); its header at once.
    void ReadData(std::span<const std::uint8_t> stream);

private:
    void Clear();
    void TakeHeader(const formats::ImageListData& list, int count);
    void ReadImages(std::span<const std::uint8_t> stream);
    void ReadPendingImages();
    void PlaceImage(const formats::ImageListImage& image, int index);

    int width_ = 16;
    int height_ = 16;
    int allocBy_ = 4;
    bool masked_ = true;
    TColor bkColor_ = clNone;
    TColor blendColor_ = clNone;
    TDrawingStyle drawingStyle_ = dsNormal;
    TImageType imageType_ = itImage;
    int count_ = 0;
    win::Surface pixels_;                    // the images side by side
    std::vector<std::uint8_t> mask_;         // one byte a pixel of pixels_, 1 transparent
    std::span<const std::uint8_t> pending_;  // a resource stream whose images are not read yet
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
    static const TClassInfo& Class();
    const TClassInfo& ClassInfo() const override { return Class(); }
};

}  // namespace vcl
