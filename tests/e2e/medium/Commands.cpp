// The medium tests' commands (see Commands.h), over the shared child processes of common/.
#include "Commands.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/Process.h"
#include "common/Watchdog.h"

namespace mediumtest {

using namespace std::chrono_literals;

Result RunCommand(const std::vector<std::string>& argv, const std::function<void()>& setup) {
    e2e::Step step("running " + argv[0]);
    e2e::TempDir scratch{"medium-run"};
    const std::string log = scratch.Path() + "/output.txt";
    // Its own process group: what it started (xorriso) ends with it.
    e2e::ChildProcess command(
        argv,
        [&] {
            e2e::WriteStreamsTo(log, {STDOUT_FILENO, STDERR_FILENO});
            if (setup) setup();
        },
        -1, true);
    Result result;
    // A command may take what is left of its case's time (a description's first build on two busy
    // cores takes minutes); past that the watchdog ends the case and names this step.
    const auto limit = e2e::CaseLimit();
    const auto code = command.WaitExit(limit);
    result.code = code.value_or(-1);
    result.output = e2e::ReadText(log);
    if (!code) result.output += "\n(still running after " + std::to_string(limit.count()) + " s: stopped)";
    return result;
}

Result MakeMedium(std::vector<std::string> arguments, const std::function<void()>& setup) {
    // The tests' build tree first, so that a case may name another one.
    arguments.insert(arguments.begin(), {MAKE_MEDIUM, "--build", SETUP_BINARY_DIR});
    return RunCommand(arguments, setup);
}

std::string WarningsBeyondWindowsPrograms(const std::string& output) {
    std::istringstream lines(output);
    std::string warnings;
    for (std::string line; std::getline(lines, line);)
        if (line.find("warning") != std::string::npos &&
            line.find("is a Windows program") == std::string::npos)
            warnings += line + "\n";
    return warnings;
}

std::string ImageToc(const std::string& image) {
    return RunCommand({XORRISO, "-indev", image, "-toc"}).output;
}

std::string ImageListing(const std::string& image) {
    return RunCommand({XORRISO, "-indev", image, "-find", "/", "-exec", "lsdl"}).output;
}

Result ExtractImage(const std::string& image, const std::string& folder) {
    return RunCommand({XORRISO, "-osirrox", "on", "-indev", image, "-extract", "/", folder});
}

}  // namespace mediumtest
