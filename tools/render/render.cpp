// render: draws the launcher window headless, from the real resources, in its three looks (normal,
// entry 1 hot, product picture pressed) and saves each as a PNG. Usage: render OUTDIR
// With --dpi N it draws the window for a screen of N pixels per inch (on a screen large enough for
// it) and saves only entry 1 hot, as OUTDIR/launcher-Nppi.png.
// With --first-frame FILE it writes only the first frame, as the rows of 32-bit 0x00RRGGBB pixels an
// X server takes (the start-up benchmark's picture floor shows them). With --preview FILE.png it writes
// only the normal look, the pointer away from the menu (scripts/make-medium's preview of a launcher).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/Main.h"
#include "tools/png/WritePng.h"
#include "vcl/Forms.h"
#include "win/backend/headless/Headless.h"

namespace {

using win::backend::HeadlessBackend;
using win::backend::HeadlessWindow;

bool SavePng(const std::string& path, const win::Surface& s) {
    return tools::WritePng(path, s.Width(), s.Height(), [&s](int x, int y) { return s.At(x, y); });
}

bool SaveRows(const std::string& path, const win::Surface& s) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const auto pixels = s.Pixels();
    const bool written = std::fwrite(pixels.data(), sizeof(win::Pixel), pixels.size(), f) == pixels.size();
    return std::fclose(f) == 0 && written;
}

struct Session {
    HeadlessBackend* headless;
    HeadlessWindow* window;

    // A point of the 96-ppi window, where the scaled layout puts it.
    void MoveTo(int x, int y) {
        const win::ScaleFactor layout = launcher::Form1->LayoutScale();
        x = layout.Apply(x);
        y = layout.Apply(y);
        win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + x, c.Top + y);
        vcl::Application->ProcessMessages();
    }
    void Press() {
        headless->Press(1);
        vcl::Application->ProcessMessages();
    }
};

constexpr int kAwayFromTheMenu = 5;  // a client point on the banner, where nothing lights up

bool SaveNormalLook(Session& s, const std::string& path) {
    s.MoveTo(kAwayFromTheMenu, kAwayFromTheMenu);
    return SavePng(path, s.window->screen);
}

bool SaveLooks(Session& s, const std::string& dir) {
    bool ok = SaveNormalLook(s, dir + "/launcher-normal.png");
    s.MoveTo(300, 95);
    ok = SavePng(dir + "/launcher-entry1-hot.png", s.window->screen) && ok;
    s.MoveTo(113, 181);
    s.Press();
    return SavePng(dir + "/launcher-pressed.png", s.window->screen) && ok;
}

bool SaveAtResolution(Session& s, const std::string& dir, int dpi) {
    s.MoveTo(300, 95);
    return SavePng(dir + "/launcher-" + std::to_string(dpi) + "ppi.png", s.window->screen);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 3 ? argv[1] : "";
    const int dpi = argc == 4 && mode == "--dpi" ? std::atoi(argv[2]) : 0;
    if (argc != 2 && !(argc == 3 && (mode == "--first-frame" || mode == "--preview")) && dpi <= 0) {
        std::fprintf(stderr,
                     "usage: render OUTDIR | render --first-frame FILE | render --preview FILE.png | "
                     "render --dpi N OUTDIR\n");
        return 2;
    }
    std::string dir = argv[argc - 1];
    auto backend = dpi > 0 ? std::make_unique<HeadlessBackend>(win::TSize{3840, 2160}, dpi)
                           : std::make_unique<HeadlessBackend>();
    HeadlessBackend* headless = backend.get();
    vcl::Platform platform(std::move(backend));
    launcher::RegisterLauncherClasses();
    int code = 0;
    try {
        vcl::Application->SetTitle(launcher::kTaskbarTitle);
        vcl::Application->CreateForm(launcher::Form1);
        launcher::Form1->Show();
        vcl::Application->ProcessMessages();
        Session s{headless, static_cast<HeadlessWindow*>(win::GetNativeWindow(launcher::Form1->Handle()))};
        const bool ok = mode == "--first-frame" ? SaveRows(dir, s.window->screen)
                        : mode == "--preview"   ? SaveNormalLook(s, dir)
                        : dpi > 0               ? SaveAtResolution(s, dir, dpi)
                                                : SaveLooks(s, dir);
        if (!ok) {
            std::fprintf(stderr, "render: cannot write into %s\n", dir.c_str());
            code = 1;
        }
    } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "render: %s\n", e.Message().c_str());
        code = 1;
    }
    return code;
}
