// The medium tests' commands (see Commands.h), over the shared child processes of common/.
#include "Commands.h"

#include <unistd.h>

#include "common/Process.h"
#include "common/Watchdog.h"

namespace mediumtest {

using namespace std::chrono_literals;

// Longer than any command here takes on a loaded machine, shorter than a case's time-out.
constexpr auto kCommandLimit = 150s;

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
    const auto code = command.WaitExit(kCommandLimit);
    result.code = code.value_or(-1);
    result.output = e2e::ReadText(log);
    if (!code) result.output += "\n(still running after " + std::to_string(kCommandLimit.count()) + " s: stopped)";
    return result;
}

Result MakeMedium(std::vector<std::string> arguments, const std::function<void()>& setup) {
    // The tests' build tree first, so that a case may name another one.
    arguments.insert(arguments.begin(), {MAKE_MEDIUM, "--build", SETUP_BINARY_DIR});
    return RunCommand(arguments, setup);
}

std::string ImageToc(const std::string& image) { return RunCommand({XORRISO, "-indev", image, "-toc"}).output; }

std::string ImageListing(const std::string& image) {
    return RunCommand({XORRISO, "-indev", image, "-find", "/", "-exec", "lsdl"}).output;
}

Result ExtractImage(const std::string& image, const std::string& folder) {
    return RunCommand({XORRISO, "-osirrox", "on", "-indev", image, "-extract", "/", folder});
}

}  // namespace mediumtest
