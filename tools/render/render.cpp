// render: draws the launcher window headless, from the real resources, in its three looks (normal,
// entry 1 hot, product picture pressed) and saves each as a PNG. Usage: render OUTDIR
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/backend/headless/Headless.h"

namespace {

using win::backend::HeadlessBackend;
using win::backend::HeadlessWindow;

bool WritePng(const std::string& path, const win::Surface& s) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, s.Width(), s.Height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(s.Width()) * 3);
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            win::Pixel p = s.At(x, y);
            row[x * 3] = png_byte(p >> 16);
            row[x * 3 + 1] = png_byte(p >> 8);
            row[x * 3 + 2] = png_byte(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

struct Session {
    HeadlessBackend* headless;
    HeadlessWindow* window;

    void MoveTo(int x, int y) {
        win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + x, c.Top + y);
        vcl::Application->ProcessMessages();
    }
    void Press() {
        headless->Press(1);
        vcl::Application->ProcessMessages();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend* headless = backend.get();
    win::backend::Install(std::move(backend));
    vcl::InitPlatform();
    launcher::RegisterLauncherClasses();
    int code = 0;
    try {
        vcl::Application->SetTitle("Setup");
        vcl::Application->CreateForm(launcher::Form1);
        launcher::Form1->Show();
        vcl::Application->ProcessMessages();
        Session s{headless, static_cast<HeadlessWindow*>(win::GetNativeWindow(launcher::Form1->Handle()))};
        s.MoveTo(5, 5);
        bool ok = WritePng(dir + "/launcher-normal.png", s.window->screen);
        s.MoveTo(300, 95);
        ok = WritePng(dir + "/launcher-entry1-hot.png", s.window->screen) && ok;
        s.MoveTo(113, 181);
        s.Press();
        ok = WritePng(dir + "/launcher-pressed.png", s.window->screen) && ok;
        if (!ok) {
            std::fprintf(stderr, "render: cannot write into %s\n", dir.c_str());
            code = 1;
        }
    } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "render: %s\n", e.Message().c_str());
        code = 1;
    }
    vcl::DonePlatform();
    win::ResetWindowSystem();
    win::backend::Uninstall();
    return code;
}
