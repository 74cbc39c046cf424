// The medium tests' commands (see Commands.h), over the shared child processes of common/.
#include "Commands.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/Process.h"

namespace mediumtest {

Result RunCommand(const std::vector<std::string>& argv, const std::function<void()>& setup) {
    e2e::TempDir scratch{"medium-run"};
    const std::string log = scratch.Path() + "/output.txt";
    const pid_t pid = e2e::Spawn(argv, [&] {
        e2e::WriteStreamsTo(log, {STDOUT_FILENO, STDERR_FILENO});
        if (setup) setup();
    });
    int status = 0;
    Result result;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.code = WEXITSTATUS(status);
    std::ifstream in(log);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
        if (line.find("warning") != std::string::npos && line.find("is a Windows program") == std::string::npos)
            warnings += line + "\n";
    return warnings;
}

std::string ImageToc(const std::string& image) { return RunCommand({XORRISO, "-indev", image, "-toc"}).output; }

std::string ImageListing(const std::string& image) {
    return RunCommand({XORRISO, "-indev", image, "-find", "/", "-exec", "lsdl"}).output;
}

Result ExtractImage(const std::string& image, const std::string& folder) {
    return RunCommand({XORRISO, "-osirrox", "on", "-indev", image, "-extract", "/", folder});
}

}  // namespace mediumtest
