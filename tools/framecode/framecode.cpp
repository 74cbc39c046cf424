// framecode: draws the launcher window's first frame headless, from the real resources, as
// tools/render --first-frame does, and writes it as C++ source: the frame's commonest colour and, for
// each other colour, the rectangles it fills (runs of a row, merged with the same run of the rows
// below). The launcher shows it before it paints (launcher::UseBuildFirstFrame).
// Usage: framecode FILE.cpp
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/backend/headless/Headless.h"

namespace {

using win::Pixel;
using win::backend::FrameRect;

struct Run {
    int x, width;
    Pixel colour;
    auto operator<=>(const Run&) const = default;
};

Pixel CommonestColour(const win::Surface& s) {
    std::map<Pixel, long> counts;
    for (Pixel p : s.Pixels()) ++counts[p];
    return std::ranges::max_element(counts, {}, [](const auto& c) { return c.second; })->first;
}

// Each colour's rectangles, top to bottom: a run grows downwards while the row below has it too.
std::map<Pixel, std::vector<FrameRect>> Rectangles(const win::Surface& s, Pixel background) {
    std::map<Pixel, std::vector<FrameRect>> rects;
    std::map<Run, FrameRect> open;  // the runs of the row above, as rectangles still growing
    for (int y = 0; y <= s.Height(); ++y) {
        std::map<Run, FrameRect> next;
        for (int x = 0; y < s.Height() && x < s.Width();) {
            const Pixel colour = s.At(x, y);
            int end = x;
            while (end < s.Width() && s.At(end, y) == colour) ++end;
            const Run run{x, end - x, colour};
            if (colour != background) {
                auto above = open.find(run);
                FrameRect r = above != open.end()
                                  ? above->second
                                  : FrameRect{std::int16_t(x), std::int16_t(y), std::uint16_t(end - x), 0};
                if (above != open.end()) open.erase(above);
                ++r.height;
                next.emplace(run, r);
            }
            x = end;
        }
        for (const auto& [run, r] : open) rects[run.colour].push_back(r);
        open = std::move(next);
    }
    return rects;
}

std::string Hex(Pixel p) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", unsigned(p));
    return text;
}

bool WriteSource(const std::string& path, const win::Surface& s) {
    const Pixel background = CommonestColour(s);
    const auto rects = Rectangles(s, background);
    std::ofstream out(path);
    out << "// Written by tools/framecode: the launcher window's first frame, drawn headless.\n"
           "#include \"app/BuildFirstFrame.h\"\n\nnamespace {\nusing win::backend::FrameRect;\n";
    int index = 0;
    for (const auto& [colour, list] : rects) {
        out << "constexpr FrameRect kColour" << index++ << "[] = {";
        for (const FrameRect& r : list)
            out << '{' << r.x << ',' << r.y << ',' << r.width << ',' << r.height << "},";
        out << "};\n";
    }
    out << "constexpr win::backend::FrameColour kColours[] = {";
    index = 0;
    for (const auto& entry : rects) out << '{' << Hex(entry.first) << ", kColour" << index++ << "},";
    out << "};\n}  // namespace\n\nconst win::backend::CodedFrame kBuildFirstFrame{" << s.Width() << ", "
        << s.Height() << ", " << Hex(background) << ", kColours};\n";
    out.close();
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: framecode FILE.cpp\n");
        return 2;
    }
    auto backend = std::make_unique<win::backend::HeadlessBackend>();
    vcl::Platform platform(std::move(backend));
    launcher::RegisterLauncherClasses();
    try {
        vcl::Application->SetTitle(launcher::kTaskbarTitle);
        vcl::Application->CreateForm(launcher::Form1);
        launcher::Form1->Show();
        vcl::Application->ProcessMessages();
        auto* window =
            static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(launcher::Form1->Handle()));
        if (!WriteSource(argv[1], window->screen)) {
            std::fprintf(stderr, "framecode: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "framecode: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
