// Canvases over control windows, asked for outside painting: each takes a device context of the
// control's window (a graphic control's part of its parent's) and gives it back after the message.
#include "vcl/Controls.h"

#include <algorithm>
#include <vector>

namespace vcl {

namespace {

std::vector<TControlCanvas*>& CanvasesWithDC() {
    static std::vector<TControlCanvas*> list;
    return list;
}

}  // namespace

void FreeDeviceContexts() {
    while (!CanvasesWithDC().empty()) CanvasesWithDC().back()->FreeHandle();
}

void TControlCanvas::CreateHandle() {
    TWinControl* windowed = control_->AsWinControl();
    TWinControl* owner = windowed ? windowed : control_->Parent();
    if (!owner) return;
    window_ = owner->Handle();
    dc_ = win::GetDC(window_);
    if (!dc_) return;
    if (!windowed) {
        win::OffsetViewportOrgEx(dc_, control_->Left(), control_->Top(), nullptr);
        win::IntersectClipRect(dc_, 0, 0, control_->Width(), control_->Height());
    }
    SetHandle(dc_);
    CanvasesWithDC().push_back(this);
}

void TControlCanvas::FreeHandle() {
    if (!dc_) return;
    SetHandle(nullptr);
    win::ReleaseDC(window_, dc_);
    dc_ = nullptr;
    std::erase(CanvasesWithDC(), this);
}

}  // namespace vcl
