// One launcher for several languages: a description with captions and a title in German, Russian
// and Japanese (the Japanese from the CJK face it names) built in a tree of its own, and its window
// drawn headless (tools/render) under the environments a desktop gives: German to a German desktop,
// Japanese where LANGUAGE asks for it first, the plain English where the locale is C or unset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "common/Process.h"
#include "tests/unit/png/ReadPng.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTree = fs::path(LANGUAGES_TREE);
const fs::path kDescription = kTree.parent_path() / "languages-description";

constexpr const char* kIni =
    "[Launcher]\n"
    "Title = Acme Tools Setup\n"
    "Title[de] = Acme Werkzeuge einrichten\n"
    "TaskbarTitle = Acme Setup\n"
    "VolumeLabel = ACME_TOOLS\n"
    "Icon = icon.png\n"
    "Font = " CJK_FONT
    "\n"
    "[Colours]\nWindow = #F4F8FF\nText = #1A3C8C\nHighlight = #FFBE28\n"
    "[Banner]\nPicture = banner.png\n"
    "[Product]\nPicture = product.png\n"
    "[Entry1]\n"
    "Caption = Install Acme Tools 2.1\n"
    "Caption[de] = Acme Tools 2.1 installieren\n"
    "Caption[ru] = \xD0\xA3\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x82\xD1\x8C Acme "
    "Tools 2.1\n"
    "Caption[ja] = Acme Tools 2.1 "
    "\xE3\x82\x92\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB\n"
    "Command = TOOLS\\Setup\n"
    "[Exit]\n"
    "Caption = Close\n"
    "Caption[de] = Schlie\xC3\x9F"
    "en\n"
    "Caption[ja] = \xE9\x96\x89\xE3\x81\x98\xE3\x82\x8B\n";

constexpr int kMenuLeft = 226;

class LanguagesLauncher : public ::testing::Test {
protected:
    // The tree is kept between runs: the first builds it (a minute or two), later ones take seconds.
    static void SetUpTestSuite() {
        fs::create_directories(kDescription);
        for (const char* picture : {"banner.png", "product.png", "icon.png"})
            fs::copy_file(fs::path(SETUP_SOURCE_DIR) / "examples/acme" / picture, kDescription / picture,
                          fs::copy_options::overwrite_existing);
        std::ofstream(kDescription / "languages.ini", std::ios::binary) << kIni;
        const auto configured =
            mediumtest::RunCommand({"cmake", "-S", SETUP_SOURCE_DIR, "-B", kTree.string(), "-G", "Ninja",
                                    "-DCMAKE_BUILD_TYPE=Release", "-DSETUP_TESTS=OFF",
                                    "-DSETUP_LAUNCHER_INI=" + (kDescription / "languages.ini").string()});
        ASSERT_EQ(configured.code, 0) << configured.output;
        const auto built =
            mediumtest::RunCommand({"cmake", "--build", kTree.string(), "--target", "render", "-j4"});
        ASSERT_EQ(built.code, 0) << built.output;
    }

    // The window as it first shows, drawn under exactly these variables of the locale.
    static pngtest::Picture Drawn(const std::map<std::string, std::string>& locale) {
        const e2e::TempDir out{"languages"};
        const std::string png = out.Path() + "/window.png";
        const auto drawn =
            mediumtest::RunCommand({(kTree / "tools/render/render").string(), "--preview", png}, [&] {
                for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
                for (const auto& [name, value] : locale) setenv(name.c_str(), value.c_str(), 1);
            });
        EXPECT_EQ(drawn.code, 0) << drawn.output;
        auto picture = pngtest::ReadPng(png);
        EXPECT_TRUE(picture) << png;
        return picture.value_or(pngtest::Picture{});
    }
};

// Pixels that differ, and whether any of them lies left of the menu.
struct Difference {
    int pixels = 0;
    bool leftOfMenu = false;
};
Difference Compare(const pngtest::Picture& a, const pngtest::Picture& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.pixels[std::size_t(y * a.width + x)] != b.pixels[std::size_t(y * b.width + x)]) {
                ++d.pixels;
                d.leftOfMenu |= x < kMenuLeft;
            }
    return d;
}

TEST_F(LanguagesLauncher, ShowsEachDesktopItsLanguageInTheSameWindow) {
    const pngtest::Picture english = Drawn({});
    ASSERT_GT(english.width, 0);
    const pngtest::Picture german = Drawn({{"LANG", "de_DE.UTF-8"}});
    const struct {
        const char* what;
        std::map<std::string, std::string> locale;
        const pngtest::Picture* expected;
    } same[] = {
        {"LANG=C", {{"LANG", "C"}}, &english},
        {"LC_ALL=C over a German LANG", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, &english},
        {"LANGUAGE in the C locale", {{"LANG", "C"}, {"LANGUAGE", "de"}}, &english},
        {"a language the description has not", {{"LANG", "fr_FR.UTF-8"}}, &english},
        {"LANG=de_AT@euro", {{"LANG", "de_AT.UTF-8@euro"}}, &german},
        {"LANGUAGE fr:de", {{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "fr:de"}}, &german},
    };
    for (const auto& c : same) {
        const pngtest::Picture p = Drawn(c.locale);
        EXPECT_EQ(Compare(p, *c.expected).pixels, 0) << c.what;
    }
    const pngtest::Picture japanese = Drawn({{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ja:de"}});
    const pngtest::Picture russian = Drawn({{"LC_MESSAGES", "ru_RU.UTF-8"}});
    for (const pngtest::Picture* p : {&german, &japanese, &russian}) {
        EXPECT_EQ(p->width, english.width);
        EXPECT_EQ(p->height, english.height);
        const Difference d = Compare(*p, english);
        EXPECT_GT(d.pixels, 100);
        EXPECT_FALSE(d.leftOfMenu);  // only the menu's captions change
    }
    EXPECT_GT(Compare(japanese, german).pixels, 100);
    EXPECT_GT(Compare(russian, german).pixels, 100);
}

}  // namespace
