// The stand-in for a Windows installer on the test media: it appends "<folder>|<arguments>|<working
// directory>" to install.log beside its folder (in the medium's root), as the Linux stand-ins do, and
// ends. Built for Windows with the launcher; the tests copy it into each installer folder.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? std::size_t(n - 1) : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    wchar_t own[MAX_PATH], cwd[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::string path = Narrow(own);
    const std::size_t slash = path.find_last_of('\\');
    const std::size_t folderStart = path.find_last_of('\\', slash - 1) + 1;
    const std::string folder = path.substr(folderStart, slash - folderStart);
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    std::FILE* log = std::fopen((path.substr(0, folderStart) + "install.log").c_str(),
                                "ab");  // "\n" as the Linux stand-ins end their lines
    if (!log) return 1;
    std::fprintf(log, "%s|%s|%s\n", folder.c_str(), arguments.c_str(), Narrow(cwd).c_str());
    return std::fclose(log) == 0 ? 0 : 1;
}
