// What the X11 backend and its windows share: the connection, the chosen visual with the way the
// surface's pixels become its pixels, the interned atoms, the windows by X id and the cursor cache.
// Also the small property helpers every part uses.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win/backend/x11/X11Xlib.h"

namespace win::backend::x11 {

class X11Window;

// Every atom the backend uses, interned in one round trip when the connection opens.
enum class AtomId {
    WmProtocols,
    WmDeleteWindow,
    WmTakeFocus,
    WmState,
    Utf8String,
    NetSupported,
    NetSupportingWmCheck,
    NetWmName,
    NetWmIconName,
    NetWmIcon,
    NetWmPid,
    NetWmPing,
    NetWmUserTime,
    NetWmWindowType,
    NetWmWindowTypeNormal,
    NetWmWindowTypeDialog,
    NetWmState,
    NetWmStateModal,
    NetWmStateMaximizedVert,
    NetWmStateMaximizedHorz,
    NetFrameExtents,
    NetRequestFrameExtents,
    MotifWmHints,
    Count
};

// How the surface's 0x00RRGGBB words become pixels of the chosen visual. Each channel's 8 bits look
// up their share of the pixel (TrueColor: the value scaled to the channel's bits, in its place) or of
// a colour-cube index, which the palette turns into a colormap cell (PseudoColor).
struct PixelFormat {
    bool asIs = false;      // 32-bit words with the surface's own masks: the surface goes out unchanged
    int bitsPerPixel = 32;  // of the server's images at the visual's depth
    std::array<std::uint32_t, 256> red{}, green{}, blue{};
    std::vector<unsigned long> palette;    // cube index -> pixel; empty for TrueColor
    std::vector<unsigned long> allocated;  // the cells we allocated, freed when the connection closes

    unsigned long PixelOf(std::uint32_t rgb) const {
        const std::uint32_t value = red[(rgb >> 16) & 0xFF] + green[(rgb >> 8) & 0xFF] + blue[rgb & 0xFF];
        return palette.empty() ? value : palette[value];
    }
};

struct X11Context {
    Display* display = nullptr;
    std::string displayName;  // the name the connection was opened with
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool ownsColormap = false;
    PixelFormat format;
    std::array<Atom, static_cast<std::size_t>(AtomId::Count)> atoms{};
    std::unordered_map<::Window, X11Window*> windows;
    std::unordered_map<const CursorImage*, Cursor> cursors;  // the images are static resources

    Atom operator[](AtomId id) const { return atoms[static_cast<std::size_t>(id)]; }
};

// Opens the connection, chooses the visual (the default one when it is TrueColor or PseudoColor, else
// a TrueColor one, else a PseudoColor one), sets up its pixel format and interns the atoms; throws
// std::runtime_error.
void OpenContext(X11Context& cx, const std::string& displayName);
void CloseContext(X11Context& cx);

// What runs as the window manager: whether one does (some client redirects the root's structure
// requests), whether it speaks EWMH (a live _NET_SUPPORTING_WM_CHECK window), and whether it answers
// _NET_REQUEST_FRAME_EXTENTS.
bool WindowManagerRuns(const X11Context& cx);
struct EwmhManager {
    bool speaks = false;                // a live _NET_SUPPORTING_WM_CHECK window
    bool answersFrameRequests = false;  // and it answers _NET_REQUEST_FRAME_EXTENTS before the map
    bool tiles = false;                 // it gives a window its tile's size, whatever size it asks for
};
EwmhManager WindowManagerEwmh(const X11Context& cx);

// Property helpers. Format-32 data is passed as longs, as Xlib wants it.
void SetLatin1Property(const X11Context& cx, ::Window w, Atom property, std::string_view latin1);
void SetUtf8Property(const X11Context& cx, ::Window w, Atom property, std::string_view utf8);
void SetLongProperty(const X11Context& cx, ::Window w, Atom property, Atom type,
                     std::span<const long> values);
std::vector<long> GetLongProperty(const X11Context& cx, ::Window w, Atom property, Atom type);

// A client message about w to the window manager (sent to the root window, as EWMH asks).
void SendToWindowManager(const X11Context& cx, ::Window w, Atom type, std::array<long, 5> data);

std::string Utf8FromLatin1(std::string_view latin1);

}  // namespace win::backend::x11
