// The floors of the launchers media ship (build-portable/setup for x86-64, build-portable/aarch64/setup
// for arm64), read from the binaries with readelf: what the oldest systems in use refuse before main or
// abort on later. One table, each limit with its reason, for each launcher.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/Process.h"

namespace {

std::string RunCommand(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "[libX11.so.6]" in "... (NEEDED)  Shared library: [libX11.so.6]".
std::string Bracketed(const std::string& line) {
    const auto open = line.find('['), close = line.find(']');
    return open == std::string::npos || close == std::string::npos ? ""
                                                                   : line.substr(open + 1, close - open - 1);
}

struct Import {
    std::string name;     // without its version
    std::string version;  // "GLIBC_2.14", or empty
    bool weak = false;
};

// What the program takes from its libraries, as readelf's dynamic symbol table lists it.
struct Binary {
    std::vector<std::string> needed;
    std::vector<std::string> versionsNeeded;  // of .gnu.version_r, with the ones no symbol uses
    std::vector<std::string> dynamicTags;     // "NEEDED", "RELR", ...
    std::vector<Import> imports;
    std::string machine;  // "AArch64", "Advanced Micro Devices X86-64"

    explicit Binary(const std::string& path) {
        for (const std::string& line : Lines(RunCommand("readelf -h -W '" + path + "'")))
            if (const auto at = line.find("Machine:"); at != std::string::npos)
                machine = line.substr(line.find_first_not_of(' ', at + 8));
        for (const std::string& line : Lines(RunCommand("readelf -d -W '" + path + "'"))) {
            const auto open = line.find('('), close = line.find(')');
            if (line.find("0x") == std::string::npos || open == std::string::npos ||
                close == std::string::npos)
                continue;
            dynamicTags.push_back(line.substr(open + 1, close - open - 1));
            if (dynamicTags.back() == "NEEDED") needed.push_back(Bracketed(line));
        }
        for (const std::string& line : Lines(RunCommand("readelf -V -W '" + path + "'"))) {
            const auto name = line.find("Name: ");
            if (name != std::string::npos && line.find("Flags:") != std::string::npos)
                versionsNeeded.push_back(line.substr(name + 6, line.find(' ', name + 6) - name - 6));
        }
        for (const std::string& line : Lines(RunCommand("readelf --dyn-syms -W '" + path + "'"))) {
            std::istringstream words(line);
            std::string num, value, size, type, bind, vis, ndx, symbol;
            if (!(words >> num >> value >> size >> type >> bind >> vis >> ndx >> symbol) || ndx != "UND")
                continue;
            const auto at = symbol.find('@');
            imports.push_back({symbol.substr(0, at),
                               at == std::string::npos ? "" : symbol.substr(symbol.rfind('@') + 1),
                               bind == "WEAK"});
        }
    }
};

// "GLIBC_2.28" -> {2, 28}.
std::pair<int, int> GlibcVersion(const std::string& version) {
    int major = 0, minor = 0;
    std::sscanf(version.c_str(), "GLIBC_%d.%d", &major, &minor);
    return {major, minor};
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// libX11 functions newer than libX11 1.6, which RHEL 8 (1.6.8) and Ubuntu 20.04 (1.6.9) ship.
const std::set<std::string> kNewerThanLibX11_16 = {
    "XSetIOErrorExitHandler",  // 1.7.0
    "XFreeThreads",            // 1.8.0
};

// Every X11 desktop of the last ten years has these (glibc's own libraries and loader, the X11
// client libraries); the C++ runtime is linked in, since its versions differ from one distribution
// to the next.
const std::set<std::string> kAllowedLibraries = {
    "libc.so.6",
    "libm.so.6",
    "libpthread.so.0",
    "libdl.so.2",
    "ld-linux-x86-64.so.2",
    "ld-linux-aarch64.so.1",
    "libX11.so.6",
    "libxcb.so.1",
    "libX11-xcb.so.1",
    "libXext.so.6",
};

// The launchers media carry, by the machine each is for.
struct Launcher {
    const char* name;
    const char* program;
    const char* mediumName;  // what the install names it
    const char* machine;     // as readelf names it
    const char* processor;   // as scripts/portable-build names it
};
const Launcher kLaunchers[] = {
    {"X86_64", PORTABLE_PROGRAM, "setup", "Advanced Micro Devices X86-64", "x86_64"},
    {"Arm64", PORTABLE_AARCH64_PROGRAM, "setup-aarch64", "AArch64", "aarch64"},
};

// What the binary asks of the systems it meets, by kind.
std::vector<std::string> Versions(const Binary& b) {  // of every library, also those no symbol names
    std::vector<std::string> versions = b.versionsNeeded;
    for (const Import& i : b.imports)
        if (!i.version.empty()) versions.push_back(i.version);
    return versions;
}
std::vector<std::string> RelocationsAndVersions(const Binary& b) {
    std::vector<std::string> items = b.dynamicTags;
    items.insert(items.end(), b.versionsNeeded.begin(), b.versionsNeeded.end());
    return items;
}
std::vector<std::string> Libraries(const Binary& b) { return b.needed; }
std::vector<std::string> Functions(const Binary& b) {
    std::vector<std::string> names;
    for (const Import& i : b.imports) names.push_back(i.name);
    return names;
}
std::vector<std::string> StrongFunctions(const Binary& b) {
    std::vector<std::string> names;
    for (const Import& i : b.imports)
        if (!i.weak) names.push_back(i.name);
    return names;
}

struct Floor {
    const char* name;
    const char* limit;
    const char* reason;
    std::vector<std::string> (*items)(const Binary&);
    bool (*breaks)(const std::string& item);
};

const Floor kFloors[] = {
    {"GlibcVersions", "no glibc symbol version above GLIBC_2.28",
     "RHEL 8 and its rebuilds ship glibc 2.28, the oldest in use; the loader refuses a binary that asks "
     "for a newer version (Debian 11, Ubuntu 20.04 and SLES 15 have 2.31)",
     Versions,
     [](const std::string& v) { return StartsWith(v, "GLIBC_2.") && GlibcVersion(v) > std::pair(2, 28); }},
    {"PackedRelocations", "no packed relative relocations (DT_RELR, GLIBC_ABI_DT_RELR)",
     "only the loader of glibc 2.36 and later reads them; older ones refuse the binary before main",
     RelocationsAndVersions,
     [](const std::string& item) { return StartsWith(item, "RELR") || item == "GLIBC_ABI_DT_RELR"; }},
    {"NeededLibraries",
     "NEEDED only libc, libm, libpthread, libdl, the loader, libX11, libxcb, libX11-xcb, libXext",
     "every X11 desktop of the last ten years has them; the C++ runtime is linked in", Libraries,
     [](const std::string& library) { return kAllowedLibraries.count(library) == 0; }},
    {"CxxRuntime", "no C++ runtime or GCC support library version (GLIBCXX_, CXXABI_, GCC_)",
     "those come from libstdc++ and libgcc_s, whose versions differ between distributions", Versions,
     [](const std::string& v) {
         return StartsWith(v, "GLIBCXX_") || StartsWith(v, "CXXABI_") || StartsWith(v, "GCC_");
     }},
    {"LibX11Functions", "no libX11 function newer than libX11 1.6, except by weak reference",
     "RHEL 8 ships libX11 1.6.8 and Ubuntu 20.04 1.6.9, whose loaders refuse a strong reference to a "
     "function they lack; a weak one is null there and the program keeps the older behaviour",
     StrongFunctions, [](const std::string& name) { return kNewerThanLibX11_16.count(name) > 0; }},
    {"XlibPrivateInterface", "no Xlib private interface (_X... functions, the request macros)",
     "their behaviour differs between libX11 versions: taking ids with XAllocID and sending requests "
     "with the macros aborts in libX11 1.7.2 (Debian 11) with _XAllocID: Assertion 'ret != inval_id'",
     Functions, [](const std::string& name) { return StartsWith(name, "_X"); }},
};

std::vector<std::string> Violations(const Floor& floor, const Binary& binary) {
    std::vector<std::string> found;
    for (const std::string& item : floor.items(binary))
        if (floor.breaks(item)) found.push_back(item);
    return found;
}

class Floors : public ::testing::TestWithParam<std::tuple<Floor, Launcher>> {};

TEST_P(Floors, TheShippedLauncherKeepsTheFloor) {
    const auto& [floor, launcher] = GetParam();
    const Binary binary(launcher.program);
    ASSERT_FALSE(binary.needed.empty()) << "readelf read nothing from " << launcher.program;
    ASSERT_FALSE(binary.imports.empty()) << "readelf read nothing from " << launcher.program;
    EXPECT_EQ(binary.machine, launcher.machine) << launcher.program;
    std::string list;
    for (const std::string& v : Violations(floor, binary)) list += "\n  " + v;
    EXPECT_TRUE(list.empty()) << floor.limit << ", because " << floor.reason << "; found:" << list;
}

INSTANTIATE_TEST_SUITE_P(Portable, Floors,
                         ::testing::Combine(::testing::ValuesIn(kFloors), ::testing::ValuesIn(kLaunchers)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    std::get<1>(test.param).name;
                         });

// What goes onto a medium are the portable launchers, one for each machine: `cmake --install` of this
// (native) tree puts them there, stripped, after saying in one line each that they are up to date or
// were built.
TEST(Floors, TheInstalledLaunchersAreThePortableOnes) {
    const e2e::TempDir prefixDir("portable-install");
    const std::string& prefix = prefixDir.Path();
    const std::string output =
        RunCommand("'" CMAKE_COMMAND "' --install '" SETUP_BINARY_DIR "' --prefix '" + prefix + "' 2>&1");
    for (const Launcher& launcher : kLaunchers) {
        EXPECT_NE(output.find("Portable launcher up to date (" + std::string(launcher.processor) + ")"),
                  std::string::npos)
            << output;
        const Binary installed(prefix + "/" + launcher.mediumName);
        EXPECT_EQ(installed.machine, launcher.machine) << launcher.mediumName;
        for (const Floor& floor : kFloors)
            EXPECT_TRUE(Violations(floor, installed).empty()) << launcher.mediumName << ": " << floor.limit;
        EXPECT_EQ(RunCommand("cmp -s '" + prefix + "/" + launcher.mediumName + "' '" + launcher.program +
                             "' || echo differs"),
                  "differs\n")
            << "the installed " << launcher.mediumName << " is stripped";
        EXPECT_EQ(
            RunCommand("readelf -S -W '" + prefix + "/" + launcher.mediumName + "' | grep -c '\\.symtab'"),
            "0\n")
            << "the installed " << launcher.mediumName << " keeps its symbol table";
    }
}

// The versions are read as they are meant: the native build, made for this machine's newer glibc,
// is above the floor.
TEST(Floors, TheNativeBuildIsNewerThanTheFloor) {
    const Binary native(NATIVE_PROGRAM);
    EXPECT_FALSE(Violations(kFloors[0], native).empty())
        << "the native build keeps the glibc floor: is it old?";
}

}  // namespace
