// The byte readers on hostile input: every file under fuzz/regressions/<reader>/ (inputs that once
// broke a reader, and hand-made "hostile-" ones that must be refused) and every truncation of our
// own resources. Each must end in the reader's own
// exception with a message, or in success; never a crash or another exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/Dib.h"
#include "formats/FormStream.h"
#include "formats/ImageListStream.h"
#include "launcher/Main.h"
#include "tools/formc/TextForm.h"
#include "vcl/Forms.h"
#include "vcl/Reader.h"
#include "win/Icons.h"
#include "win/backend/headless/Headless.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that can't be opened yields an empty vector, not an error, so callers that need content
// have to notice emptiness themselves, as EveryCutIsRefused does.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Outcome { Accepted, Refused };

// Feeds the bytes to one reader: Accepted, Refused (its own exception, with a message), or a failure.
using Feed = std::function<Outcome(const Bytes&)>;

// E is named by the caller and F is deduced from the lambda. Only E is caught: any other exception
// passes through to the test, which is how a wrong exception type shows up as a failure.
template <typename E, typename F>
Outcome Expecting(F read, const char* what) {
    try {
        read();
        return Outcome::Accepted;
    } catch (const E& e) {
        // The choice is made at compile time, so an E derived from std::exception needs no
        // Message(), and any other E needs no what(). An empty message fails the test but still
        // counts as Refused.
        if constexpr (std::is_base_of_v<std::exception, E>)
            EXPECT_STRNE(e.what(), "") << what << " refused without a message";
        else
            EXPECT_NE(e.Message(), "") << what << " refused without a message";
        return Outcome::Refused;
    }
}

Outcome ComponentStream(const Bytes& b) {
    // This outcome is dropped on purpose of the return below: the call only has to end in success
    // or in FormStreamError. What the function reports comes from ReadRootComponent alone.
    Expecting<formats::FormStreamError>([&] { (void)formats::ReadFormStream(b); }, "ReadFormStream");
    // A scratch window of the launcher's class: constructed, not completed, filled by the stream alone.
    std::unique_ptr<launcher::TForm1> form(new launcher::TForm1(nullptr));
    return Expecting<vcl::EReadError>([&] { vcl::ReadRootComponent(*form, b); }, "ReadRootComponent");
}

Outcome ImageList(const Bytes& b) {
    return Expecting<formats::ImageListError>([&] { (void)formats::ImageList_Read(b); }, "ImageList_Read");
}

Outcome Bitmap(const Bytes& b) {
    return Expecting<formats::DibError>([&] { (void)formats::ReadDib(b); }, "ReadDib");
}

// These parsers report refusal by an empty optional, so Expecting is not used. Both run on the
// same bytes, and Refused means that neither took them.
Outcome IconOrCursor(const Bytes& b) {
    const bool icon = win::ParseIcon(b).has_value();
    const bool cursor = win::ParseCursor(b).has_value();
    return icon || cursor ? Outcome::Accepted : Outcome::Refused;
}

Outcome TextForm(const Bytes& b) {
    formc::ParseOptions options;
    options.sourceName = "regression.txt";
    options.baseDir = fs::path(SETUP_SOURCE_DIR) / "resources";
    // The view borrows b's bytes without copying; b outlives the call.
    return Expecting<formc::TextFormError>(
        [&] {
            (void)formc::ParseTextForm(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()),
                                       options);
        },
        "ParseTextForm");
}

struct Reader {
    const char* folder;  // under fuzz/regressions
    Feed feed;
};

const std::vector<Reader>& AllReaders() {
    static const std::vector<Reader> readers{{"component_stream", ComponentStream},
                                             {"image_list", ImageList},
                                             {"dib", Bitmap},
                                             {"icon_cursor", IconOrCursor},
                                             {"text_form", TextForm}};
    return readers;
}

class Readers : public ::testing::Test {
protected:
    void SetUp() override {
        // ComponentStream creates its form inside a test body and destroys it before returning, so
        // the platform set here outlives each form and is reset only afterwards.
        platform.emplace(std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, 96));
        launcher::RegisterLauncherClasses();
    }
    void TearDown() override { platform.reset(); }

    std::optional<vcl::Platform> platform;
};

// Every prefix of a complete file, at most about 300 of them, the empty one included.
void EveryCutIsRefused(const Feed& feed, const Bytes& whole, const std::string& what) {
    // An empty file would make the loop below run zero times and pass without testing anything.
    ASSERT_FALSE(whole.empty()) << what;
    // Division rounds down, so max keeps the step from being 0 for files under 300 bytes, which
    // would loop forever. A 30000-byte file gets step 100 and 300 cuts; a 450-byte file gets step
    // 1 and is cut at every length.
    const std::size_t step = std::max<std::size_t>(1, whole.size() / 300);
    for (std::size_t n = 0; n < whole.size(); n += step) {
        // The prefix gets a buffer of its own, so a read past the cut does not land on the file's
        // remaining bytes.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(feed(cut), Outcome::Refused)
            << what << " cut to " << n << " of " << whole.size() << " bytes";
    }
}

}  // namespace

TEST_F(Readers, EveryRegressionInputEndsCleanly) {
    const fs::path root = fs::path(SETUP_SOURCE_DIR) / "fuzz" / "regressions";
    int inputs = 0;
    for (const Reader& reader : AllReaders()) {
        const fs::path dir = root / reader.folder;
        // A reader without a regression folder is passed over without a failure.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            ++inputs;
            // A hand-made hostile input is invalid by construction: it must be refused.
            const bool hostile = entry.path().filename().string().starts_with("hostile-");
            // Catching inside the loop lets the remaining inputs run after one has failed.
            try {
                const Outcome outcome = reader.feed(ReadAll(entry.path()));
                // Other inputs may be accepted or refused; for them only the way the reader ends
                // matters.
                if (hostile) {
                    EXPECT_EQ(outcome, Outcome::Refused);
                }
            } catch (const vcl::Exception& e) {
                ADD_FAILURE() << "escaped: " << e.ClassName() << ": " << e.Message();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "escaped: " << e.what();
            }
        }
    }
    // The count goes into the test report, where 0 reveals that no input was found.
    RecordProperty("inputs", inputs);
}

// This is the baseline for the truncation test: a refused prefix says something about the cut only
// if the whole file is accepted.
TEST_F(Readers, OurResourcesAreAccepted) {
    const fs::path art = fs::path(SETUP_SOURCE_DIR) / "resources" / "art";
    EXPECT_EQ(ComponentStream(ReadAll(fs::path(SETUP_BINARY_DIR) / "resources" / "TFORM1")),
              Outcome::Accepted);
    for (const char* bmp : {"banner.bmp", "glyphs.bmp", "glyphs-mask.bmp", "pressed.bmp", "product.bmp"})
        EXPECT_EQ(Bitmap(ReadAll(art / bmp)), Outcome::Accepted) << bmp;
    // Each parser is called directly because IconOrCursor would also accept a file that only the
    // other parser took.
    EXPECT_TRUE(win::ParseIcon(ReadAll(art / "mainicon.ico")).has_value());
    EXPECT_TRUE(win::ParseCursor(ReadAll(art / "handpoint.cur")).has_value());
    EXPECT_EQ(TextForm(ReadAll(fs::path(SETUP_BINARY_DIR) / "resources" / "launcher" / "Form1.txt")),
              Outcome::Accepted);
}

TEST_F(Readers, EveryTruncationOfOurResourcesIsRefused) {
    const fs::path art = fs::path(SETUP_SOURCE_DIR) / "resources" / "art";
    const Bytes layout = ReadAll(fs::path(SETUP_BINARY_DIR) / "resources" / "TFORM1");
    EveryCutIsRefused(ComponentStream, layout, "TFORM1");
    for (const char* bmp : {"banner.bmp", "glyphs-mask.bmp", "product.bmp"})
        EveryCutIsRefused(Bitmap, ReadAll(art / bmp), bmp);
    EveryCutIsRefused(IconOrCursor, ReadAll(art / "mainicon.ico"), "mainicon.ico");
    EveryCutIsRefused(IconOrCursor, ReadAll(art / "handpoint.cur"), "handpoint.cur");

    // The image list inside the layout: its Bitmap property holds a whole stream.
    const std::string marker =
        "\x06"
        "Bitmap\x0a";
    // The marker starts with 6, the length of the name "Bitmap". It is split into two literals
    // because B is a hex digit and would otherwise join the \x06 escape.
    auto at = std::search(layout.begin(), layout.end(), marker.begin(), marker.end());
    ASSERT_NE(at, layout.end());
    at += static_cast<std::ptrdiff_t>(marker.size());
    // Four bytes after the marker give the size, lowest byte first: 10 02 00 00 in hex is 0x210,
    // or 528. Widening before the shift keeps a high top byte from overflowing int.
    const std::size_t n =
        std::size_t(at[0]) | std::size_t(at[1]) << 8 | std::size_t(at[2]) << 16 | std::size_t(at[3]) << 24;
    const Bytes list(at + 4, at + 4 + static_cast<std::ptrdiff_t>(n));
    // The extracted bytes must be accepted whole first, which also confirms that the marker and
    // size were read correctly.
    EXPECT_EQ(ImageList(list), Outcome::Accepted);
    EveryCutIsRefused(ImageList, list, "the layout's image list");
}
