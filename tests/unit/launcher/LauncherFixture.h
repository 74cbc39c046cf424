// The real launcher window, built from the real resources on the headless backend.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "vcl/Reader.h"
#include "win/backend/headless/Headless.h"

namespace testing_support {

class HeadlessApp : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, dpi);
        headless = backend.get();
        platform.emplace(std::move(backend));
        launcher::RegisterLauncherClasses();
        vcl::Application->SetTitle("Setup");
    }
    void TearDown() override { platform.reset(); }
    void Pump() { vcl::Application->ProcessMessages(); }

    std::optional<vcl::Platform> platform;
    win::backend::HeadlessBackend* headless = nullptr;
    int dpi = 96;  // the screen resolution; a fixture may change it in its constructor
};

class LauncherTest : public HeadlessApp {
protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        vcl::Application->CreateForm(launcher::Form1);
        form = launcher::Form1;
        form->Show();
        Pump();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    }
    // A pixel of the client area as presented.
    win::Pixel At(int x, int y) const { return window->screen.At(x, y); }
    // Moves the pointer to a client point.
    void MoveTo(int x, int y) {
        win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + x, c.Top + y);
        Pump();
    }

    launcher::TForm1* form = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
};

// A window loaded from a layout stream file and completed as the launcher completes its own.
class LayoutFromFile : public HeadlessApp {
protected:
    void Load(const char* file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
        ASSERT_FALSE(stream.empty()) << file;
        form = new launcher::TForm1(vcl::Application);
        vcl::ReadRootComponent(*form, stream);
        form->FormCreate(form);
    }
    void Show() {
        form->Show();
        Pump();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    }
    std::vector<win::Pixel> PressOnTheProductPicture() {
        const win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + 13 + 80, c.Top + 83 + 80);
        Pump();
        headless->Press(1);
        Pump();
        const auto pixels = window->screen.Pixels();
        return {pixels.begin(), pixels.end()};
    }
    std::vector<win::Pixel> Shown() const {
        const auto pixels = window->screen.Pixels();
        return {pixels.begin(), pixels.end()};
    }

    launcher::TForm1* form = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
};

}  // namespace testing_support
