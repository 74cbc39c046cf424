// Benchmarks of the real launcher window on the headless backend: creating it from its layout
// stream, painting it whole, one entry going hot and back, a click on an entry, and measuring a
// caption. Besides time, each reports pixels written, heap allocations (from the counting
// allocator of this binary) and, for hover, the area presented against the glyph-and-text band.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "CountingAllocator.h"
#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/Gdi.h"
#include "win/Window.h"
#include "win/backend/headless/Headless.h"

namespace {

using win::backend::HeadlessBackend;
using win::backend::HeadlessWindow;

// A point of the client area below every entry and beside every picture: nothing is hot there.
constexpr win::TPoint kRestPoint{400, 290};
// Longer than the double-click time, so that every press is a single one.
constexpr std::uint32_t kPauseBetweenClicks = 2000;

long Area(const win::TRect& r) { return r.Width() > 0 && r.Height() > 0 ? long(r.Width()) * r.Height() : 0; }

// What one operation cost: pixels written and heap allocations, read before and after.
struct Cost {
    long pixels = 0;
    std::uint64_t allocations = 0;
};
Cost Now() { return {win::Counters().pixelsWritten, bench::Allocations()}; }
Cost Since(const Cost& start) {
    Cost now = Now();
    return {now.pixels - start.pixels, now.allocations - start.allocations};
}

// The platform, headless, with the launcher's classes registered, as the program sets it up.
class Platform {
public:
    Platform() {
        auto backend = std::make_unique<HeadlessBackend>(win::TSize{1024, 768}, 96);
        headless_ = backend.get();
        platform_.emplace(std::move(backend));
        launcher::RegisterLauncherClasses();
        vcl::Application->SetTitle("Setup");
    }
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    HeadlessBackend& Headless() { return *headless_; }

private:
    HeadlessBackend* headless_;
    std::optional<vcl::Platform> platform_;
};

// The launcher window created, shown and painted once, with the pointer at rest.
class Launcher : public Platform {
public:
    Launcher() {
        vcl::Application->CreateForm(launcher::Form1);
        form = launcher::Form1;
        form->Show();
        Pump();
        window = static_cast<HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
        MoveTo(kRestPoint);
    }
    void Pump() { vcl::Application->ProcessMessages(); }
    void MoveTo(win::TPoint client) {
        win::TRect c = window->ClientOnScreen();
        Headless().MovePointer(c.Left + client.X, c.Top + client.Y);
        Pump();
    }
    // Marks the window and every windowed control in it as wholly invalid, as an expose would.
    void InvalidateAll() { InvalidateTree(form); }
    long PresentedArea() const {
        long sum = 0;
        for (const win::TRect& r : window->presented) sum += Area(r);
        return sum;
    }
    long PresentedOutside(const win::TRect& band) const {
        long sum = 0;
        for (const win::TRect& r : window->presented) {
            win::TRect inside;
            win::IntersectRect(inside, r, band);
            sum += Area(r) - Area(inside);
        }
        return sum;
    }
    // The glyph-and-text band of an entry in the window's client coordinates: from the entry's left
    // edge to its text rectangle's right edge, over the text rectangle's rows.
    static win::TRect Band(controls::THotSpot* entry) {
        const win::TRect text = entry->TextRect();
        const win::TRect bounds = entry->BoundsRect();
        win::TRect band =
            win::Rect(bounds.Left, bounds.Top + text.Top, bounds.Left + text.Right, bounds.Top + text.Bottom);
        win::IntersectRect(band, band, bounds);  // the window clips the band to the control
        return band;
    }
    // A point well inside the entry's caption.
    static win::TPoint Inside(controls::THotSpot* entry) {
        const win::TRect b = entry->BoundsRect();
        return {b.Left + 60, b.Top + b.Height() / 2};
    }

    launcher::TForm1* form = nullptr;
    HeadlessWindow* window = nullptr;

private:
    static void InvalidateTree(vcl::TWinControl* control) {
        win::InvalidateRect(control->Handle(), nullptr, true);
        for (int i = 0; i < control->ControlCount(); ++i)
            if (auto* child = dynamic_cast<vcl::TWinControl*>(control->Controls(i))) InvalidateTree(child);
    }
};

// With BENCH_ALLOC_TRACE set, prints the call stacks of the allocations one operation makes, once
// per title (the library runs each benchmark function several times).
template <class F>
void TraceOne(const char* title, F operation) {
    static std::set<std::string> done;
    if (!std::getenv("BENCH_ALLOC_TRACE") || !done.insert(title).second) return;
    bench::TraceAllocations(true);
    operation();
    bench::TraceAllocations(false);
    bench::PrintAllocationTraces(title);
}

void PerOperation(benchmark::State& state, const char* name, double total) {
    state.counters[name] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

// Pixels on screen that a hover change at `on` altered outside `band`, over one change and back.
int ChangedOutside(Launcher& l, win::TPoint on, const win::TRect& band) {
    const win::Surface before = l.window->screen;
    l.MoveTo(on);
    int changed = 0;
    const win::Surface& after = l.window->screen;
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x) {
            const bool inBand = x >= band.Left && x < band.Right && y >= band.Top && y < band.Bottom;
            if (!inBand && after.At(x, y) != before.At(x, y)) ++changed;
        }
    l.MoveTo(kRestPoint);
    return changed;
}

// Times start-up work on a fresh platform each iteration, counting its pixels and allocations.
template <typename Work>
void MeasureOnFreshPlatform(benchmark::State& state, Work work) {
    Cost total;
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<Platform>();
        Cost start = Now();
        state.ResumeTiming();
        work();
        state.PauseTiming();
        Cost c = Since(start);
        total.pixels += c.pixels;
        total.allocations += c.allocations;
        platform.reset();
        state.ResumeTiming();
    }
    PerOperation(state, "pixels", double(total.pixels));
    PerOperation(state, "allocs", double(total.allocations));
}

// Reading the layout stream and creating the window with its sixteen components (not shown).
void BM_CreateForm(benchmark::State& state) {
    MeasureOnFreshPlatform(state, [] { vcl::Application->CreateForm(launcher::Form1); });
}
BENCHMARK(BM_CreateForm)->Unit(benchmark::kMicrosecond);

// Creating the window, showing it and painting its first frame, as start-up does.
void BM_CreateShowFirstPaint(benchmark::State& state) {
    MeasureOnFreshPlatform(state, [] {
        vcl::Application->CreateForm(launcher::Form1);
        launcher::Form1->Show();
        vcl::Application->ProcessMessages();
    });
}
BENCHMARK(BM_CreateShowFirstPaint)->Unit(benchmark::kMicrosecond);

// A full repaint of the shown window: everything invalid, then one pass of the message loop.
void BM_FullPaint(benchmark::State& state) {
    Launcher l;
    TraceOne("full paint", [&] {
        l.InvalidateAll();
        l.Pump();
    });
    Cost start = Now();
    for (auto _ : state) {
        l.InvalidateAll();
        l.Pump();
    }
    Cost c = Since(start);
    PerOperation(state, "pixels", double(c.pixels));
    PerOperation(state, "allocs", double(c.allocations));
    state.counters["client_area"] = double(Area(l.window->screen.Bounds()));
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond);

// Entry 1 going hot under the pointer and back: two hover changes per iteration.
void BM_HoverEntry(benchmark::State& state) {
    Launcher l;
    controls::THotSpot* entry = l.form->HotSpot1;
    const win::TPoint on = Launcher::Inside(entry);
    l.MoveTo(on);  // first hover: whatever is built lazily is built now
    l.MoveTo(kRestPoint);
    TraceOne("hover on", [&] { l.MoveTo(on); });
    TraceOne("hover off", [&] { l.MoveTo(kRestPoint); });
    state.counters["changed_outside_band"] = double(ChangedOutside(l, on, Launcher::Band(entry)));
    l.window->presented.clear();
    const win::TRect band = Launcher::Band(entry);
    long presented = 0, outside = 0, rects = 0;
    Cost start = Now();
    for (auto _ : state) {
        l.MoveTo(on);
        l.MoveTo(kRestPoint);
        presented += l.PresentedArea();
        outside += l.PresentedOutside(band);
        rects += long(l.window->presented.size());
        l.window->presented.clear();  // keeps its capacity: no allocation on later iterations
    }
    Cost c = Since(start);
    const double changes = 2.0 * double(state.iterations());
    state.counters["pixels_per_change"] = double(c.pixels) / changes;
    state.counters["allocs_per_change"] = double(c.allocations) / changes;
    state.counters["presented_area_per_change"] = double(presented) / changes;
    state.counters["presented_outside_band"] = double(outside) / changes;
    state.counters["rects_per_change"] = double(rects) / changes;
    state.counters["band_area"] = double(Area(band));
}
BENCHMARK(BM_HoverEntry)->Unit(benchmark::kMicrosecond);

// A pointer move within a hot entry: no state changes, so nothing should be painted.
void BM_MoveWithinEntry(benchmark::State& state) {
    Launcher l;
    const win::TPoint on = Launcher::Inside(l.form->HotSpot1);
    l.MoveTo(on);
    Cost start = Now();
    int dx = 0;
    TraceOne("move within", [&] { l.MoveTo({on.X + 1, on.Y}); });
    for (auto _ : state) {
        dx ^= 1;
        l.MoveTo({on.X + dx, on.Y});
    }
    Cost c = Since(start);
    PerOperation(state, "pixels", double(c.pixels));
    PerOperation(state, "allocs", double(c.allocations));
}
BENCHMARK(BM_MoveWithinEntry)->Unit(benchmark::kMicrosecond);

// A left press and release on hot entry 1; the release raises OnClick, which asks WinExec for
// "Stratalon50\setup.exe" (not present beside the benchmark, so nothing starts).
void BM_PressRelease(benchmark::State& state) {
    Launcher l;
    const win::TPoint on = Launcher::Inside(l.form->HotSpot1);
    l.MoveTo(on);
    auto click = [&l] {
        l.Headless().Advance(kPauseBetweenClicks);
        l.Headless().Press(1);
        l.Pump();
        Cost afterPress = Now();
        l.Headless().Release(1);
        l.Pump();
        return afterPress;
    };
    click();  // the first click builds what is built lazily
    TraceOne("press", [&] {
        l.Headless().Advance(kPauseBetweenClicks);
        l.Headless().Press(1);
        l.Pump();
    });
    TraceOne("release", [&] {
        l.Headless().Release(1);
        l.Pump();
    });
    Cost press, release;
    for (auto _ : state) {
        Cost start = Now();
        Cost mid = click();
        Cost end = Now();
        press.pixels += mid.pixels - start.pixels;
        press.allocations += mid.allocations - start.allocations;
        release.pixels += end.pixels - mid.pixels;
        release.allocations += end.allocations - mid.allocations;
    }
    PerOperation(state, "press_pixels", double(press.pixels));
    PerOperation(state, "press_allocs", double(press.allocations));
    PerOperation(state, "release_pixels", double(release.pixels));
    PerOperation(state, "release_allocs", double(release.allocations));
}
BENCHMARK(BM_PressRelease)->Unit(benchmark::kMicrosecond);

// The keyboard moving the selection down the menu, one key press and release per step, after a
// first key that shows the focus (and builds what is built lazily). The allocations of the second
// key alone, and per key: heap allocations, pixels written, the area presented and the part of it
// outside the bands of the entry left and the entry selected.
void BM_KeyNavigation(benchmark::State& state) {
    Launcher l;
    l.Headless().FocusKeyboard(l.window);
    l.Pump();
    auto key = [&l](win::UINT vk) {
        l.Headless().Key(vk);
        l.Pump();
    };
    key(win::VK_DOWN);                // the first key shows the selection on entry 1
    l.window->presented.reserve(64);  // the backend's record of presented rectangles: not ours to count
    const Cost beforeSecond = Now();
    key(win::VK_DOWN);
    state.counters["allocs_second_key"] = double(Since(beforeSecond).allocations);
    TraceOne("key down", [&] { key(win::VK_DOWN); });
    controls::THotSpot* entries[] = {l.form->HotSpot1, l.form->HotSpot2, l.form->HotSpot3, l.form->HotSpot4,
                                     l.form->HotSpot5};
    auto focusedIndex = [&] {
        for (int i = 0; i < 5; ++i)
            if (entries[i]->Focused()) return i;
        return 0;
    };
    l.window->presented.clear();
    long presented = 0, outside = 0;
    Cost start = Now();
    for (auto _ : state) {
        const int from = focusedIndex();
        key(win::VK_DOWN);
        const int to = focusedIndex();
        presented += l.PresentedArea();
        for (const win::TRect& r : l.window->presented) {
            win::Region part(r);
            part.Subtract(Launcher::Band(entries[from]));
            part.Subtract(Launcher::Band(entries[to]));
            for (const win::TRect& rest : part.Rects()) outside += Area(rest);
        }
        l.window->presented.clear();
    }
    Cost c = Since(start);
    PerOperation(state, "allocs_per_key", double(c.allocations));
    PerOperation(state, "pixels_per_key", double(c.pixels));
    PerOperation(state, "presented_area_per_key", double(presented));
    PerOperation(state, "presented_outside_bands", double(outside));
}
BENCHMARK(BM_KeyNavigation)->Unit(benchmark::kMicrosecond);

// One caption measured as the entry measures it: DrawText with DT_CALCRECT | DT_SINGLELINE on a DC
// with the window's font.
void BM_MeasureCaption(benchmark::State& state) {
    Launcher l;
    controls::THotSpot* entry = l.form->HotSpot1;
    win::HDC dc = win::GetDC(entry->Handle());
    vcl::TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.SetFont(entry->Font());
    win::HDC handle = canvas.Handle();  // selects the font
    const std::string caption = entry->Caption();
    TraceOne("measure", [&] {
        win::TRect r = win::Rect(0, 0, entry->Width(), entry->Height());
        win::DrawText(handle, caption, r, win::DT_CALCRECT | win::DT_SINGLELINE);
    });
    std::uint64_t start = bench::Allocations();
    for (auto _ : state) {
        win::TRect r = win::Rect(0, 0, entry->Width(), entry->Height());
        benchmark::DoNotOptimize(win::DrawText(handle, caption, r, win::DT_CALCRECT | win::DT_SINGLELINE));
        benchmark::DoNotOptimize(r);
    }
    PerOperation(state, "allocs", double(bench::Allocations() - start));
    canvas.SetHandle(nullptr);
    win::ReleaseDC(entry->Handle(), dc);
}
BENCHMARK(BM_MeasureCaption);

}  // namespace

BENCHMARK_MAIN();
