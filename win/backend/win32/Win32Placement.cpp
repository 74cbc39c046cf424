// Placement rules of the Win32 backend (see Win32Placement.h).
#include "win/backend/win32/Win32Placement.h"

#include <algorithm>
#include <cstdlib>

namespace win::backend::win32 {
namespace {

// The caller centred the window on the monitor when the doubled centres differ by rounding at most.
bool CentredOn(TPoint asked, TSize outer, const TRect& area) {
    const auto near = [](long twiceCentre, long twiceAreaCentre) {
        return std::labs(twiceCentre - twiceAreaCentre) <= 1;
    };
    const bool clampedX = asked.X == area.Left && outer.cx >= area.Width();
    const bool clampedY = asked.Y == area.Top && outer.cy >= area.Height();
    return (clampedX || near(2L * asked.X + outer.cx, long(area.Left) + area.Right)) &&
           (clampedY || near(2L * asked.Y + outer.cy, long(area.Top) + area.Bottom));
}

// The start that centres length in [low, high); at low when it does not fit.
LONG Centre(LONG low, LONG high, LONG length) { return std::max(low, low + (high - low - length) / 2); }

// Inside [low, high) as far as length allows, the start winning when it does not fit.
LONG Within(LONG start, LONG low, LONG high, LONG length) {
    return std::max(low, std::min(start, high - length));
}

}  // namespace

FrameExtents ExtentsOfAdjusted(const TRect& r) { return {-r.Left, r.Right, -r.Top, r.Bottom}; }

TPoint PlaceOuter(TPoint asked, TSize outer, const MonitorAreas& monitor) {
    const TRect& work = monitor.work;
    if (CentredOn(asked, outer, monitor.screen))
        return {Centre(work.Left, work.Right, outer.cx), Centre(work.Top, work.Bottom, outer.cy)};
    return {Within(asked.X, work.Left, work.Right, outer.cx),
            Within(asked.Y, work.Top, work.Bottom, outer.cy)};
}

int ChooseDpi(unsigned monitorDpi, int deviceContextDpi) {
    if (monitorDpi > 0) return int(monitorDpi);
    return deviceContextDpi > 0 ? deviceContextDpi : 96;
}

}  // namespace win::backend::win32
