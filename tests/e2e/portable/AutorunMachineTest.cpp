// autorun.sh starts the launcher for the processor of the machine it runs on, and where the medium
// has none for it says so in the desktop's dialog (and on standard error) and ends with 1. The
// machine is a stand-in uname on PATH; the launchers and the dialog tool are scripts that note their
// start, so that what is observed is which one ran and what the user was shown.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Process.h"

namespace {

namespace fs = std::filesystem;

struct MachineCase {
    const char* name;
    const char* machine;                 // what uname -m says
    std::vector<const char*> launchers;  // the launchers on the medium
    const char* started;                 // the one that runs, or nullptr
};

const MachineCase kCases[] = {
    {"X86_64StartsSetup", "x86_64", {"setup", "setup-aarch64"}, "setup"},
    {"Arm64StartsSetupAarch64", "aarch64", {"setup", "setup-aarch64"}, "setup-aarch64"},
    {"Arm64WithoutItsLauncherIsTold", "aarch64", {"setup"}, nullptr},
    {"AnotherProcessorIsTold", "riscv64", {"setup", "setup-aarch64"}, nullptr},
};

void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AutorunMachine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(AutorunMachine, StartsTheLauncherForTheProcessorOrSaysThereIsNone) {
    const MachineCase& c = GetParam();
    const e2e::TempDir dir("autorun-machine");
    const std::string medium = dir.Path() + "/medium", tools = dir.Path() + "/tools";
    const std::string started = dir.Path() + "/started", shown = dir.Path() + "/shown";
    fs::create_directories(medium);
    fs::create_directories(tools);
    fs::copy_file(SETUP_SOURCE_DIR "/app/autorun.sh", medium + "/autorun.sh");
    for (const char* launcher : c.launchers)
        WriteScript(medium + "/" + launcher, std::string("echo ") + launcher + " >> '" + started + "'");
    WriteScript(tools + "/uname", std::string("echo ") + c.machine);
    WriteScript(tools + "/zenity", "printf '%s\\n' \"$@\" >> '" + shown + "'");

    const std::string command = "cd / && env PATH='" + tools + ":/usr/bin:/bin' DISPLAY=:99 sh '" + medium +
                                "/autorun.sh' 2>'" + dir.Path() + "/stderr'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::string stderrText = ReadFile(dir.Path() + "/stderr");
    if (c.started) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << stderrText;
        EXPECT_EQ(ReadFile(started), std::string(c.started) + "\n");
        EXPECT_FALSE(fs::exists(shown)) << ReadFile(shown);
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 1) << stderrText;
        EXPECT_FALSE(fs::exists(started)) << ReadFile(started);
        const std::string message =
            "This medium's setup program cannot run on this computer: it has none for its " +
            std::string(c.machine) + " processor.";
        EXPECT_NE(ReadFile(shown).find("--error"), std::string::npos) << ReadFile(shown);
        EXPECT_NE(ReadFile(shown).find(message), std::string::npos) << ReadFile(shown);
        EXPECT_NE(stderrText.find(message), std::string::npos) << stderrText;
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, AutorunMachine, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
