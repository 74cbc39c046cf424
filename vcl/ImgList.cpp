// Image lists.
#include "vcl/ImgList.h"

#include <algorithm>

#include "formats/ImageListStream.h"
#include "win/Gdi.h"
#include "win/Resources.h"

namespace vcl {

// Keeps equal-sized images side by side in one strip: image i starts at column i * width_ of
// pixels_, and mask_ has a byte for each pixel. ReadData decodes a stream at once, or, for
// resource data, takes the header and leaves the rest in pending_. Until ReadPendingImages runs,
// count_ and the sizes are set but pixels_ is empty, so code that touches the strip calls it
// first. Add and ScalePictures build a new strip and then replace the old one.
const TClassInfo& TCustomImageList::Class() {
    static const TClassInfo info{.name = "TCustomImageList", .parent = &TComponent::Class()};
    return info;
}

// Drops pending_ too; otherwise a later Add would read the old stream back in.
void TCustomImageList::Clear() {
    pending_ = {};
    count_ = 0;
    pixels_.Resize(0, 0);
    mask_.clear();
}

// A new width empties the list, while an equal value keeps the images. In a form stream, a Width
// that differs from the header therefore discards what an earlier Bitmap brought.
void TCustomImageList::SetWidth(int v) {
    if (v == width_) return;
    width_ = v;
    Clear();
}

void TCustomImageList::SetHeight(int v) {
    if (v == height_) return;
    height_ = v;
    Clear();
}

void TCustomImageList::Add(const win::Surface& image, const std::vector<std::uint8_t>& mask) {
    ReadPendingImages();
    win::Surface grown(width_ * (count_ + 1), height_);
    // Starts transparent, so the part of a cell that a smaller image does not cover stays
    // invisible.
    std::vector<std::uint8_t> grownMask(std::size_t(grown.Width()) * height_, 1);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < grown.Width(); ++x) {
            bool old = x < width_ * count_;
            // With width_ 16 and two images present, columns 0 to 31 are copied and column 35
            // takes column 3 of the new image.
            int sx = old ? x : x - width_ * count_;
            bool inImage = !old && sx < image.Width() && y < image.Height();
            if (old) {
                grown.Set(x, y, pixels_.At(x, y));
                grownMask[std::size_t(y) * grown.Width() + x] = mask_[std::size_t(y) * pixels_.Width() + x];
            } else if (inImage) {
                grown.Set(x, y, image.At(sx, y));
                std::size_t m = std::size_t(y) * image.Width() + sx;
                grownMask[std::size_t(y) * grown.Width() + x] = m < mask.size() ? mask[m] : 0;
            }
        }
    pixels_ = std::move(grown);
    mask_ = std::move(grownMask);
    ++count_;
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index) {
    if (index < 0 || index >= count_) return;
    ReadPendingImages();
    win::MaskBlt(canvas.Handle(), x, y, width_, height_, pixels_, index * width_, 0, mask_);
}

void TCustomImageList::ScalePictures(int num, int den) {
    const win::ScaleFactor f{num, den};
    if (!f.Enlarges()) return;
    // Must come before scaling: a later read would put back the stream's sizes and unscaled
    // images.
    ReadPendingImages();
    // Scaled one image at a time, so that no image takes a column of its neighbour.
    const int w = f.Apply(width_), h = f.Apply(height_);
    win::Surface pixels(w * count_, h);
    std::vector<std::uint8_t> mask(std::size_t(pixels.Width()) * std::size_t(h), 1);
    for (int i = 0; i < count_; ++i) {
        const std::vector<win::Pixel> image =
            win::ScalePixels(pixels_.Row(0) + i * width_, pixels_.Width(), width_, height_, f);
        const std::vector<std::uint8_t> imageMask =
            win::ScalePixels(mask_.data() + i * width_, pixels_.Width(), width_, height_, f);
        for (int y = 0; y < h; ++y) {
            const std::size_t from = std::size_t(y) * std::size_t(w);
            std::copy_n(image.data() + from, w, pixels.Row(y) + i * w);
            std::copy_n(imageMask.data() + from, w,
                        mask.data() + std::size_t(y) * std::size_t(pixels.Width()) + i * w);
        }
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(pixels);
    mask_ = std::move(mask);
}

namespace {

template <typename Read>
auto ReadStream(Read read) {
    try {
        return read();
    } catch (const std::exception&) {
        throw EReadError("Failed to read ImageList data from stream");
    }
}

}  // namespace

void TCustomImageList::ReadData(std::span<const std::uint8_t> stream) {
    if (!win::IsResourceData(stream)) return ReadImages(stream);
    std::size_t count = 0;
    const formats::ImageListData header =
        ReadStream([&] { return formats::ImageList_ReadHeader(stream, count); });
    TakeHeader(header, int(count));
    // Set after TakeHeader, whose Clear empties pending_. The span copies nothing, so only
    // resource data may wait here; other streams are decoded before ReadData returns.
    pending_ = stream;
}

void TCustomImageList::TakeHeader(const formats::ImageListData& list, int count) {
    Clear();
    width_ = list.cx;
    height_ = list.cy;
    allocBy_ = list.grow;
    count_ = count;
}

// Decodes at most once, because TakeHeader clears pending_ on the way. If decoding throws,
// pending_ stays set and the next use tries again.
void TCustomImageList::ReadPendingImages() {
    if (!pending_.empty()) ReadImages(pending_);
}

void TCustomImageList::ReadImages(std::span<const std::uint8_t> stream) {
    // Decoded in full before TakeHeader, so a failed read leaves the list as it was.
    const formats::ImageListData list = ReadStream([&] { return formats::ImageList_Read(stream); });
    TakeHeader(list, int(list.images.size()));
    // The images go side by side straight into the list's own pixels and mask, as Add would put them.
    pixels_.Resize(width_ * count_, height_);
    mask_.assign(std::size_t(pixels_.Width()) * height_, 0);  // an image without mask is opaque
    for (int i = 0; i < count_; ++i) PlaceImage(list.images[std::size_t(i)], i);
}

void TCustomImageList::PlaceImage(const formats::ImageListImage& image, int index) {
    const std::size_t stride = std::size_t(pixels_.Width());
    for (int y = 0; y < height_; ++y) {
        // The source is packed width_ pixels a row, unlike the wider strip: with width_ 16, row 2
        // starts at pixel 32, which is byte 96 of rgb.
        const std::size_t from = std::size_t(y) * width_;
        const std::uint8_t* rgb = image.rgb.data() + from * 3;
        win::Pixel* out = pixels_.Row(y) + index * width_;
        for (int x = 0; x < width_; ++x, rgb += 3)
            out[x] = (win::Pixel(rgb[0]) << 16) | (win::Pixel(rgb[1]) << 8) | rgb[2];
        if (!image.mask.empty())
            std::copy_n(image.mask.data() + from, width_,
                        mask_.data() + std::size_t(y) * stride + index * width_);
    }
}

// Left and Top are the designer's position of a non-visual component: stored, without effect at run time.
const TClassInfo& TImageList::Class() {
    static const TClassInfo info{
        .name = "TImageList",
        .parent = &TCustomImageList::Class(),
        .properties = {Prop<&TCustomImageList::SetAllocBy>("AllocBy"),
                       Prop<&TCustomImageList::SetHeight>("Height"),
                       Prop<&TCustomImageList::SetWidth>("Width"), Ignored<int>("Left"), Ignored<int>("Top"),
                       Prop<&TCustomImageList::ReadData>("Bitmap")},
        .create = &Creator<TImageList>};
    return info;
}

}  // namespace vcl
