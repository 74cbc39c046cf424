// Forms, the application object and the screen.
#include "vcl/Forms.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "vcl/ExtCtrls.h"
#include "vcl/Reader.h"
#include "win/Icons.h"
#include "win/MessageBox.h"
#include "win/Resources.h"

namespace vcl {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// ----- TCustomForm -----

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetColor(clBtnFace);
    SetParentColor(false);
}

TCustomForm::~TCustomForm() = default;

const TClassInfo& TCustomForm::Class() {
    static const TClassInfo info{.name = "TCustomForm", .parent = &TWinControl::Class()};
    return info;
}

std::string TCustomForm::ResourceName() const {
    std::string name = ClassName();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

bool TCustomForm::ReadLayout() {
    if (std::string_view(ClassName()) == "TForm") return false;
    auto data = win::FindResource("RCDATA", ResourceName());
    if (!data) throw EResNotFound(FormatMessage("Resource %s not found", ClassName()));
    ReadRootComponent(*this, *data);
    return true;
}

void TCustomForm::AfterConstruction() {
    ReadLayout();
    DoCreate();
}

void TCustomForm::DoCreate() {
    try {
        OnCreate(this);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

void TCustomForm::StoreClientWidth(int v) {
    if (Loading())
        heldClientWidth_ = v;
    else
        SetClientWidth(v);
}

void TCustomForm::StoreClientHeight(int v) {
    if (Loading())
        heldClientHeight_ = v;
    else
        SetClientHeight(v);
}

namespace {

int TextHeightOfZero(TFont& font) { return TTextMeasurer(font).Extent("0").cy; }

// What a window manager's frame takes at 96 pixels per inch (title bar and borders), for the test
// of whether a window fits before it has a frame; frames grow with the resolution, as the layout does.
constexpr win::TSize kFrameAllowance{8, 32};

}  // namespace

// A picture laid over most of an earlier one is another look of it (a pressed picture over the
// product picture): wherever the two show the same, the switch from one to the other must change
// nothing, at every scale. offset: where it starts on the other, in stored pixels.
struct PictureOverlay {
    TImage* over;
    TImage* under;
    win::TPoint offset;
};

namespace {

std::vector<PictureOverlay> PicturesOverOthers(TWinControl& form) {
    std::vector<TImage*> images;
    for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* image = dynamic_cast<TImage*>(form.Controls(i))) images.push_back(image);
    std::vector<PictureOverlay> overlays;
    for (std::size_t b = 1; b < images.size(); ++b)
        for (std::size_t a = 0; a < b; ++a) {
            const win::TRect under = images[a]->BoundsRect(), over = images[b]->BoundsRect();
            win::TRect common;
            if (!win::IntersectRect(common, under, over)) continue;
            if (2LL * common.Width() * common.Height() < 1LL * under.Width() * under.Height()) continue;
            overlays.push_back({images[b], images[a], {over.Left - under.Left, over.Top - under.Top}});
            break;
        }
    return overlays;
}

// Where a picture offset by `stored` source pixels starts on the scaled grid of the one below: the
// first scaled pixel that shows that source pixel.
int StartOnGrid(win::ScaleFactor f, int stored) {
    int at = f.Apply(stored) - 2;
    while (win::SourceUnder(f, at) < stored) ++at;
    return at;
}

bool IsOverlay(const std::vector<PictureOverlay>& overlays, const TComponent* c) {
    return std::any_of(overlays.begin(), overlays.end(),
                       [c](const PictureOverlay& o) { return o.over == c; });
}

}  // namespace

// The screen's resolution, lowered to the largest at which the window with its frame fits the work
// area (never below the stored one, whose window is the smallest this form is shown at).
int TCustomForm::FittingPixelsPerInch(int ppi) {
    if (ppi <= pixelsPerInch_ || textHeight_ <= 0) return ppi;
    win::TRect area = Screen->WorkAreaRect();
    if (win::IsRectEmpty(area)) return ppi;
    TFont probe;
    for (; ppi > pixelsPerInch_; --ppi) {
        probe.Assign(Font());
        probe.SetHeight(win::MulDiv(Font().Height(), ppi, pixelsPerInch_));
        const win::ScaleFactor f{TextHeightOfZero(probe), textHeight_};
        const int width =
            f.Apply(heldClientWidth_.value_or(Width())) + win::MulDiv(kFrameAllowance.cx, ppi, 96);
        const int height =
            f.Apply(heldClientHeight_.value_or(Height())) + win::MulDiv(kFrameAllowance.cy, ppi, 96);
        if (width <= area.Width() && height <= area.Height()) break;
    }
    return ppi;
}

void TCustomForm::ScaleControls(win::ScaleFactor f) {
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        int left = f.Apply(c->Left()), top = f.Apply(c->Top());
        int width = f.Apply(c->Left() + c->Width()) - left;
        int height = f.Apply(c->Top() + c->Height()) - top;
        c->SetBounds(left, top, width, height);
    }
    if (heldClientWidth_) heldClientWidth_ = f.Apply(*heldClientWidth_);
    if (heldClientHeight_) heldClientHeight_ = f.Apply(*heldClientHeight_);
}

// A screen of another resolution scales the font; a font whose "0" then stands at another height
// scales every control's edges and the client size by the ratio of the heights and, where the
// window grows, every picture with them (ScalePicturesFor): the window is the stored one enlarged.
void TCustomForm::ScaleAtLoad() {
    if (!scaled_ || !Screen) return;
    int ppi = FittingPixelsPerInch(Screen->PixelsPerInch());
    if (ppi != pixelsPerInch_) Font().SetHeight(win::MulDiv(Font().Height(), ppi, pixelsPerInch_));
    int textHeight = TextHeightOfZero(Font());
    if (textHeight_ > 0 && textHeight != textHeight_) {
        layoutScale_ = {textHeight, textHeight_};
        const std::vector<PictureOverlay> overlays = PicturesOverOthers(*this);
        ScaleControls(layoutScale_);
        if (layoutScale_.Enlarges()) ScalePicturesFor(ppi, overlays);
        RegisterOverlays(overlays);
        textHeight_ = textHeight;
    }
    pixelsPerInch_ = ppi;
}

// Pictures scale by the resolution, so that 192 pixels per inch replicates every pixel exactly where
// the text's ratio is a little more (49 / 24); by the text's ratio where that is less, so that every
// picture keeps to its scaled control.
void TCustomForm::ScalePicturesFor(int ppi, const std::vector<PictureOverlay>& overlays) {
    const win::ScaleFactor screen{ppi, pixelsPerInch_};
    const bool withinLayout =
        std::int64_t(ppi) * layoutScale_.den <= std::int64_t(layoutScale_.num) * pixelsPerInch_;
    pictureScale_ = screen.Enlarges() && withinLayout ? screen : layoutScale_;
    for (int i = 0; i < ComponentCount(); ++i)
        if (!IsOverlay(overlays, Components(i)))
            Components(i)->ScalePictures(pictureScale_.num, pictureScale_.den);
}

// A picture over another starts where the other's scaled grid shows its first pixel and is scaled on
// that grid, so that the two register pixel for pixel (the layout's rounding of each place alone
// would put it up to a pixel off, and a picture scaled on its own grid samples other rows).
void TCustomForm::RegisterOverlays(const std::vector<PictureOverlay>& overlays) {
    for (const PictureOverlay& o : overlays) {
        const win::TPoint start{StartOnGrid(pictureScale_, o.offset.X),
                                StartOnGrid(pictureScale_, o.offset.Y)};
        o.over->SetBounds(o.under->Left() + start.X, o.under->Top() + start.Y, o.over->Width(),
                          o.over->Height());
        if (!pictureScale_.Identity()) o.over->ScalePictureOnGrid(pictureScale_, start);
    }
}

void TCustomForm::ReadingFinished() {
    ScaleAtLoad();
    int width = heldClientWidth_.value_or(Width()), height = heldClientHeight_.value_or(Height());
    heldClientWidth_.reset();
    heldClientHeight_.reset();
    SetBounds(Left(), Top(), width, height);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
    borderStyle_ = v;
    if (v == bsDialog) autoScroll_ = false;
}

win::CreateParams TCustomForm::MakeCreateParams() {
    win::CreateParams p;
    p.caption = Text();
    p.style = win::WS_CAPTION | win::WS_SYSMENU | win::WS_CLIPCHILDREN;
    if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin)
        p.style |= win::WS_THICKFRAME | win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX;
    if (borderStyle_ == bsDialog) p.style |= win::WS_DLGFRAME;
    p.classStyle = win::CS_DBLCLKS;
    p.x = Left();
    p.y = Top();
    p.width = Width();
    p.height = Height();
    p.parent = Application ? Application->Handle() : nullptr;
    p.appName = Application ? Application->Title() : std::string();
    p.background = ColorToRGB(Color());
    p.target = this;
    return p;
}

win::TSize TCustomForm::OuterSize() {
    win::TRect r;
    win::GetWindowRect(Handle(), r);
    return {r.Width(), r.Height()};
}

void TCustomForm::PlaceOnFirstShow() {
    if (position_ != poScreenCenter) return;
    win::TSize outer = OuterSize();
    int left = std::max(0, int(win::GetSystemMetrics(win::SM_CXSCREEN) - outer.cx) / 2);
    int top = std::max(0, int(win::GetSystemMetrics(win::SM_CYSCREEN) - outer.cy) / 2);
    SetBounds(left, top, Width(), Height());
    position_ = poDesigned;
}

void TCustomForm::Show() {
    SetVisible(true);
    if (HandleAllocated()) win::BringWindowToTop(Handle());
}

void TCustomForm::CMVisibleChanged(TMessage&) {
    if (!Visible()) {
        if (HandleAllocated()) win::ShowWindow(Handle(), win::SW_HIDE);
        return;
    }
    Handle();
    PlaceOnFirstShow();
    win::SetCodedFirstFrame(Handle(), std::exchange(codedFirstFrame_, nullptr));
    int cmd = windowState_ == wsMaximized   ? win::SW_SHOWMAXIMIZED
              : windowState_ == wsMinimized ? win::SW_SHOWMINNOACTIVE
                                            : win::SW_SHOWNORMAL;
    win::ShowWindow(Handle(), cmd);
    // After showing, which may have sent a coded first frame: decoding the icon is no part of it.
    win::SetWindowIcon(Handle(), win::ApplicationIcon());
}

void TCustomForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case win::WM_CLOSE:
            return WMClose(m);
        case CM_DIALOGKEY:
            return CMDialogKey(m);
        case CM_FOCUSCHANGED:
            activeControl_ = reinterpret_cast<TWinControl*>(m.LParam);
            return;
        default:
            return TWinControl::Dispatch(m);
    }
}

// ----- the dialog's keys -----

namespace {

// What a dialog key does: the table the form's key step follows.
enum class KeyAction { None, Next, Previous, First, Last, ClickSelected, ClickEntry, PressSelected, Cancel };

struct KeyRule {
    win::UINT key;
    KeyAction action;
    KeyAction withShift;
};

constexpr KeyRule kKeyRules[] = {
    {win::VK_TAB, KeyAction::Next, KeyAction::Previous},
    {win::VK_DOWN, KeyAction::Next, KeyAction::Next},
    {win::VK_UP, KeyAction::Previous, KeyAction::Previous},
    {win::VK_HOME, KeyAction::First, KeyAction::First},
    {win::VK_END, KeyAction::Last, KeyAction::Last},
    {win::VK_RETURN, KeyAction::ClickSelected, KeyAction::ClickSelected},
    {win::VK_SPACE, KeyAction::PressSelected, KeyAction::PressSelected},
    {win::VK_ESCAPE, KeyAction::Cancel, KeyAction::Cancel},
};

// The digits 1 to 9, of the main row or the keypad, name the tab stops in their order, as a dialog's
// mnemonics name its controls (the entries take no characters of their own).
int EntryNumber(win::WORD key) {
    if (key >= '1' && key <= '9') return key - '0';
    if (key >= win::VK_NUMPAD0 + 1 && key <= win::VK_NUMPAD0 + 9) return key - int(win::VK_NUMPAD0);
    return 0;
}

KeyAction ActionOf(win::WORD key, TShiftState shift) {
    if (EntryNumber(key) > 0) return KeyAction::ClickEntry;
    for (const KeyRule& rule : kKeyRules)
        if (rule.key == key) return (shift & ssShift) ? rule.withShift : rule.action;
    return KeyAction::None;
}

}  // namespace

void TCustomForm::CMDialogKey(TMessage& m) {
    m.Result = DialogKey(win::WORD(m.WParam), KeyboardShift(), IsKeyRepeat(m.LParam)) ? 1 : 0;
}

// The keyboard's first use shows where the focus is: a key that moves it only shows it then. Keys that
// act do so once per press, not again for each auto-repeat. Space is the focused control's own key:
// the form only shows the focus for it.
bool TCustomForm::DialogKey(win::WORD key, TShiftState shift, bool repeat) {
    const KeyAction action = ActionOf(key, shift);
    if (action == KeyAction::None) return false;
    if (action == KeyAction::Cancel) {
        if (borderStyle_ != bsDialog) return false;
        if (!repeat) Close();
        return true;
    }
    const bool actsOnce = action == KeyAction::ClickSelected || action == KeyAction::ClickEntry;
    if (actsOnce && repeat) return true;
    const bool firstUse = ShowFocusCues();
    switch (action) {
        case KeyAction::Next:
            if (!firstUse) FocusStep(1);
            return true;
        case KeyAction::Previous:
            if (!firstUse) FocusStep(-1);
            return true;
        case KeyAction::First:
            FocusAt(0);
            return true;
        case KeyAction::Last:
            FocusAt(TabStops().size() - 1);
            return true;
        case KeyAction::ClickEntry:
            ClickTabStop(std::size_t(EntryNumber(key) - 1));
            return true;
        case KeyAction::ClickSelected:
            if (TWinControl* selected = Selection()) selected->Perform(win::BM_CLICK, 0, 0);
            return true;
        default:
            return false;  // PressSelected: the control's own key
    }
}

void TCustomForm::ClickTabStop(std::size_t index) {
    if (index >= TabStops().size()) return;
    FocusAt(index);
    TabStops()[index]->Perform(win::BM_CLICK, 0, 0);
}

// Shows the focus rectangles; true when they were hidden until now. What the pointer selected while
// they were hidden was never seen: they show on the tab stop under the pointer, else on the first.
// The pointer is asked where it is now: a key may come before the idle processing has seen it move.
bool TCustomForm::ShowFocusCues() {
    if (FocusCuesShown()) {
        Selection();
        return false;
    }
    const auto& stops = TabStops();
    win::TPoint pointer;
    win::GetCursorPos(pointer);
    TControl* under = FindDragTarget(pointer, false);
    const auto found = std::find(stops.begin(), stops.end(), under);
    if (found != stops.end())
        (*found)->SetFocus();
    else if (!stops.empty())
        stops.front()->SetFocus();
    Perform(win::WM_CHANGEUISTATE, win::MAKEWPARAM(win::UIS_CLEAR, win::UISF_HIDEFOCUS), 0);
    return true;
}

// The focused tab stop; when none has the focus, the first one takes it.
TWinControl* TCustomForm::Selection() {
    const auto& stops = TabStops();
    for (TWinControl* c : stops)
        if (c->Focused()) return c;
    if (stops.empty()) return nullptr;
    stops.front()->SetFocus();
    return stops.front();
}

void TCustomForm::FocusStep(int step) {
    const auto& stops = TabStops();
    if (stops.empty()) return;
    const auto found = std::find_if(stops.begin(), stops.end(), [](TWinControl* c) { return c->Focused(); });
    const auto count = std::ptrdiff_t(stops.size());
    std::ptrdiff_t at = found == stops.end() ? (step > 0 ? -1 : 0) : found - stops.begin();
    FocusAt(std::size_t(((at + step) % count + count) % count));
}

void TCustomForm::FocusAt(std::size_t index) {
    if (index < TabStops().size()) TabStops()[index]->SetFocus();
}

const std::vector<TWinControl*>& TCustomForm::TabStops() {
    tabStops_.clear();
    CollectTabStops(this);
    // An insertion sort: stable, and it needs no buffer (the library's stable sort may allocate one).
    auto before = [](TWinControl* a, TWinControl* b) {
        const win::TPoint pa = a->ClientToScreen({0, 0}), pb = b->ClientToScreen({0, 0});
        return pa.Y != pb.Y ? pa.Y < pb.Y : pa.X < pb.X;
    };
    for (std::size_t i = 1; i < tabStops_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(tabStops_[j], tabStops_[j - 1]); --j)
            std::swap(tabStops_[j], tabStops_[j - 1]);
    return tabStops_;
}

void TCustomForm::CollectTabStops(TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TWinControl* c = parent->Controls(i)->AsWinControl();
        if (!c || !c->HandleAllocated()) continue;
        if (c->TabStop() && c->CanFocus()) tabStops_.push_back(c);
        CollectTabStops(c);
    }
}

// A control that is no longer in the form is not its active control any more.
TWinControl* TCustomForm::ActiveControl() {
    for (TWinControl* c : TabStops())
        if (c == activeControl_) return c;
    return nullptr;
}

// The form passes the focus on to the control that had it last, else to its first tab stop.
void TCustomForm::WMSetFocus(TMessage& m) {
    TWinControl::WMSetFocus(m);
    if (TWinControl* active = ActiveControl()) return active->SetFocus();
    if (!TabStops().empty()) TabStops().front()->SetFocus();
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::Close() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = caHide;
    OnClose(this, action);
    if (action == caNone) return;
    // Closing the main form ends the application; the window stays until it is destroyed.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    if (action == caHide || action == caFree) Hide();
}

namespace {
constexpr TIdentValue kBorderStyles[] = {
    {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
constexpr TIdentValue kBorderIcons[] = {{"biSystemMenu", biSystemMenu},
                                        {"biMinimize", biMinimize},
                                        {"biMaximize", biMaximize},
                                        {"biHelp", biHelp}};
constexpr TIdentValue kPositions[] = {{"poDesigned", poDesigned},
                                      {"poDefault", poDefault},
                                      {"poDefaultPosOnly", poDefaultPosOnly},
                                      {"poDefaultSizeOnly", poDefaultSizeOnly},
                                      {"poScreenCenter", poScreenCenter}};
constexpr TIdentValue kWindowStates[] = {
    {"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
}  // namespace

// The client size is held back while loading, until the layout has been scaled.
const TClassInfo& TForm::Class() {
    static const TClassInfo info{
        .name = "TForm",
        .parent = &TCustomForm::Class(),
        .properties = {props::Left,
                       props::Top,
                       props::Width,
                       props::Height,
                       Prop<&TForm::SetBorderStyle>("BorderStyle", kBorderStyles),
                       Prop<&TForm::SetBorderIcons>("BorderIcons", kBorderIcons),
                       props::Caption,
                       Prop<&TForm::StoreClientHeight, CheckCoordinate>("ClientHeight"),
                       Prop<&TForm::StoreClientWidth, CheckCoordinate>("ClientWidth"),
                       props::Color,
                       props::Font,
                       props::ParentFont,
                       Prop<&TForm::SetPosition>("Position", kPositions),
                       Event<&TForm::OnCreate>("OnCreate"),
                       Prop<&TForm::SetPixelsPerInch>("PixelsPerInch"),
                       Prop<&TForm::SetTextHeight>("TextHeight"),
                       Prop<&TForm::SetScaled>("Scaled"),
                       Prop<&TForm::SetAutoScroll>("AutoScroll"),
                       Prop<&TForm::SetWindowState>("WindowState", kWindowStates),
                       props::ShowHint,
                       props::Visible}};
    return info;
}

// ----- TApplication -----

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    win::CreateParams p;
    p.style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU;
    p.nativeless = true;
    p.target = this;
    handle_ = win::CreateWindowEx(p);
    win::LoadApplicationIcon("MAINICON");
}

TApplication::~TApplication() {
    // The windows go from the screen before the components are destroyed.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TCustomForm*>(Components(i)); form && form->HandleAllocated())
            win::ShowWindow(form->Handle(), win::SW_HIDE);
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
    mouseControl_ = nullptr;
    if (handle_) win::DestroyWindow(handle_);
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    win::SetWindowText(handle_, title);
}

void TApplication::AddForm(TCustomForm* form) {
    if (!mainForm_) {
        mainForm_ = form;
        form->HandleNeeded();
    }
}

void TApplication::Run() {
    if (mainForm_) {
        if (showCommand_ == win::SW_SHOWMAXIMIZED) mainForm_->SetWindowState(wsMaximized);
        if (showCommand_ == win::SW_SHOWMINNOACTIVE) mainForm_->SetWindowState(wsMinimized);
        mainForm_->Show();
        // A window started minimised is shown in the normal state when the user restores it.
        if (mainForm_->WindowState() == wsMinimized) mainForm_->SetWindowState(wsNormal);
    }
    while (!terminated_) {
        try {
            if (!ProcessMessage()) Idle();
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate() { win::PostQuitMessage(0); }

bool TApplication::ProcessMessage() {
    win::MSG msg;
    if (!win::PeekMessage(msg, true)) return false;
    if (msg.message == win::WM_QUIT) {
        terminated_ = true;
        return true;
    }
    win::DispatchMessage(msg);
    return true;
}

void TApplication::HandleMessage() {
    if (!ProcessMessage()) Idle();
}

void TApplication::Idle() {
    DoMouseIdle();
    // With nothing that could ever arrive (a headless session run to its end) the loop is over.
    if (!win::WaitMessage()) terminated_ = true;
}

// Idle processing runs only after a message was handled, as in the loop of Run.
void TApplication::ProcessMessages() {
    for (;;) {
        bool handled = false;
        while (ProcessMessage()) handled = true;
        if (!handled) return;
        DoMouseIdle();
        win::MSG msg;
        if (!win::PeekMessage(msg, false)) return;
    }
}

// The control under the pointer gets CM_MOUSEENTER and the one before it CM_MOUSELEAVE. While a
// control holds the capture no other is entered: one reached meanwhile is remembered and entered
// once the capture has ended. A control that was entered is always left, so no control stays lit.
void TApplication::DoMouseIdle() {
    win::TPoint p;
    win::GetCursorPos(p);
    TControl* now = FindDragTarget(p, true);
    if (now != mouseControl_) {
        TControl* old = mouseControl_;
        bool leave = mouseControlEntered_;
        mouseControl_ = now;
        mouseControlEntered_ = false;
        if (leave) old->Perform(CM_MOUSELEAVE, 0, 0);
    }
    TControl* capture = GetCaptureControl();
    if (mouseControlEntered_ || !mouseControl_ || (capture && capture != mouseControl_)) return;
    mouseControlEntered_ = true;
    mouseControl_->Perform(CM_MOUSEENTER, 0, 0);
}

void TApplication::ForgetControl(TControl* c) {
    if (mouseControl_ != c) return;
    mouseControl_ = nullptr;
    mouseControlEntered_ = false;
}

// Every exception type ends here, the C++ runtime's and other libraries' included. When even the box
// cannot be shown (out of memory), standard error gets the message and the loop carries on.
void TApplication::HandleException(TObject*) {
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        struct Unknown : std::exception {
            const char* what() const noexcept override { return "Unknown exception"; }
        };
        ShowException(Unknown());
    }
}

void TApplication::ShowException(const std::exception& e) noexcept {
    try {
        win::MessageBox(handle_, ExceptionBoxText(e.what()), title_, win::MB_OK | win::MB_ICONSTOP);
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", title_.c_str(), e.what());
    }
}

win::LRESULT TApplication::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_ENDSESSION && wParam) {
        Terminate();
        return 0;
    }
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// ----- TScreen -----

int TScreen::PixelsPerInch() const { return int(win::GetDpiForSystem()); }
int TScreen::Width() const { return win::GetSystemMetrics(win::SM_CXSCREEN); }
int TScreen::Height() const { return win::GetSystemMetrics(win::SM_CYSCREEN); }
win::TRect TScreen::WorkAreaRect() const {
    win::TRect area;
    win::SystemParametersInfo(win::SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// ----- the platform's start-up -----

namespace {
void ReportToApplication(TObject* sender) {
    if (Application) Application->HandleException(sender);
}
void ForgetDestroyedControl(TControl* c) {
    if (Application) Application->ForgetControl(c);
}
}  // namespace

Platform::Platform(std::unique_ptr<win::backend::Backend> display) {
    win::backend::Install(std::move(display));
    SetExceptionHandler(&ReportToApplication);
    SetControlDestroyedHook(&ForgetDestroyedControl);
    try {
        Application = new TApplication(nullptr);
        Screen = new TScreen(nullptr);
    } catch (...) {
        Shutdown();
        throw;
    }
}

Platform::~Platform() { Shutdown(); }

void Platform::Shutdown() {
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
    SetExceptionHandler(nullptr);
    win::ResetWindowSystem();
    win::backend::Uninstall();
}

}  // namespace vcl
