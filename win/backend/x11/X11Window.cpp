// A top-level X window (see X11Window.h).
#include "win/backend/x11/X11Window.h"
#include "win/Text.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "win/backend/x11/X11Images.h"
#include "win/backend/x11/X11StartupNotification.h"

namespace win::backend::x11 {
namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | PropertyChangeMask | PointerMotionMask |
                            ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                            KeyPressMask | KeyReleaseMask | KeymapStateMask | FocusChangeMask;

// A window manager that answers frame-extents requests handles its events in order: it answers the
// request before it sees the map, so waiting for the answer before mapping shows the window no later,
// and placed right from the first moment. The answer comes within a millisecond or two, or some tens on
// a busy machine; placing the window waits for it this long at most, for a manager that never answers.
// A later answer has the window placed again when its frame is known.
constexpr std::chrono::milliseconds kFrameAnswerWait{500};
// A manager that has read the request along with other events may sleep until some other event comes
// (openbox does, now and then): while the answer is awaited the request is made again this often.
constexpr std::chrono::milliseconds kFrameAskAgain{20};

// Motif window manager hints: a dialog frame that can be moved and closed, and nothing else.
constexpr long kMotifFunctionsAndDecorations = 1 | 2;
constexpr long kMotifFunctionMove = 4, kMotifFunctionClose = 32;
constexpr long kMotifDecorBorder = 2, kMotifDecorTitle = 8, kMotifDecorMenu = 16;

constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;

struct AwaitedProperty {
    ::Window window;
    Atom property;
};

Bool IsAwaitedProperty(Display*, XEvent* event, XPointer arg) {
    const auto* awaited = reinterpret_cast<const AwaitedProperty*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == awaited->window &&
           event->xproperty.atom == awaited->property;
}

// Takes the PropertyNotify for the property from the queue, leaving every other event in place; waits
// for it until the deadline.
bool TakePropertyChange(Display* display, AwaitedProperty awaited,
                        std::chrono::steady_clock::time_point deadline) {
    XEvent event;
    while (!XCheckIfEvent(display, &event, IsAwaitedProperty, reinterpret_cast<XPointer>(&awaited))) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd input = {ConnectionNumber(display), POLLIN, 0};
        poll(&input, 1, static_cast<int>(left.count()));
    }
    return true;
}

// The presented rectangles do not overlap, so their areas add up to the whole only if they cover it.
bool CoversWhole(std::span<const TRect> rects, const TRect& whole) {
    long long area = 0;
    for (const TRect& r : rects) {
        TRect part;
        if (IntersectRect(part, r, whole)) area += static_cast<long long>(part.Width()) * part.Height();
    }
    return area == static_cast<long long>(whole.Width()) * whole.Height();
}

// What the window manager tells of frames decides how a window is placed before its frame is known.
FrameTelling FramesOfManager(const X11Context& cx, const EwmhManager& ewmh) {
    if (ewmh.speaks) return ewmh.answersFrameRequests ? FrameTelling::WhenAsked : FrameTelling::WhenManaged;
    return WindowManagerRuns(cx) ? FrameTelling::ByReparenting : FrameTelling::NoManager;
}

std::string HostName() {
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

X11Window::X11Window(X11Context& cx, const WindowParams& params)
    : cx_(cx),
      width_(std::max(params.clientWidth, 1)),
      height_(std::max(params.clientHeight, 1)),
      fixedSize_(params.fixedSize),
      modal_(params.modal),
      background_(params.background),
      manager_(WindowManagerEwmh(cx)),
      placement_(FramesOfManager(cx, manager_)) {
    // No destructor runs for a constructor that throws: what exists by then is taken down here.
    try {
        Create(params);
        SetTitle(params.title);
        SetAppName(params.appName.empty() ? params.title : params.appName);
        SetClass();
        SetIdentity();
        SetKind(params);
        WriteSizeHints();
        WriteWmHints(NormalState);
        RequestFrameExtents();
    } catch (...) {
        Destroy();
        throw;
    }
}

X11Window::~X11Window() { Destroy(); }

void X11Window::Destroy() {
    cx_.windows.erase(xid_);
    if (gc_) XFreeGC(cx_.display, gc_);
    if (xid_) XDestroyWindow(cx_.display, xid_);
}

void X11Window::Create(const WindowParams& params) {
    XSetWindowAttributes attributes = {};
    attributes.background_pixmap = None;  // no clearing: every pixel comes from the surface
    attributes.border_pixel = 0;
    attributes.colormap = cx_.colormap;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kEventMask;
    xid_ = XCreateWindow(cx_.display, cx_.root, params.x, params.y, static_cast<unsigned>(width_),
                         static_cast<unsigned>(height_), 0, cx_.depth, InputOutput, cx_.visual,
                         CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &attributes);
    gc_ = XCreateGC(cx_.display, xid_, 0, nullptr);
    if (!gc_) throw std::bad_alloc();  // Xlib's only reason for no GC
    parent_ = cx_.root;
    cx_.windows[xid_] = this;
}

// The program's text is UTF-8; the ICCCM properties hold Latin-1, so they get what of it Latin-1 has.
void X11Window::SetTitle(std::string_view utf8) {
    SetLatin1Property(cx_, xid_, XA_WM_NAME, win::Latin1FromUtf8(utf8));
    SetUtf8Property(cx_, xid_, cx_[AtomId::NetWmName], win::WellFormedUtf8(utf8));
}

// Taskbars and switchers show the application's name, the title bar the window's caption.
void X11Window::SetAppName(std::string_view utf8) {
    SetLatin1Property(cx_, xid_, XA_WM_ICON_NAME, win::Latin1FromUtf8(utf8));
    SetUtf8Property(cx_, xid_, cx_[AtomId::NetWmIconName], win::WellFormedUtf8(utf8));
}

// Every window of the program has the same class, by which taskbars group them: the program's name,
// and that name capitalised (setup, Setup), as toolkits name theirs.
void X11Window::SetClass() {
    const std::string name = program_invocation_short_name;
    std::string resClass = name;
    if (!resClass.empty())
        resClass[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(resClass[0])));
    SetLatin1Property(cx_, xid_, XA_WM_CLASS, name + '\0' + resClass + '\0');  // res_name, res_class
}

// Who we are and what we answer: close requests, offers of the keyboard focus (the window takes it
// itself, as the input hint also says), pings (which need the process id and host).
void X11Window::SetIdentity() {
    Atom protocols[] = {cx_[AtomId::WmDeleteWindow], cx_[AtomId::WmTakeFocus], cx_[AtomId::NetWmPing]};
    XSetWMProtocols(cx_.display, xid_, protocols, static_cast<int>(std::size(protocols)));
    const long pid = getpid();
    SetLongProperty(cx_, xid_, cx_[AtomId::NetWmPid], XA_CARDINAL, std::span(&pid, 1));
    SetLatin1Property(cx_, xid_, XA_WM_CLIENT_MACHINE, HostName());
}

// A message box is a dialog over its owner; other windows are normal ones, so that taskbars list them.
void X11Window::SetKind(const WindowParams& params) {
    const long type =
        static_cast<long>(cx_[params.modal ? AtomId::NetWmWindowTypeDialog : AtomId::NetWmWindowTypeNormal]);
    SetLongProperty(cx_, xid_, cx_[AtomId::NetWmWindowType], XA_ATOM, std::span(&type, 1));
    if (auto* owner = dynamic_cast<X11Window*>(params.owner))
        XSetTransientForHint(cx_.display, xid_, owner->xid_);
    if (fixedSize_) SetDialogFrame();
}

void X11Window::SetDialogFrame() {
    const long hints[5] = {kMotifFunctionsAndDecorations, kMotifFunctionMove | kMotifFunctionClose,
                           kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu, 0, 0};
    SetLongProperty(cx_, xid_, cx_[AtomId::MotifWmHints], cx_[AtomId::MotifWmHints], hints);
}

// The place is the user's (USPosition), so window managers keep it (twm would ask the user for one);
// the gravity is the placement's.
void X11Window::WriteSizeHints() {
    XSizeHints hints = {};
    hints.flags = USPosition | PPosition | PSize | PWinGravity;
    hints.width = width_;
    hints.height = height_;
    hints.win_gravity = gravity_ == Gravity::Static ? StaticGravity : CenterGravity;
    if (fixedSize_) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = width_;
        hints.min_height = hints.max_height = height_;
    }
    XSetWMNormalHints(cx_.display, xid_, &hints);
}

void X11Window::WriteWmHints(int initialState) {
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = initialState;
    XSetWMHints(cx_.display, xid_, &hints);
}

// The initial states; the window manager owns the property once the window is mapped.
void X11Window::WriteNetWmState(bool maximized) {
    std::vector<long> states;
    if (modal_) states.push_back(static_cast<long>(cx_[AtomId::NetWmStateModal]));
    if (maximized) {
        states.push_back(static_cast<long>(cx_[AtomId::NetWmStateMaximizedVert]));
        states.push_back(static_cast<long>(cx_[AtomId::NetWmStateMaximizedHorz]));
    }
    SetLongProperty(cx_, xid_, cx_[AtomId::NetWmState], XA_ATOM, states);
}

// A user time of 0 asks the window manager not to activate the window when it is mapped.
void X11Window::WriteUserTime(bool noActivation) {
    if (!noActivation) {
        XDeleteProperty(cx_.display, xid_, cx_[AtomId::NetWmUserTime]);
        return;
    }
    const long zero = 0;
    SetLongProperty(cx_, xid_, cx_[AtomId::NetWmUserTime], XA_CARDINAL, std::span(&zero, 1));
}

// Asks the window manager what frame it will give the window; the answer is awaited, if it must be, when
// the window is placed.
void X11Window::RequestFrameExtents() {
    if (!placement_.AsksForFrame()) return;
    AskForFrame();
    frameAnswerDeadline_ = frameAskedAt_ + kFrameAnswerWait;
}

void X11Window::AskForFrame() {
    SendToWindowManager(cx_, xid_, cx_[AtomId::NetRequestFrameExtents], {});
    XFlush(cx_.display);
    frameAskedAt_ = std::chrono::steady_clock::now();
}

// Takes the answer to the request if it has come; with wait, waits for it until the deadline. While
// it is awaited the request is made again now and then. After a wait that ran out, a late answer
// arrives as any other property change. True when it was taken now.
bool X11Window::TakeFrameAnswer(bool wait) {
    if (!frameAnswerDeadline_) return false;
    bool answered = AnswerTaken(std::chrono::steady_clock::now());
    while (!answered) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= *frameAnswerDeadline_) break;
        if (now >= frameAskedAt_ + kFrameAskAgain) AskForFrame();
        if (!wait) break;
        answered = AnswerTaken(std::min(*frameAnswerDeadline_, frameAskedAt_ + kFrameAskAgain));
    }
    if (answered || wait) frameAnswerDeadline_.reset();
    return answered;
}

// An answer of nothing on every side tells nothing: openbox, when busy, answers so before it has
// worked out the frame, and sets the real one when it manages the window.
bool X11Window::AnswerTaken(std::chrono::steady_clock::time_point until) {
    if (!TakePropertyChange(cx_.display, {xid_, cx_[AtomId::NetFrameExtents]}, until)) return false;
    frameStale_ = true;
    const auto frame = KnownFrame();
    return frame && !TellsNothing(*frame);
}

// Read again only after the server said it changed: placing a window asks for it often.
std::optional<FrameExtents> X11Window::KnownFrame() {
    if (!frameStale_) return frame_;
    frameStale_ = false;
    auto values = GetLongProperty(cx_, xid_, cx_[AtomId::NetFrameExtents], XA_CARDINAL);
    frame_.reset();
    if (values.size() < 4) return frame_;
    auto side = [&](std::size_t i) { return static_cast<int>(values[i]); };
    frame_ = FrameExtents{side(0), side(1), side(2), side(3)};  // left, right, top, bottom
    return frame_;
}

// A manager that sets no _NET_FRAME_EXTENTS shows its frame by the window it puts the client in: the
// root's child above it. Nothing when the tree cannot be read (the window went).
std::optional<FrameExtents> X11Window::FrameOfParent() {
    ::Window top = xid_, parent = 0, root = 0, *children = nullptr;
    unsigned count = 0;
    while (XQueryTree(cx_.display, top, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        if (parent == cx_.root || parent == 0) break;
        top = parent;
    }
    XWindowAttributes outer;
    Corner inside;
    ::Window child = 0;
    if (top == xid_ || !XGetWindowAttributes(cx_.display, top, &outer) ||
        !XTranslateCoordinates(cx_.display, xid_, top, 0, 0, &inside.x, &inside.y, &child))
        return std::nullopt;
    return FrameAround({inside, outer.width, outer.height, outer.border_width}, {width_, height_});
}

// What is known now: the caller's places are corrected when more is known (see MoveTo).
FrameExtents X11Window::Frame() {
    const bool answeredNow = TakeFrameAnswer(false);
    reportedFrame_ = KnownFrame();
    if (answeredNow && reportedFrame_) FrameBecameKnown(*reportedFrame_);  // as if the property changed
    if (!reportedFrame_) reportedFrame_ = placement_.Frame();
    return reportedFrame_.value_or(FrameExtents{});
}

// (x, y) is the outer corner as the caller worked it out with the frame Frame() last told; the frame's
// centre goes where that puts it, whatever frame is known by now. (The program places its windows
// centred: the launcher on the screen, a message box over its owner.)
void X11Window::MoveTo(int x, int y) {
    PlaceCentredAt(CentreOf({x, y}, {width_, height_}, reportedFrame_.value_or(FrameExtents{})));
}

void X11Window::PlaceCentredAt(Centre2 centre) {
    TakeFrameAnswer(true);
    const PlaceRequest request = placement_.Place(centre, {width_, height_}, KnownFrame());
    MoveClient(request.client, request.gravity);
}

// A window's place is its border's outer corner; the client's corner is inside the border.
void X11Window::MoveClient(Corner to, Gravity gravity) {
    if (gravity != gravity_) {
        gravity_ = gravity;
        WriteSizeHints();
    }
    XMoveWindow(cx_.display, xid_, to.x - border_, to.y - border_);
}

// A manager that puts no frame window round the client may draw its border as the window's own: that
// is its frame then.
std::optional<FrameExtents> X11Window::OwnBorder() const {
    if (parent_ != cx_.root || border_ <= 0) return std::nullopt;
    return FrameExtents{border_, border_, border_, border_};
}

// Where the client is on the screen now; nothing when the window went.
std::optional<Corner> X11Window::ClientOnRoot() {
    Corner now;
    ::Window child = 0;
    if (!XTranslateCoordinates(cx_.display, xid_, cx_.root, 0, 0, &now.x, &now.y, &child))
        return std::nullopt;
    return now;
}

void X11Window::FrameBecameKnown(const FrameExtents& frame) {
    if (!placement_.Pending()) return;
    auto now = ClientOnRoot();
    if (!now) return;
    if (auto to = placement_.FrameKnown(frame, *now)) MoveClient(*to, Gravity::Static);
}

void X11Window::FrameExtentsChanged() {
    frameStale_ = true;
    frameAnswerDeadline_.reset();
    if (auto frame = KnownFrame()) FrameBecameKnown(*frame);
}

void X11Window::Reparented(::Window parent) {
    parent_ = parent;
    if (parent != cx_.root) LearnFrameOfParent();
}

// A manager without EWMH frames shows its frame by the window it puts the client in; one that first
// holds it in a container (i3, before it floats the window) shows it by a later configure event.
void X11Window::LearnFrameOfParent() {
    if (placement_.AsksForFrame() || !placement_.WantsFrame() || parent_ == cx_.root) return;
    auto frame = KnownFrame();
    if (!frame) frame = FrameOfParent();
    if (frame) FrameBecameKnown(*frame);
}

// Before the window is shown a configure event may show its frame (a frame window, or a border of its
// own); the first after is where the manager put it.
void X11Window::Configured(int borderWidth) {
    border_ = borderWidth;
    if (!placement_.Pending()) return;
    if (!placement_.IsShown()) {
        if (auto border = OwnBorder()) return FrameBecameKnown(*border);
        return LearnFrameOfParent();
    }
    TakeFrameAnswer(false);
    auto frame = KnownFrame();
    if (!frame && !placement_.AsksForFrame() && parent_ != cx_.root) frame = FrameOfParent();
    if (!frame) frame = OwnBorder();
    auto now = ClientOnRoot();
    if (!now) return;
    if (auto to = placement_.Configured(*now, frame)) MoveClient(*to, Gravity::Static);
}

// The manager has put the window on screen (or we have, without one): it is checked where it is.
void X11Window::Mapped() {
    if (!placement_.Pending()) return;
    TakeFrameAnswer(false);
    auto now = ClientOnRoot();
    if (!now) return;
    if (auto to = placement_.Shown(*now, parent_ != cx_.root, KnownFrame())) MoveClient(*to, Gravity::Static);
}

void X11Window::SetClientSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    WriteSizeHints();  // first, so that a fixed frame accepts the new size
    XResizeWindow(cx_.display, xid_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
}

void X11Window::Show(ShowMode mode) {
    if (shown_) {
        ChangeShownState(mode);
        return;
    }
    WriteWmHints(mode == ShowMode::MinimizedNoActivate ? IconicState : NormalState);
    WriteNetWmState(mode == ShowMode::Maximized);
    WriteUserTime(mode == ShowMode::MinimizedNoActivate);
    shown_ = true;
    mapPending_ = true;
}

// The window is mapped just before its first frame goes out, in the same batch of requests: it
// appears painted, and the server never shows it empty.
bool X11Window::MapIfPending() {
    if (!mapPending_) return false;
    mapPending_ = false;
    CompleteStartupNotification(cx_, xid_);  // the identifier is on the window before the manager sees it
    XMapWindow(cx_.display, xid_);
    return true;
}

// A window already shown changes state through the window manager.
void X11Window::ChangeShownState(ShowMode mode) {
    MapIfPending();
    switch (mode) {
        case ShowMode::Normal:
            XMapRaised(cx_.display, xid_);  // also restores an iconified window
            break;
        case ShowMode::Maximized:
            XMapRaised(cx_.display, xid_);
            SendToWindowManager(
                cx_, xid_, cx_[AtomId::NetWmState],
                {kNetWmStateAdd, static_cast<long>(cx_[AtomId::NetWmStateMaximizedVert]),
                 static_cast<long>(cx_[AtomId::NetWmStateMaximizedHorz]), kSourceApplication, 0});
            break;
        case ShowMode::MinimizedNoActivate:
            XIconifyWindow(cx_.display, xid_, cx_.screen);
            break;
    }
}

void X11Window::Hide() {
    if (!mapPending_) XWithdrawWindow(cx_.display, xid_, cx_.screen);
    shown_ = false;
    mapPending_ = false;
}

void X11Window::Present(const Surface& surface, std::span<const TRect> dirty) {
    const bool empty = surface.Width() == 0 || surface.Height() == 0;
    const bool whole = !empty && CoversWhole(dirty, surface.Bounds());
    if (mapPending_ && whole) return PresentFirstFrame(surface);
    MapIfPending();
    if (empty) return;
    if (frameIsBackground_) LeaveFrameAsBackground();
    if (whole) wholeFrameSerial_ = NextRequest(cx_.display);
    SurfaceUpload upload(cx_, surface, scratch_);
    for (const TRect& rect : dirty) {
        TRect part;
        if (IntersectRect(part, rect, surface.Bounds())) upload.Put(xid_, gc_, part);
    }
}

// The first frame reaches the server before the map, as the window's background, and stays it while
// it is what the window shows: the server paints it whenever and by whomever the window is made
// viewable (a window manager maps it later, in its frame, perhaps more than once), so the window never
// appears empty or half drawn.
void X11Window::PresentFirstFrame(const Surface& surface) {
    const Pixmap frame = NewFramePixmap();
    SurfaceUpload(cx_, surface, scratch_).Put(frame, gc_, surface.Bounds());
    ShowFrameAsBackground(frame);
}

// A frame coded at build time goes out as fills the server draws: no pixels are made or sent, and
// nothing of the program needs to have painted.
bool X11Window::PresentCodedFrame(const CodedFrame& coded) {
    if (!mapPending_ || coded.width != width_ || coded.height != height_) return false;
    const Pixmap frame = NewFramePixmap();
    FillCoded(frame, coded);
    ShowFrameAsBackground(frame);
    return true;
}

// A manager that tiles makes the window its tile's size before it shows it, and the server repeats a
// background smaller than the window across it: there the frame's pixmap is the screen's size, the
// frame at its corner and the window's own colour beyond, as the window paints itself once it knows
// its size.
Pixmap X11Window::NewFramePixmap() {
    int width = width_, height = height_;
    if (manager_.tiles) {
        width = std::max(width, DisplayWidth(cx_.display, cx_.screen));
        height = std::max(height, DisplayHeight(cx_.display, cx_.screen));
    }
    const Pixmap frame = XCreatePixmap(cx_.display, xid_, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), static_cast<unsigned>(cx_.depth));
    if (width > width_ || height > height_) {
        XSetForeground(cx_.display, gc_, cx_.format.PixelOf(background_));
        XFillRectangle(cx_.display, frame, gc_, 0, 0, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
    }
    return frame;
}

// A coded rectangle is the protocol's own: copied as it is.
static_assert(sizeof(FrameRect) == sizeof(XRectangle) && offsetof(FrameRect, y) == offsetof(XRectangle, y) &&
              offsetof(FrameRect, width) == offsetof(XRectangle, width) &&
              offsetof(FrameRect, height) == offsetof(XRectangle, height));

void X11Window::FillCoded(Pixmap frame, const CodedFrame& coded) {
    XSetForeground(cx_.display, gc_, cx_.format.PixelOf(coded.background));
    XFillRectangle(cx_.display, frame, gc_, 0, 0, static_cast<unsigned>(width_),
                   static_cast<unsigned>(height_));
    std::array<XRectangle, 256> batch;
    for (const FrameColour& colour : coded.colours) {
        XSetForeground(cx_.display, gc_, cx_.format.PixelOf(colour.colour));
        for (std::size_t at = 0; at < colour.rects.size(); at += batch.size()) {
            const std::size_t count = std::min(batch.size(), colour.rects.size() - at);
            std::memcpy(batch.data(), colour.rects.data() + at, count * sizeof(FrameRect));
            XFillRectangles(cx_.display, frame, gc_, batch.data(), static_cast<int>(count));
        }
    }
}

void X11Window::ShowFrameAsBackground(Pixmap frame) {
    XSetWindowBackgroundPixmap(cx_.display, xid_, frame);
    XFreePixmap(cx_.display, frame);  // the window holds it while it is the background
    frameIsBackground_ = true;
    exposed_ = false;
    presentedOverBackground_ = false;
    MapIfPending();
}

// Something new is presented: the first frame is out of date. Once the window has been on screen
// exposures are ours to answer; before, what was presented did not reach it, the first frame still
// shows it whole, and the first exposure is answered with what is new.
void X11Window::LeaveFrameAsBackground() {
    if (!exposed_) {
        presentedOverBackground_ = true;
        return;
    }
    XSetWindowBackgroundPixmap(cx_.display, xid_, None);
    frameIsBackground_ = false;
}

bool X11Window::NeedsRepaint(const XExposeEvent& e) {
    if (!frameIsBackground_) return e.serial >= wholeFrameSerial_;
    exposed_ = true;
    const bool repaint = presentedOverBackground_;
    if (repaint && e.count == 0) LeaveFrameAsBackground();
    return repaint;
}

void X11Window::SetCursor(const CursorImage* cursor) {
    Cursor shape = cursor ? CursorFor(cx_, *cursor) : None;
    if (shape == None)
        XUndefineCursor(cx_.display, xid_);
    else
        XDefineCursor(cx_.display, xid_, shape);
}

// Every size goes into the one property, one after the other, as window managers expect.
void X11Window::SetIcon(std::span<const IconImage> sizes) {
    std::size_t items = 0;
    for (const IconImage& icon : sizes) items += 2 + icon.argb.size();
    std::vector<long> data;
    data.reserve(items);
    for (const IconImage& icon : sizes) AppendIconProperty(icon, data);
    if (data.empty())
        XDeleteProperty(cx_.display, xid_, cx_[AtomId::NetWmIcon]);
    else
        SetLongProperty(cx_, xid_, cx_[AtomId::NetWmIcon], XA_CARDINAL, data);
}

}  // namespace win::backend::x11
