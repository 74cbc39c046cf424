// Where a top-level window asks to go and when it moves again, under whatever window manager: the
// decisions of placing it from what is known of its frame (known before the map, told later, shown
// by the window the manager puts it in, or never), kept apart from the X calls that carry them out.
// The program places its windows by their frame's centre (the launcher on the screen, a box over its
// owner); centres are kept doubled, so that halves are not lost.
#pragma once
#include <optional>

#include "win/base/Backend.h"

namespace win::backend::x11 {

struct Corner {
    int x = 0;
    int y = 0;
    friend bool operator==(const Corner&, const Corner&) = default;
};

// A centre, doubled.
struct Centre2 {
    int x = 0;
    int y = 0;
    friend bool operator==(const Centre2&, const Centre2&) = default;
};

// What a window manager tells of the frame it gives a window, and when.
enum class FrameTelling {
    NoManager,     // there is none: the window is its own frame
    WhenAsked,     // it answers a frame-extents request, usually before it manages the window
    WhenManaged,   // it sets the window's frame extents once it manages it, or shows it by reparenting
    ByReparenting  // it speaks no EWMH: its frame is the window it puts the client in
};

// How the window manager is asked to read the place: the client's own corner (static), or the
// client's centre, where a manager applying the gravity puts the frame's centre.
enum class Gravity { Static, Centre };

struct PlaceRequest {
    Corner client;
    Gravity gravity = Gravity::Centre;
    friend bool operator==(const PlaceRequest&, const PlaceRequest&) = default;
};

// The window the manager put the client in, as the root's child: where the client's corner is inside
// it, its size and its border, which is part of the frame too.
struct FrameWindow {
    Corner clientInside;
    int width = 0;
    int height = 0;
    int border = 0;
};

// Frame sides larger than this are a container's (a tiling manager's, before it floats the window),
// not a frame's: title bars are some 20 to 40 pixels high.
constexpr int kMostFrameSide = 100;

// The frame's doubled centre for an outer corner worked out with the given frame, and back: the
// client's corner that puts the frame's centre there.
Centre2 CentreOf(Corner outer, TSize client, const FrameExtents& frame);
Corner ClientCornerFor(Centre2 centre, TSize client, const FrameExtents& frame);

// A frame of nothing on any side tells nothing yet: managers that decorate windows add it later.
bool TellsNothing(const FrameExtents& frame);

// The frame that a window around the client shows, or nothing when it is no frame.
std::optional<FrameExtents> FrameAround(const FrameWindow& outer, TSize client);

// One window's placement. A window placed before its frame is known asks for centre gravity, and,
// under a manager that shows its frame only by reparenting, waits out of sight until the frame is
// known; either way it is moved at most once where it can be seen.
class Placement {
public:
    explicit Placement(FrameTelling manager);

    // The frame's centre goes there; frame is what is known of it now.
    PlaceRequest Place(Centre2 centre, TSize client, const std::optional<FrameExtents>& frame);
    // The frame became known; the client is at now. Where it must go, if it must move. A frame of
    // nothing on any side tells nothing yet: managers that decorate windows add it later.
    std::optional<Corner> FrameKnown(const FrameExtents& frame, Corner now);
    // The manager has shown the window (mapped it), which is at now; parented tells whether it was
    // put in a frame window, frame what is known of the frame by now. Where it must go, if it must move.
    std::optional<Corner> Shown(Corner now, bool parented, const std::optional<FrameExtents>& frame);
    // The window was configured (moved, resized, or told where it is) and is at now. Before it is shown
    // that may make the frame known; the first configure after it was shown is where the manager put it
    // (some place windows by rules of their own), and settles the placement.
    std::optional<Corner> Configured(Corner now, const std::optional<FrameExtents>& frame);

    // The manager is asked for the frame before the window is placed.
    bool AsksForFrame() const { return manager_ == FrameTelling::WhenAsked; }
    // Not yet settled where it was meant to be: what is learnt of the frame or the window's place counts.
    bool Pending() const { return meant_.has_value(); }
    bool IsShown() const { return shown_; }
    // A placement not yet settled learns from the frame window around the client.
    bool WantsFrame() const { return meant_.has_value() && !frame_; }
    const std::optional<FrameExtents>& Frame() const { return frame_; }

private:
    std::optional<Corner> MoveTo(Corner target, Corner now);
    std::optional<Corner> Settle(Corner now);

    FrameTelling manager_;
    TSize client_;
    std::optional<Centre2> meant_;  // where the frame's centre goes, until the window is settled there
    std::optional<FrameExtents> frame_;
    std::optional<Corner> asked_;  // the client's corner last asked for: a manager may not have got there yet
    bool shown_ = false;           // the manager has shown the window
    bool outOfSight_ = false;      // mapped off the screen until its frame is known
};

}  // namespace win::backend::x11
