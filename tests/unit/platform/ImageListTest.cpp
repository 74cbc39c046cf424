// Image lists read from their stream: every image of the list drawn through its mask exactly as it
// was written, with and without masks, one image or many; an index past the last draws nothing.
#include <gtest/gtest.h>

#include "formats/ImageListStream.h"
#include "vcl/ImgList.h"
#include "win/Gdi.h"

namespace {

constexpr win::Pixel kPaper = 0x123456;

// An image whose every pixel differs from its neighbours and the other images'; with a mask, every
// third pixel is transparent.
formats::ImageListImage Pattern(int seed, int cx, int cy, bool masked) {
    formats::ImageListImage image;
    for (int i = 0; i < cx * cy; ++i) {
        if (masked) image.mask.push_back((i + seed) % 3 == 0 ? 1 : 0);
        for (int c = 0; c < 3; ++c) image.rgb.push_back(win::BYTE(seed * 50 + i * 3 + c * 7));
    }
    return image;
}

win::Pixel Expected(const formats::ImageListImage& image, int i) {
    if (!image.mask.empty() && image.mask[std::size_t(i)]) return kPaper;
    const win::BYTE* rgb = image.rgb.data() + std::size_t(i) * 3;
    return (win::Pixel(rgb[0]) << 16) | (win::Pixel(rgb[1]) << 8) | rgb[2];
}

// Image index drawn alone on paper.
win::Surface Drawn(vcl::TCustomImageList& list, int index) {
    win::Surface s(list.Width(), list.Height(), kPaper);
    auto dc = win::CreateSurfaceDC(s);
    vcl::TCanvas canvas;
    canvas.SetHandle(dc.get());
    list.Draw(canvas, 0, 0, index);
    canvas.SetHandle(nullptr);
    return s;
}

TEST(ImageList, ReadStreamDrawsEveryImageAsWritten) {
    for (bool masked : {true, false})
        for (int count : {1, 5}) {
            formats::ImageListData data;
            data.capacity = 8;
            data.cx = 7;
            data.cy = 5;
            data.flags = masked ? (formats::ILC_COLORDDB | formats::ILC_MASK) : formats::ILC_COLORDDB;
            for (int i = 0; i < count; ++i) data.images.push_back(Pattern(i, data.cx, data.cy, masked));
            vcl::TImageList list(nullptr);
            list.ReadData(formats::ImageList_Write(data));
            ASSERT_EQ(list.Count(), count);
            ASSERT_EQ(list.Width(), 7);
            ASSERT_EQ(list.Height(), 5);
            for (int index = 0; index < count; ++index) {
                const win::Surface s = Drawn(list, index);
                for (int i = 0; i < 7 * 5; ++i)
                    ASSERT_EQ(s.At(i % 7, i / 7), Expected(data.images[std::size_t(index)], i))
                        << (masked ? "masked" : "unmasked") << " list of " << count << ", image " << index
                        << ", pixel " << i;
            }
            EXPECT_EQ(Drawn(list, count), win::Surface(7, 5, kPaper));
        }
}

}  // namespace
