// One top-level X window: its ICCCM/EWMH properties (names, class, size hints, dialog frame, modality),
// its placement (carried out here as X11Placement decides it), its show states, and presenting a surface into
// it (the first frame as its background).
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "win/backend/x11/X11Context.h"
#include "win/backend/x11/X11Placement.h"

namespace win::backend::x11 {

class X11Window final : public NativeWindow {
public:
    X11Window(X11Context& cx, const WindowParams& params);
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    ::Window Xid() const { return xid_; }
    // False when what an expose event asks for is on screen already: the first frame, while it is the
    // window's background and still up to date, painted it, or a later presentation of the whole
    // window covers it.
    bool NeedsRepaint(const XExposeEvent& e);
    // A shown window is mapped with its first frame; at the latest when the program waits for input.
    // True when it was mapped now.
    bool MapIfPending();
    // What the server told about the window: its frame extents changed, it has a new parent, it was
    // configured, it was mapped (by us or by the window manager). Each may make the frame known, and a
    // window not yet where it was meant to be is placed again.
    void FrameExtentsChanged();
    void Reparented(::Window parent);
    void Configured(int borderWidth);
    void Mapped();
    // A configure event's corner is on the root when the window is the root's child or when the
    // window manager sent the event; otherwise it must be asked for.
    bool ConfigureIsOnRoot(const XConfigureEvent& e) const { return e.send_event || parent_ == cx_.root; }

    void SetTitle(std::string_view latin1) override;
    void SetClientSize(int width, int height) override;
    void MoveTo(int x, int y) override;
    FrameExtents Frame() override;
    void Show(ShowMode mode) override;
    void Hide() override;
    void Present(const Surface& surface, std::span<const TRect> dirty) override;
    bool PresentCodedFrame(const CodedFrame& frame) override;
    void SetCursor(const CursorImage* cursor) override;
    void SetIcon(std::span<const IconImage> sizes) override;

private:
    void Create(const WindowParams& params);
    void Destroy();
    void SetAppName(std::string_view latin1);
    void SetClass();
    void SetIdentity();
    void SetKind(const WindowParams& params);
    void SetDialogFrame();
    void WriteSizeHints();
    void WriteWmHints(int initialState);
    void WriteNetWmState(bool maximized);
    void WriteUserTime(bool noActivation);
    void ChangeShownState(ShowMode mode);
    void PresentFirstFrame(const Surface& surface);
    Pixmap NewFramePixmap();
    void FillCoded(Pixmap frame, const CodedFrame& coded);
    void ShowFrameAsBackground(Pixmap frame);
    void LeaveFrameAsBackground();
    void RequestFrameExtents();
    void AskForFrame();
    bool TakeFrameAnswer(bool wait);
    bool AnswerTaken(std::chrono::steady_clock::time_point until);
    std::optional<FrameExtents> KnownFrame();
    std::optional<FrameExtents> FrameOfParent();
    void PlaceCentredAt(Centre2 centre);
    void FrameBecameKnown(const FrameExtents& frame);
    void LearnFrameOfParent();
    std::optional<Corner> ClientOnRoot();
    std::optional<FrameExtents> OwnBorder() const;
    void MoveClient(Corner to, Gravity gravity);

    X11Context& cx_;
    ::Window xid_ = 0;
    GC gc_ = nullptr;
    int width_ = 1;
    int height_ = 1;
    bool fixedSize_ = false;
    bool modal_ = false;
    Pixel background_ = 0;  // the window's colour where nothing is drawn
    EwmhManager manager_;
    bool shown_ = false;                    // mapped by us (perhaps iconified by the window manager since)
    bool mapPending_ = false;               // shown, but mapped only together with the first frame
    unsigned long wholeFrameSerial_ = 0;    // the first request of the last presentation of every pixel
    bool frameIsBackground_ = false;        // the first frame paints the window's exposures
    bool exposed_ = false;                  // since, the window has been on screen
    bool presentedOverBackground_ = false;  // since, the surface went out, to a window not yet on screen
    Placement placement_;
    Gravity gravity_ = Gravity::Centre;          // how the manager is asked to read the client's place
    std::optional<FrameExtents> frame_;          // _NET_FRAME_EXTENTS as last read
    std::optional<FrameExtents> reportedFrame_;  // what Frame() last told: the caller's places use it
    bool frameStale_ = false;                    // it changed since, or was never read though it may be set
    // A frame-extents request awaiting its answer: until when placing the window waits for it.
    std::optional<std::chrono::steady_clock::time_point> frameAnswerDeadline_;
    std::chrono::steady_clock::time_point frameAskedAt_;  // when the frame was last asked for
    ::Window parent_ = 0;
    int border_ = 0;  // the window's own border, which a manager without frame windows may give it
    std::vector<std::uint32_t> scratch_;  // the surface converted for a visual that does not take it as it is
};

}  // namespace win::backend::x11
