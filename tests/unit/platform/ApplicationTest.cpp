// The application object: exception boxes, the run loop with the start-up show command, closing the
// main form, and CreateForm.
#include <sys/resource.h>

#include <fstream>
#include <ios>
#include <new>
#include <regex>
#include <stdexcept>

#include "PlatformFixture.h"
#include "win/MessageBox.h"

namespace platform_test {
namespace {

// One message box as the hook received it. The strings are owned copies, because the hook is
// handed string views that need not outlive its call.
struct Box {
    win::HWND owner;
    std::string text;
    std::string caption;
    win::UINT type;
};

// Replaces the real message box with a hook that records each request and answers IDOK, so a test
// can read in boxes what the user would have seen. The hook writes to this fixture's own vector,
// and a test may install another hook in its place.
class ExceptionBoxTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        win::SetMessageBoxHook(
            [this](win::HWND owner, std::string_view text, std::string_view caption, win::UINT type) {
                boxes.push_back({owner, std::string(text), std::string(caption), type});
                return win::IDOK;
            });
    }
    // HandleException is not given the exception, so it has to be called inside the catch block,
    // while the exception is still in flight. The catch-all keeps the type open: E is whatever
    // class the test names.
    template <typename E>
    void Report(const std::string& message) {
        try {
            throw E(message);
        } catch (...) {
            vcl::Application->HandleException(nullptr);
        }
    }
    std::vector<Box> boxes;
};

struct BoxTextCase {
    const char* message;
    const char* shown;
};

class ExceptionBoxText : public ExceptionBoxTest, public ::testing::WithParamInterface<BoxTextCase> {};

TEST_P(ExceptionBoxText, AFullStopIsAddedAfterCharactersAboveIt) {
    Report<vcl::EInvalidOperation>(GetParam().message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetParam().shown);
    EXPECT_EQ(boxes[0].caption, "Setup");
    EXPECT_EQ(boxes[0].owner, vcl::Application->Handle());
    // Only the icon bits are compared; the buttons and other flags in the type are left open.
    EXPECT_EQ(boxes[0].type & win::MB_ICONSTOP, win::MB_ICONSTOP);
    // The same rule, asked directly of the function that makes the text, without raising anything.
    EXPECT_EQ(vcl::ExceptionBoxText(GetParam().message), GetParam().shown);
}

// The last character decides: one that sorts above the full stop (46) gets a full stop, others are
// left as they are. So "Path/" becomes "Path/." since the slash is 47, while "A-" stays since the
// hyphen is 45. Digits, letters and the question mark lie above; the space, "!" and ")" lie below.
// An empty message has no last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Endings, ExceptionBoxText,
    ::testing::Values(BoxTextCase{"Canvas does not allow drawing.", "Canvas does not allow drawing."},
                      BoxTextCase{"Stop!", "Stop!"}, BoxTextCase{"Failed (5)", "Failed (5)"},
                      BoxTextCase{"Trailing ", "Trailing "}, BoxTextCase{"Out of memory", "Out of memory."},
                      BoxTextCase{"Error 87", "Error 87."}, BoxTextCase{"Why?", "Why?."},
                      BoxTextCase{"Path/", "Path/."}, BoxTextCase{"A-", "A-"}, BoxTextCase{"", ""}));

// EAbort goes through the same handler as the other exceptions, but no box is requested, so the
// hook has nothing to record.
TEST_F(ExceptionBoxTest, TheSilentExceptionShowsNothing) {
    Report<vcl::EAbort>("Operation aborted");
    EXPECT_TRUE(boxes.empty());
}

// The full stop inside "Form1.Left" does not count; only the end of the message is looked at.
TEST_F(ExceptionBoxTest, DerivedExceptionsAreShownToo) {
    Report<vcl::EReadError>("Error reading Form1.Left: Invalid property value");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error reading Form1.Left: Invalid property value.");
}

// The exception from the handler must stop inside CreateForm: the call returns normally, the
// reference is filled and the form becomes the main form, with the failure seen only in the box.
TEST_F(ExceptionBoxTest, AnOnCreateFailureIsShownAndTheFormIsStillMade) {
    struct Failing : vcl::TForm {
        using vcl::TForm::TForm;
        void Fail(vcl::TObject*) { throw vcl::EInvalidGraphic("Bitmap image is not valid"); }
    };
    // The handler is bound in the constructor's body, after TForm's constructor has finished. That
    // the box appears therefore shows OnCreate is fired later than the base constructor.
    struct Maker : Failing {
        explicit Maker(vcl::TComponent* owner) : Failing(owner) {
            // Bind names a member of Failing, so the object is passed as a Failing pointer as
            // well.
            OnCreate = vcl::TNotifyEvent::Bind<&Failing::Fail>(static_cast<Failing*>(this));
        }
    };
    Maker* form = nullptr;
    vcl::Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(vcl::Application->MainForm(), form);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Bitmap image is not valid.");
}

// Whatever a handler throws reaches the box; nothing escapes to std::terminate.
struct AnyTypeCase {
    // The name becomes the test's suffix. The raise field is a plain function pointer, so the
    // lambdas given for it cannot capture anything.
    const char* name;
    void (*raise)();
    const char* shown;
};

class ExceptionOfAnyType : public ExceptionBoxTest, public ::testing::WithParamInterface<AnyTypeCase> {};

// The raising function always throws, so the checks after the catch block see the result of one
// HandleException call. That call must not throw itself, whatever type is in flight.
TEST_P(ExceptionOfAnyType, IsShownInTheBox) {
    try {
        GetParam().raise();
    } catch (...) {
        EXPECT_NO_THROW(vcl::Application->HandleException(nullptr));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetParam().shown);
    EXPECT_EQ(boxes[0].caption, "Setup");
}

// The first two show the text of what(), with the full stop added by the usual rule. An int has no
// message to ask for, so a fixed text stands in for it.
INSTANTIATE_TEST_SUITE_P(
    Types, ExceptionOfAnyType,
    ::testing::Values(AnyTypeCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "std::bad_alloc."},
                      AnyTypeCase{"RuntimeError", [] { throw std::runtime_error("disk gone"); },
                                  "disk gone."},
                      AnyTypeCase{"NotAnException", [] { throw 42; }, "Unknown exception."}),
    [](const auto& test) { return std::string(test.param.name); });

// This hook replaces the fixture's and fails in its turn, as a box might when memory has run out.
// The fallback writes the caption, a colon and the message as it was raised: no full stop is added
// here, unlike in the box.
TEST_F(ExceptionBoxTest, ABoxThatCannotBeShownLeavesTheMessageOnStandardError) {
    win::SetMessageBoxHook(
        [](win::HWND, std::string_view, std::string_view, win::UINT) -> int { throw std::bad_alloc(); });
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Report<vcl::EInvalidOperation>("Canvas does not allow drawing"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setup: Canvas does not allow drawing\n");
}

// Lies in an unnamed namespace on purpose: the expected name has to spell out both enclosing
// namespaces.
struct NamedFailure : std::exception {};

// The program's C++ type names, read without the runtime's demangler.
TEST(ApplicationErrorText, ClassNamesOfStandardAndOtherExceptions) {
    struct Case {
        std::exception_ptr error;
        std::string name;
    };
    // An exception of the class library is named by its bare class name, without the vcl
    // namespace, while other types keep their full qualification. With libstdc++ the failure class
    // may carry an ABI tag in its mangled name; the expected name has none.
    const Case cases[] = {
        {std::make_exception_ptr(vcl::EResNotFound("x")), "EResNotFound"},
        {std::make_exception_ptr(std::bad_alloc()), "std::bad_alloc"},
        {std::make_exception_ptr(std::ios_base::failure("x")), "std::ios_base::failure"},
        {std::make_exception_ptr(NamedFailure()), "platform_test::(anonymous namespace)::NamedFailure"},
    };
    for (const Case& c : cases) {
        try {
            // Rethrowing and catching by reference keeps the object's real type, which the name is
            // read from. Catching by value would slice each one down to std::exception.
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(vcl::ExceptionClassName(e), c.name);
        }
    }
}

// Caught as std::exception, the object must still give its own message through what() and its own
// class name, so both have to depend on the real type and not on the type of the reference.
TEST(ApplicationErrorText, TheClassLibrarysExceptionsAreStandardExceptions) {
    try {
        throw vcl::EReadError("Stream read error");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
        EXPECT_EQ(vcl::ExceptionClassName(e), "EReadError");
    }
}

// Exceptions of the C++ runtime and of other code carry their C++ type's name and no raising address.
TEST(ApplicationErrorText, NamesTheTypeOfOtherExceptions) {
    struct Case {
        std::exception_ptr error;
        std::string text;
    };
    // No raising address is known for these, so it prints as eight zeros and the whole text can be
    // compared exactly. "vector index." already ends in a full stop and does not get a second one.
    const Case cases[] = {
        {std::make_exception_ptr(std::bad_alloc()),
         "Exception std::bad_alloc in module platform_tests at 00000000.\nstd::bad_alloc."},
        {std::make_exception_ptr(std::out_of_range("vector index.")),
         "Exception std::out_of_range in module platform_tests at 00000000.\nvector index."},
        {std::make_exception_ptr(42),
         "Exception int in module platform_tests at 00000000.\nUnknown exception."},
    };
    for (const Case& c : cases) EXPECT_EQ(vcl::ApplicationErrorText(c.error), c.text);
}

TEST(ApplicationErrorText, NamesClassModuleOffsetAndMessage) {
    struct Case {
        std::string message;
        std::string last;
    };
    // The ending rule differs from the box's: here everything that does not already end in a full
    // stop gets one. "Stream read error!" becomes "Stream read error!." and an empty message
    // becomes a lone full stop, whereas the box leaves both kinds alone. The endings are regular
    // expressions, hence the escaped stops.
    for (const Case& c : {Case{"Resource TForm1 not found", "Resource TForm1 not found\\."},
                          Case{"Resource TForm1 not found.", "Resource TForm1 not found\\."},
                          Case{"Stream read error!", "Stream read error!\\."}, Case{"", "\\."}}) {
        SCOPED_TRACE(c.message);
        vcl::EResNotFound e(c.message);
        std::string text = vcl::ApplicationErrorText(e);
        // The address changes with each build, so only its form of eight upper-case hex digits is
        // checked; the match must still cover the entire text.
        EXPECT_TRUE(std::regex_match(
            text, std::regex("Exception EResNotFound in module platform_tests at [0-9A-F]{8}\\.\n" + c.last)))
            << text;
    }
}

// Neither exception is thrown, only constructed, so the address must be taken when the object is
// made. The two declarations are separate places in the code and have to differ although class and
// message are the same.
TEST(ApplicationErrorText, TheAddressIsTheRaisingCodesOffsetInItsModule) {
    vcl::EResNotFound first("x");
    vcl::EResNotFound second("x");
    std::string a = vcl::ApplicationErrorText(first), b = vcl::ApplicationErrorText(second);
    EXPECT_NE(a, b) << "two raising places give two addresses";
    // Skips the four characters of " at " and reads the eight digits after them in base 16.
    unsigned long offset = std::stoul(a.substr(a.find(" at ") + 4, 8), nullptr, 16);
    EXPECT_GT(offset, 0u);
    EXPECT_LT(offset, 0x10000000u) << "an offset from the module's base, not an absolute address";
}

// ----- Run -----

class RunTest : public PlatformTest {
protected:
    // The form made here is the first one, so it is the main form in every test of this fixture.
    // Its window exists but has not been shown.
    void SetUp() override {
        PlatformTest::SetUp();
        vcl::Application->CreateForm(form);
    }
    // The cast relies on the fixture running on the headless backend, whose windows record how
    // they were last shown.
    win::backend::HeadlessWindow* Native() {
        return static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    }
    vcl::TForm* form = nullptr;
};

// What the backend is told and what the form reports are kept apart because they can differ:
// started minimized without activation, the form still reports wsNormal.
struct ShowCase {
    const char* name;
    int command;
    win::backend::ShowMode shown;
    bool mapped;
    vcl::TWindowState stateAfter;
};

class RunShowCommand : public RunTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(RunShowCommand, ShowsTheMainFormAsAsked) {
    ASSERT_FALSE(Native()->lastShow.has_value()) << "the main form is created hidden";
    vcl::Application->SetShowCommand(GetParam().command);
    // The quit message is already waiting when Run starts, so the loop ends at once. The form must
    // be shown all the same, which means Run shows it before it acts on the quit.
    win::PostQuitMessage(0);
    vcl::Application->Run();
    ASSERT_TRUE(Native()->lastShow.has_value());
    EXPECT_EQ(*Native()->lastShow, GetParam().shown);
    EXPECT_EQ(Native()->mapped, GetParam().mapped);
    EXPECT_EQ(form->WindowState(), GetParam().stateAfter);
    EXPECT_TRUE(vcl::Application->Terminated());
}

using SM = win::backend::ShowMode;
// Only two commands have an effect of their own: SW_SHOWMAXIMIZED and SW_SHOWMINNOACTIVE. The
// others tested here show the form normally, even SW_SHOWMINIMIZED.
INSTANTIATE_TEST_SUITE_P(
    Commands, RunShowCommand,
    ::testing::Values(ShowCase{"Maximized", win::SW_SHOWMAXIMIZED, SM::Maximized, true, vcl::wsMaximized},
                      ShowCase{"MinimizedWithoutActivation", win::SW_SHOWMINNOACTIVE, SM::MinimizedNoActivate,
                               false, vcl::wsNormal},
                      ShowCase{"Normal", win::SW_SHOWNORMAL, SM::Normal, true, vcl::wsNormal},
                      ShowCase{"Default", win::SW_SHOWDEFAULT, SM::Normal, true, vcl::wsNormal},
                      ShowCase{"MinimizedIsAnyOther", win::SW_SHOWMINIMIZED, SM::Normal, true, vcl::wsNormal},
                      ShowCase{"NoActivateIsAnyOther", win::SW_SHOWNOACTIVATE, SM::Normal, true,
                               vcl::wsNormal}),
    [](const auto& test) { return std::string(test.param.name); });

// With an empty queue and a backend that produces no events by itself, waiting would last forever.
// Run shows the form, then marks the application terminated and returns.
TEST_F(RunTest, ReturnsWhenNoEventCanEverCome) {
    vcl::Application->Run();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_EQ(Native()->lastShow, SM::Normal);
}

TEST_F(RunTest, WhatEndsTheApplication) {
    struct Case {
        const char* name;
        void (*act)(win::backend::HeadlessBackend&, win::backend::HeadlessWindow*);
        bool ends;
    };
    // The cases act one after another on the same form and application, so those that must leave
    // it running come first; after an ending one, Terminated would already be true.
    const Case cases[] = {
        {"nothing", [](win::backend::HeadlessBackend&, win::backend::HeadlessWindow*) {}, false},
        {"F4 without Alt",
         [](win::backend::HeadlessBackend& h, win::backend::HeadlessWindow*) { h.Key(win::VK_F4); }, false},
        {"Alt with another key",
         [](win::backend::HeadlessBackend& h, win::backend::HeadlessWindow*) { h.Key(win::VK_F1, true); },
         false},
        {"close request on the main form",
         [](win::backend::HeadlessBackend& h, win::backend::HeadlessWindow* w) { h.RequestClose(w); }, true},
        {"end of the session",
         [](win::backend::HeadlessBackend& h, win::backend::HeadlessWindow*) { h.EndSession(); }, true},
    };
    // Run is not called here, so the form has to be shown by hand before it gets any input.
    form->Show();
    vcl::Application->ProcessMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*headless, Native());
        vcl::Application->ProcessMessages();
        EXPECT_EQ(vcl::Application->Terminated(), c.ends);
        if (c.ends) break;
    }
}

// Without a window manager to take it, Alt+F4 reaches the window, and the default handling of the
// system key closes it.
TEST_F(RunTest, AltF4ClosesTheMainForm) {
    form->Show();
    vcl::Application->ProcessMessages();
    headless->Key(win::VK_F4, true);
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(vcl::Application->Terminated());
}

TEST_F(RunTest, ClosingTheMainFormEndsRunAndLeavesTheWindowUntilShutdown) {
    // The close request is made before Run, on a form not yet shown. The window being mapped
    // afterwards shows that Run still showed the form, and that closing the main form did not hide
    // it.
    headless->RequestClose(Native());
    vcl::Application->Run();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_TRUE(win::IsWindow(form->Handle())) << "the window stays until the application is destroyed";
    EXPECT_TRUE(Native()->mapped);
}

// Closing depends on which form it is: the main form ends the application, while a second form is
// only hidden.
TEST_F(RunTest, ClosingASecondFormHidesItAndDoesNotEndTheApplication) {
    vcl::TForm* second = nullptr;
    vcl::Application->CreateForm(second);
    EXPECT_EQ(vcl::Application->MainForm(), form);
    form->Show();
    second->Show();
    vcl::Application->ProcessMessages();
    headless->RequestClose(win::GetNativeWindow(second->Handle()));
    vcl::Application->ProcessMessages();
    EXPECT_FALSE(vcl::Application->Terminated());
    EXPECT_FALSE(second->Visible());
}

// ----- CreateForm -----

class ThrowingForm : public vcl::TForm {
public:
    // CreateForm passes the constructor nothing but the owner, so the test leaves the address of
    // its reference here for the constructor to look at. The result is static too, because the
    // object is gone once the constructor has thrown.
    static inline ThrowingForm** ref = nullptr;
    static inline bool refWasSet = false;
    explicit ThrowingForm(vcl::TComponent* owner) : vcl::TForm(owner) {
        refWasSet = ref && *ref == this;
        throw vcl::EResNotFound("Resource TThrowingForm not found");
    }
};

// Names a class for which no layout exists. While TForm's constructor runs, a virtual call does
// not reach this override, so the name in the expected message shows that the layout is looked up
// after that constructor.
class MissingLayoutForm : public vcl::TForm {
public:
    using vcl::TForm::TForm;
    const vcl::TClassInfo& ClassInfo() const override {
        static const vcl::TClassInfo info{.name = "TNoSuchLayout", .parent = &vcl::TForm::Class()};
        return info;
    }
};

TEST_F(PlatformTest, CreateFormLeavesTheReferenceEmptyWhenTheConstructorThrows) {
    ThrowingForm* ref = nullptr;
    ThrowingForm::ref = &ref;
    ThrowingForm::refWasSet = false;
    // The reference is set before the constructor runs and has to be cleared again when it throws.
    // The half-made form must also vanish from the application: no main form, no owned component.
    EXPECT_THROW(vcl::Application->CreateForm(ref), vcl::EResNotFound);
    EXPECT_TRUE(ThrowingForm::refWasSet) << "the reference names the form while its constructor runs";
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(vcl::Application->MainForm(), nullptr);
    EXPECT_EQ(vcl::Application->ComponentCount(), 0);
    ThrowingForm::ref = nullptr;  // ref ends with the case
}

TEST_F(PlatformTest, CreateFormLeavesTheReferenceEmptyWhenTheLayoutIsMissing) {
    MissingLayoutForm* ref = nullptr;
    try {
        vcl::Application->CreateForm(ref);
        ADD_FAILURE() << "no exception";
    } catch (const vcl::EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TNoSuchLayout not found");
        // The module part may not contain a slash, so the module is named without its directory.
        EXPECT_TRUE(std::regex_match(vcl::ApplicationErrorText(e),
                                     std::regex("Exception EResNotFound in module [^/]+ at "
                                                "[0-9A-F]{8}\\.\nResource TNoSuchLayout not found\\.")))
            << vcl::ApplicationErrorText(e);
    }
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(vcl::Application->MainForm(), nullptr);
}

TEST_F(PlatformTest, TheFirstFormMadeIsTheMainFormWithItsWindowMade) {
    vcl::TForm* first = nullptr;
    vcl::TForm* second = nullptr;
    vcl::Application->CreateForm(first);
    // Asked before anything calls Handle, so the window cannot have been made by the test's own
    // question.
    EXPECT_TRUE(first->HandleAllocated());
    EXPECT_FALSE(win::IsWindowVisible(first->Handle()));
    vcl::Application->CreateForm(second);
    EXPECT_EQ(vcl::Application->MainForm(), first);
    EXPECT_EQ(first->Owner(), vcl::Application);
}

// ----- window creation that fails -----

// Caps the data segment a little above what the process uses now, for the object's lifetime: a
// window-sized surface then cannot be had.
class DataLimit {
public:
    // Lowers only the soft limit and keeps the hard one, since a process may raise its soft limit
    // again up to the hard one. With 20000 KiB in use the limit becomes 20480000 + 67108864 =
    // 87588864 bytes. On Linux this limit also covers private writable mappings, so large
    // allocations are refused as well.
    DataLimit() {
        getrlimit(RLIMIT_DATA, &saved_);
        rlimit tight = saved_;
        tight.rlim_cur = DataKiB() * 1024 + 64 * 1024 * 1024;
        setrlimit(RLIMIT_DATA, &tight);
    }
    // Restores the limit when the scope ends, also when an exception leaves it.
    ~DataLimit() { setrlimit(RLIMIT_DATA, &saved_); }

private:
    // Reads the process's data size from its status file. The seven characters of "VmData:" are
    // cut off; stoul then skips the blanks and stops before the unit. Without such a line the
    // result is 0, and the limit is the 64 MiB alone.
    static rlim_t DataKiB() {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmData:", 0) == 0) return std::stoul(line.substr(7));
        return 0;
    }
    rlimit saved_{};
};

// Records what the window tree tells a plain window; throws on WM_CREATE when asked.
struct CreationTarget final : win::WindowProcTarget {
    bool throwOnCreate = false;
    int destroys = 0;
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        // Thrown before the default handling, so WM_CREATE fails from inside the target, when the
        // window already exists.
        if (msg == win::WM_CREATE && throwOnCreate) throw vcl::EOutOfResources("Error creating window");
        if (msg == win::WM_DESTROY) ++destroys;
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

TEST_F(PlatformTest, AWindowWhoseSurfaceCannotBeMadeLeavesNothingBehind) {
    const auto before = win::GetTopLevelWindows();
    CreationTarget target;
    win::CreateParams p;
    p.caption = "Too big";
    p.style = win::WS_POPUP | win::WS_CAPTION;
    p.width = p.height = 1 << 14;  // a 1 GiB surface
    p.target = &target;
    {
        // The block ends the limit before the checks below, which may need memory themselves. The
        // surface is sixteen times the 64 MiB left free, so small allocations still succeed and
        // only the surface fails.
        DataLimit limit;
        EXPECT_THROW(win::CreateWindowEx(p), std::bad_alloc);
    }
    EXPECT_EQ(win::GetTopLevelWindows(), before);
    EXPECT_EQ(target.destroys, 0) << "the window never existed for its target";
}

TEST_F(PlatformTest, AWindowWhoseCreationThrowsIsDestroyed) {
    const auto before = win::GetTopLevelWindows();
    CreationTarget target;
    target.throwOnCreate = true;
    win::CreateParams p;
    p.caption = "Refused";
    // Asks for a visible window, so the empty window list at the end shows that creation failed
    // before the window was put on screen.
    p.style = win::WS_POPUP | win::WS_CAPTION | win::WS_VISIBLE;
    p.width = 40;
    p.height = 30;
    p.target = &target;
    EXPECT_THROW(win::CreateWindowEx(p), vcl::EOutOfResources);
    EXPECT_EQ(win::GetTopLevelWindows(), before);
    // Unlike the window without a surface, this one had already reached its target with WM_CREATE,
    // so the target is told of the end, exactly once.
    EXPECT_EQ(target.destroys, 1);
    EXPECT_TRUE(headless->Windows().empty()) << "nothing went on screen";
}

TEST_F(PlatformTest, AMainFormWhoseWindowCannotBeMadeLeavesNoWindow) {
    struct Huge : vcl::TForm {
        // The constructor only sets the size; the window is made afterwards by CreateForm. The
        // failure therefore comes after construction, and the reference keeps its form, unlike
        // that of a form whose constructor throws.
        explicit Huge(vcl::TComponent* owner) : vcl::TForm(owner) {
            SetClientWidth(1 << 14);
            SetClientHeight(1 << 14);
        }
    };
    const auto before = win::GetTopLevelWindows();
    Huge* ref = nullptr;
    {
        DataLimit limit;
        EXPECT_THROW(vcl::Application->CreateForm(ref), std::bad_alloc);
    }
    EXPECT_EQ(win::GetTopLevelWindows(), before);
    ASSERT_NE(ref, nullptr) << "the form itself was made; the application owns it";
    EXPECT_FALSE(ref->HandleAllocated());
}

}  // namespace
}  // namespace platform_test
