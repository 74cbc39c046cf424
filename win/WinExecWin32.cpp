// WinExec on Windows (see WinExec.h for the rules it shares with the Linux start). The program is
// looked up in the launcher's own folder, then in the current one; the file system matches names
// ignoring case itself. A Windows program ("MZ") starts with CreateProcessW in the launcher's folder
// (the medium's); a Linux script or program is not one this system can run, and says so.
#include <cstdio>
#include <string>
#include <string_view>

#include "win/WinExec.h"

namespace {
// WinExec.h's results under names of our own: <windows.h> makes macros of theirs.
constexpr win::UINT kStarted = win::WINEXEC_STARTED;
constexpr win::UINT kOutOfResources = win::WINEXEC_OUT_OF_RESOURCES;
constexpr win::UINT kFileNotFound = win::ERROR_FILE_NOT_FOUND;
constexpr win::UINT kPathNotFound = win::ERROR_PATH_NOT_FOUND;
constexpr win::UINT kAccessDenied = win::ERROR_ACCESS_DENIED;
constexpr win::UINT kBadFormat = win::ERROR_BAD_FORMAT;
constexpr win::UINT kNoOpener = win::SE_ERR_NOASSOC;
}  // namespace

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#include <windows.h>
// After <windows.h>, which it needs; its ShellExecute macro would rename ours.
#include <shellapi.h>
#undef ShellExecute

namespace win {
namespace {

thread_local StartFailure lastFailure = StartFailure::None;

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// The folder of the running program, with its final backslash.
std::wstring OwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const ::DWORD n = GetModuleFileNameW(nullptr, path.data(), ::DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring CurrentFolder() {
    const ::DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    dir.resize(GetCurrentDirectoryW(n, dir.data()));
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}

bool IsAbsolute(std::wstring_view p) { return (p.size() >= 2 && p[1] == L':') || p.starts_with(L"\\"); }

// '/' separates components as '\' does.
std::wstring NativePath(std::string_view path) {
    std::wstring p = Wide(path);
    for (wchar_t& c : p)
        if (c == L'/') c = L'\\';
    return p;
}

struct Found {
    std::wstring path;
    UINT result = kFileNotFound;  // kStarted-like 0 when found; else the nearest miss
    bool ok = false;
};

// The nearest miss ranks: a missing folder, a missing file, something else in the program's place.
int Rank(UINT miss) { return miss == kPathNotFound ? 0 : miss == kFileNotFound ? 1 : 2; }

Found Look(const std::wstring& path) {
    const ::DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {path, GetLastError() == ERROR_PATH_NOT_FOUND ? kPathNotFound : kFileNotFound, false};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {path, kBadFormat, false};
    return {path, 0, true};
}

// A relative path in the program's folder, then in the current one; the nearest miss when neither.
Found Lookup(std::string_view program) {
    const std::wstring p = NativePath(program);
    if (IsAbsolute(p)) return Look(p);
    Found best{p, kPathNotFound, false};
    for (const std::wstring& base : {OwnFolder(), CurrentFolder()}) {
        Found f = Look(base + p);
        if (f.ok) return f;
        if (Rank(f.result) > Rank(best.result)) best = f;
    }
    return best;
}

// What the file starts with decides: "MZ" is a program of this system; anything else is not.
UINT KindOf(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kAccessDenied;
    char head[2] = {};
    ::DWORD read = 0;
    const bool ok = ReadFile(file, head, sizeof head, &read, nullptr) && read == sizeof head;
    CloseHandle(file);
    return ok && head[0] == 'M' && head[1] == 'Z' ? 0 : kBadFormat;
}

StartFailure FailureOf(UINT result) {
    switch (result) {
        case kFileNotFound:
        case kPathNotFound:
            return StartFailure::NotFound;
        case kAccessDenied:
            return StartFailure::AccessDenied;
        case kBadFormat:
            return StartFailure::NotAProgram;
        case kNoOpener:
            return StartFailure::NoOpener;
        default:
            return StartFailure::OutOfResources;
    }
}

const char* ReasonOf(UINT result) {
    switch (result) {
        case kFileNotFound:
            return "The system cannot find the file specified";
        case kPathNotFound:
            return "The system cannot find the path specified";
        case kAccessDenied:
            return "Access is denied";
        case kBadFormat:
            return "Not a program this system can run";
        case kNoOpener:
            return "No program is associated with it";
        default:
            return "Not enough resources";
    }
}

UINT Fail(std::string_view cmdLine, UINT result) {
    lastFailure = FailureOf(result);
    std::fprintf(stderr, "setup: cannot start %.*s: %s\n", int(cmdLine.size()), cmdLine.data(),
                 ReasonOf(result));
    return result;
}

// The command line the program reads: its path quoted, then the arguments as written.
std::wstring CommandLineFor(const std::wstring& path, std::string_view arguments) {
    std::wstring line = L"\"" + path + L"\"";
    if (!arguments.empty()) line += L" " + Wide(arguments);
    return line;
}

UINT Start(const std::wstring& path, std::string_view arguments, UINT showCmd) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(showCmd);
    PROCESS_INFORMATION process{};
    std::wstring line = CommandLineFor(path, arguments);
    const std::wstring folder = OwnFolder();
    if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return GetLastError() == ERROR_ACCESS_DENIED    ? kAccessDenied
               : GetLastError() == ERROR_BAD_EXE_FORMAT ? kBadFormat
                                                        : kOutOfResources;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return kStarted;
}

// The program token: the text between a leading pair of quotes, or up to the first blank.
std::pair<std::string_view, std::string_view> SplitProgram(std::string_view line) {
    if (line.starts_with('"')) {
        const auto close = line.find('"', 1);
        if (close == std::string_view::npos) return {line.substr(1), {}};
        return {line.substr(1, close - 1), Trim(line.substr(close + 1))};
    }
    const auto blank = line.find_first_of(kBlanks);
    if (blank == std::string_view::npos) return {line, {}};
    return {line.substr(0, blank), Trim(line.substr(blank + 1))};
}

// One argument as the C runtime's command-line parser gives it back: quoted when it holds a blank or
// a quote (or is empty), a quote escaped, and the backslashes before a quote or the closing one doubled.
std::string Quoted(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(argument);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

bool IsWebAddress(std::string_view file) {
    return file.starts_with("http://") || file.starts_with("https://");
}

// What an Open names: a web address as it is; "." the launcher's folder; else a file or folder of
// the medium, looked up as a program is.
Found Target(std::string_view file) {
    if (IsWebAddress(file)) return {Wide(file), 0, true};
    if (file == ".") return {OwnFolder(), 0, true};
    const std::wstring p = NativePath(file);
    for (const std::wstring& base : {OwnFolder(), CurrentFolder()}) {
        const std::wstring path = IsAbsolute(p) ? p : base + p;
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return {path, 0, true};
    }
    return {p, kFileNotFound, false};
}

}  // namespace

UINT StartProgram(const char* program, std::span<const char* const> arguments) {
    lastFailure = StartFailure::None;
    const std::string_view name = program ? program : "";
    const Found found = Lookup(name);
    if (!found.ok) return Fail(name, found.result);
    if (const UINT kind = KindOf(found.path)) return Fail(name, kind);
    std::string line;
    for (const char* argument : arguments)
        line += (line.empty() ? "" : " ") + Quoted(argument ? argument : "");
    const UINT result = Start(found.path, line, SW_SHOWNORMAL);
    return result == kStarted ? result : Fail(name, result);
}

// The shell's "open", which hands documents, folders and pages to what the user chose for them.
UINT ShellExecute(const char* file) {
    lastFailure = StartFailure::None;
    const std::string_view name = file ? file : "";
    const Found target = Target(name);
    if (!target.ok) return Fail(name, target.result);
    const std::wstring folder = OwnFolder();
    const auto result =
        reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", target.path.c_str(), nullptr,
                                                  folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL));
    if (result > 32) return kStarted;
    return Fail(name, result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE       ? kNoOpener
                      : result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND ? kFileNotFound
                      : result == SE_ERR_ACCESSDENIED                                    ? kAccessDenied
                                                                                         : kOutOfResources);
}

UINT WinExec(const char* cmdLine, UINT showCmd) {
    lastFailure = StartFailure::None;
    const std::string_view line = Trim(cmdLine ? cmdLine : "");
    Found found = Lookup(line);  // the whole line names a file: a path with blanks, no arguments
    std::string_view arguments;
    if (!found.ok) {
        const auto [program, rest] = SplitProgram(line);
        found = Lookup(program);
        arguments = rest;
    }
    if (!found.ok) return Fail(line, found.result);
    if (const UINT kind = KindOf(found.path)) return Fail(line, kind);
    const UINT result = Start(found.path, arguments, showCmd);
    return result == kStarted ? result : Fail(line, result);
}

StartFailure LastStartFailure() { return lastFailure; }

}  // namespace win
