// Where a Win32 window goes and how large its frame is. Pure, so that the rules are tested on any
// system; the backend asks the system for the monitor and the frame and applies the result.
//
//   frame     known before the window exists: AdjustWindowRectEx of an empty client rectangle with
//             the window's styles gives the extents on each side
//   centred   the window tree centres the launcher on the screen; the backend moves it to the centre
//             of the work area of that monitor (without the taskbar)
//   other     a window placed anywhere else (a message box over its owner) stays where it is asked
//             to be, moved into the work area where it would reach out of it
#pragma once
#include "win/base/Backend.h"

namespace win::backend::win32 {

struct MonitorAreas {
    TRect screen;  // the whole monitor
    TRect work;    // the part windows may cover
};

// The extents of a frame from the rectangle AdjustWindowRectEx makes of the client rectangle (0,0,0,0).
FrameExtents ExtentsOfAdjusted(const TRect& adjustedEmptyClient);

// The outer top-left corner for a window of the given outer size asked to go to asked.
TPoint PlaceOuter(TPoint asked, TSize outer, const MonitorAreas& monitor);

// The resolution the window is drawn for: the monitor's own where the system tells it (Windows 8.1
// and later), else the one of the screen's device context (Windows 7).
int ChooseDpi(unsigned monitorDpi, int deviceContextDpi);

}  // namespace win::backend::win32
