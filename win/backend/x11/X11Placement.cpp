// Placing a top-level window from what is known of its frame (see X11Placement.h).
#include "win/backend/x11/X11Placement.h"

#include <cstdlib>

namespace win::backend::x11 {
namespace {

// Within a pixel is where it was meant: halves are rounded either way.
bool Near(Corner a, Corner b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

// Left of and above the screen by more than any frame: nothing of the window or its frame shows.
Corner HiddenCorner(TSize client) {
    return {-(static_cast<int>(client.cx) + 2 * kMostFrameSide),
            -(static_cast<int>(client.cy) + 2 * kMostFrameSide)};
}

}  // namespace

Placement::Placement(FrameTelling manager) : manager_(manager) {
    if (manager == FrameTelling::NoManager) frame_ = FrameExtents{};
}

bool TellsNothing(const FrameExtents& f) {
    return f.left == 0 && f.right == 0 && f.top == 0 && f.bottom == 0;
}

Centre2 CentreOf(Corner outer, TSize client, const FrameExtents& f) {
    return {2 * outer.x + static_cast<int>(client.cx) + f.left + f.right,
            2 * outer.y + static_cast<int>(client.cy) + f.top + f.bottom};
}

Corner ClientCornerFor(Centre2 centre, TSize client, const FrameExtents& f) {
    return {(centre.x - static_cast<int>(client.cx) - f.left - f.right) / 2 + f.left,
            (centre.y - static_cast<int>(client.cy) - f.top - f.bottom) / 2 + f.top};
}

// The border is outside the window's own size, on every side. A window just the client's size is no
// frame yet (managers that decorate put the client in one first, and grow it later).
std::optional<FrameExtents> FrameAround(const FrameWindow& outer, TSize client) {
    const FrameExtents f{outer.clientInside.x + outer.border,
                         outer.width + outer.border - outer.clientInside.x - static_cast<int>(client.cx),
                         outer.clientInside.y + outer.border,
                         outer.height + outer.border - outer.clientInside.y - static_cast<int>(client.cy)};
    auto fits = [](int side) { return side >= 0 && side <= kMostFrameSide; };
    if (!fits(f.left) || !fits(f.right) || !fits(f.top) || !fits(f.bottom)) return std::nullopt;
    if (TellsNothing(f)) return std::nullopt;
    return f;
}

// With the frame known the client goes to its own corner (static gravity). Without it, a window not
// yet shown waits out of sight under a manager whose frame only its reparenting shows; otherwise the
// client's centre goes where the frame's should, for the manager to apply the gravity.
PlaceRequest Placement::Place(Centre2 centre, TSize client, const std::optional<FrameExtents>& frame) {
    client_ = client;
    meant_ = centre;
    if (frame && !TellsNothing(*frame)) frame_ = frame;
    PlaceRequest request{ClientCornerFor(centre, client, {}), Gravity::Centre};
    if (frame_) {
        if (shown_) meant_.reset();  // placed for good: the frame is known and on screen
        request = {ClientCornerFor(centre, client, *frame_), Gravity::Static};
    } else if (manager_ == FrameTelling::ByReparenting && !shown_) {
        outOfSight_ = true;
        request.client = HiddenCorner(client);
    }
    asked_ = request.client;
    return request;
}

// Before the window is seen it is put where it belongs at once, and checked again once shown; a
// window in sight (or waiting out of it) is settled now.
std::optional<Corner> Placement::FrameKnown(const FrameExtents& frame, Corner now) {
    if (!meant_ || TellsNothing(frame)) return std::nullopt;
    frame_ = frame;
    if (shown_ || outOfSight_) return Settle(now);
    return MoveTo(ClientCornerFor(*meant_, client_, frame), now);
}

// Shown by the manager: where it put the window is checked against where it was meant to be (some
// managers place windows by rules of their own). A window out of sight comes into it; one whose frame
// is not known yet is settled when it is, or at the next configure event.
std::optional<Corner> Placement::Shown(Corner now, bool parented, const std::optional<FrameExtents>& frame) {
    shown_ = true;
    if (!meant_) return std::nullopt;
    if (frame && !TellsNothing(*frame)) frame_ = frame;
    if (outOfSight_ && (!parented || !frame_)) frame_ = FrameExtents{};
    if (!frame_) return std::nullopt;
    return Settle(now);
}

// Once shown, a configure event settles the window: by its frame, or as having none. A manager that
// answers the frame request is waited for instead (under load its answer comes after it has shown and
// configured the window; settling without the frame would put the frame off by half its sides).
std::optional<Corner> Placement::Configured(Corner now, const std::optional<FrameExtents>& frame) {
    if (!meant_) return std::nullopt;
    if (!shown_) return frame ? FrameKnown(*frame, now) : std::nullopt;
    if (frame && !TellsNothing(*frame)) frame_ = frame;
    if (!frame_ && manager_ == FrameTelling::WhenAsked) return std::nullopt;
    if (!frame_) frame_ = FrameExtents{};
    return Settle(now);
}

// A move already asked for is not asked again while the window is out of sight: the manager has it.
// Once the manager has shown the window away from it, it is asked again: a manager may drop a move
// asked while it placed the window by its own rules (fluxbox, i3), and a second request for the same
// place moves nothing twice.
std::optional<Corner> Placement::MoveTo(Corner target, Corner now) {
    if (Near(now, target) || (asked_ == target && !shown_)) return std::nullopt;
    asked_ = target;
    return target;
}

std::optional<Corner> Placement::Settle(Corner now) {
    const Corner target = ClientCornerFor(*meant_, client_, *frame_);
    meant_.reset();
    outOfSight_ = false;
    return MoveTo(target, now);
}

}  // namespace win::backend::x11
