// Internal record of a window, shared by the window tree and GDI (not for the class library).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "win/Region.h"
#include "win/Window.h"
#include "win/base/Surface.h"

namespace win {

struct Window {
    Window* parent = nullptr;       // children only
    Window* owner = nullptr;        // top-level windows only
    std::vector<Window*> children;  // bottom to top
    WindowProcTarget* target = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD classStyle = 0;
    std::string text;
    std::string appName;
    // Children: the window rectangle in the parent's client coordinates. Top-level windows: the client
    // rectangle in screen coordinates.
    TRect rect;
    bool visible = false;
    bool enabled = true;
    Region update;  // client coordinates
    bool erasePending = false;

    // Top-level windows.
    bool topLevel = false;
    std::unique_ptr<backend::NativeWindow> native;
    Surface surface;
    Region dirty;                 // surface pixels changed since they were last presented
    Window* lastFocus = nullptr;  // the focus window in this tree when the display's keyboard left it
    const backend::CodedFrame* codedFirstFrame = nullptr;  // until the window is first shown
    const backend::CodedFrame* codedFrameShown = nullptr;  // until the first presentation after it

    bool IsChild() const { return parent != nullptr; }
};

// Adds changed surface pixels to a top-level window's dirty area. Above a few rectangles one upload
// of their bounds costs less than many small ones, so the area never holds more than it will be
// presented as.
void AddDirty(Window* root, const TRect& changed);
void AddDirty(Window* root, const Region& changed);

// The top-level window whose surface a window draws on.
Window* RootWindow(Window* w);
// The window's client origin in its root's surface.
TPoint SurfaceOrigin(const Window* w);
// Where the window may draw on the surface: its client area, clipped by its ancestors, minus the
// siblings above it (WS_CLIPSIBLINGS) and, when clipChildren, its visible children.
Region VisibleSurfaceRegion(const Window* w, bool clipChildren);

}  // namespace win
