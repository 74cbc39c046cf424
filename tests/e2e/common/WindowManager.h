// When a window manager is ready: once it has answered a request, not once it looks ready. A manager
// may take the root's structure requests and name itself on the root before its event loop runs, and
// then leave a request it read unanswered until another event wakes it. So each try maps a fresh
// 1x1 probe window, which only the manager can map once it holds the root; the manager is ready when
// it has mapped one. The probe is destroyed after each try.
#pragma once
#include <chrono>
#include <string>

#include <X11/Xlib.h>

namespace e2e {

// Waits up to the limit; ewmh: it also names itself on the root (_NET_SUPPORTING_WM_CHECK). Returns
// an empty string when the manager is ready, else what it did not do.
std::string AwaitManagerReady(const std::string& displayName, bool ewmh, std::chrono::milliseconds limit);

}  // namespace e2e
