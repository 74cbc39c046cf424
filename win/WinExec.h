// WinExec: the platform's process start, which the launcher's menu uses to start an installer from
// the medium ("Stratalon50\setup.exe"). It finds the program, starts it detached from the launcher
// and reports only through its result; it never waits for the program to end.
#pragma once
#include <span>

#include "win/base/Types.h"

namespace win {

// Results of 31 or less: the program was not started.
constexpr UINT WINEXEC_OUT_OF_RESOURCES = 0;  // fork or pipe failed, out of memory
constexpr UINT ERROR_FILE_NOT_FOUND = 2;      // the program's directory exists, the program does not
constexpr UINT ERROR_PATH_NOT_FOUND = 3;      // a directory on the way to the program is missing
constexpr UINT ERROR_ACCESS_DENIED = 5;       // not executable, or not a regular file (pipe, device)
constexpr UINT ERROR_BAD_FORMAT = 11;         // not a program this system can run, or a directory
constexpr UINT SE_ERR_NOASSOC = 31;           // ShellExecute: nothing on this system opens files
// The result when the program was started: above 31.
constexpr UINT WINEXEC_STARTED = 33;
constexpr UINT WINEXEC_LAST_FAILURE = 31;  // results up to this one mean nothing was started

// Why a program was not started, in the terms a user can act on.
enum class StartFailure {
    None,                // it was started
    NotFound,            // the file, or a directory on the way to it, is missing
    WindowsProgram,      // a Windows program: nothing on this system is handed it
    ProgramsNotAllowed,  // the file system lets no program run from it (mounted noexec)
    NotAProgram,         // a directory, or a format this system cannot run
    AccessDenied,        // not readable, or not executable and no interpreter or loader can run it
    InterpreterLoop,     // a script whose "#!" line leads back to itself (directly or through others)
    NoOpener,            // ShellExecute: the desktop has no opener for documents, pages and folders
    OutOfResources,
};

// Starts the program named by cmdLine and returns at once.
//
// Command line: the program path, then its arguments. '\' and '/' both separate path components.
// When the whole line names an existing file it is the program and there are no arguments, so an
// unquoted path with spaces works ("My Installers\setup.exe"). Otherwise the program is the leading
// token up to the first blank, or the text between a leading pair of double quotes; the rest is
// split into arguments by the usual command-line rules (blanks separate, double quotes group,
// backslashes are literal except before a quote). Arguments are handed over as they are: they are
// data for the program and never change which program runs.
//
// Lookup (the rules of win/Medium.h): a relative path is looked up in the launcher's own folder
// (also when the dynamic loader started it), then in the current directory. In each component an
// exact directory entry wins; failing that, an entry that matches ignoring ASCII case is taken (the
// smallest name in byte order if several do), because media made for case-insensitive systems
// carry names like "ADOBE/SETUP.EXE". A symbolic link counts as what it leads to.
//
// Start: the program is executed directly (no shell) with argv[0] the path found, the caller's
// environment and current directory, in a session of its own, with default signal dispositions, an
// empty signal mask and no descriptor but 0, 1 and 2. It is not a child of the caller, so it leaves
// no zombie and outlives the caller.
//
// showCmd (SW_SHOW and the other SW_* values of win/Window.h) is accepted and ignored: a Linux
// program has no initial show state to hand over.
//
// A program the kernel refuses although it exists (FAT sticks mounted with showexec strip execute
// bits, a noexec mount refuses every program) is started the way the kernel would have started it:
// a script beginning with "#!" through its interpreter (argv: interpreter, its argument if any, the
// script, the arguments), a dynamically linked Linux program through its dynamic loader when the
// file system lets its code be mapped (argv: loader, program, arguments). A Windows program ("MZ")
// is never handed to anything.
//
// Only a regular file (or a link to one) is taken as the program: a directory, a dangling link or a
// named pipe in its place does not end the lookup. When no program is found, the nearest miss is the
// result: a directory gives ERROR_BAD_FORMAT; a dangling symbolic link ERROR_FILE_NOT_FOUND; a named
// pipe or another non-regular file ERROR_ACCESS_DENIED, found without opening it.
//
// A program that was not started is reported in one line on standard error, with the reason of the
// call that failed: "setup: cannot start Stratalon50\setup.exe: No such file or directory".
UINT WinExec(const char* cmdLine, UINT showCmd);

// Starts the program as WinExec does, with arguments given as a list: the program is the whole of
// its path (never split), and each argument reaches it as it is, with nothing reading it on the way.
UINT StartProgram(const char* program, std::span<const char* const> arguments);

// The program that opens documents, pages and folders in the user's desktop, looked for on PATH.
inline constexpr const char* kOpener = "xdg-open";

// Opens a document, a folder or a web page the way the desktop does ("open", the only verb here):
// an http:// or https:// address is handed over as it is; anything else is a path looked up as
// WinExec looks up a program (the launcher's folder, then the current directory; "." is the
// launcher's folder itself), which may name a file or a folder, and is handed over as the absolute
// path found. The opener (kOpener) is started detached, as WinExec starts a program, with the one
// argument. Results as WinExec's; SE_ERR_NOASSOC when there is no opener on PATH.
UINT ShellExecute(const char* file);

// Why the last WinExec, StartProgram or ShellExecute call on this thread started nothing;
// StartFailure::None after a start.
StartFailure LastStartFailure();

}  // namespace win
