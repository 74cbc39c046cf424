// The medium tests' commands: scripts/make-medium and xorriso run as child processes, each with its
// exit code and what it printed.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace mediumtest {

struct Result {
    int code = -1;       // -1 when it did not exit by itself
    std::string output;  // standard output and error together
};

// Runs argv to its end; setup runs in the child before exec (directory, environment).
Result RunCommand(const std::vector<std::string>& argv, const std::function<void()>& setup = {});

// scripts/make-medium with the arguments, installing from the tests' build tree unless they
// name another.
Result MakeMedium(std::vector<std::string> arguments, const std::function<void()>& setup = {});

// make-medium's warning lines, but for those that only say an installer is a Windows program (as
// the sample medium's Win32client one is).
std::string WarningsBeyondWindowsPrograms(const std::string& output);

// What xorriso says about the image: its table of contents, and every file with its mode.
std::string ImageToc(const std::string& image);
std::string ImageListing(const std::string& image);
// Copies the whole tree out of the image into the folder (xorriso's extract mode, no mounting).
Result ExtractImage(const std::string& image, const std::string& folder);

}  // namespace mediumtest
