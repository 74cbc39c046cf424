// The X11 backend's event helpers (see XServer.h).
#include "XServer.h"

namespace x11test {

std::optional<win::backend::Event> AwaitEvent(win::backend::Backend& backend,
                                              const std::function<bool(const win::backend::Event&)>& match,
                                              std::chrono::milliseconds limit) {
    std::optional<win::backend::Event> found;
    win::backend::Event event;
    WaitUntil(
        [&] {
            // Each attempt takes events until one matches or none is left. The comma makes the
            // return true once emplace has stored the match, so WaitUntil stops and later events
            // are not taken.
            while (backend.PollEvent(event))
                if (match(event)) return found.emplace(event), true;
            return false;
        },
        limit);
    // Empty when the limit passed without a match.
    return found;
}

void DrainEvents(win::backend::Backend& backend) {
    win::backend::Event event;
    while (backend.PollEvent(event)) {
    }
}

}  // namespace x11test
