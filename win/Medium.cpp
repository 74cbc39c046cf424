// The rules of a medium's files (see Medium.h): splitting, the case-forgiving lookup, file kinds,
// the volume label and the launcher's own folder.
#include "win/Medium.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "win/Text.h"

namespace win::medium {
namespace {
constexpr std::string_view kBlanks = " \t";
}  // namespace

// ---- Command lines ----

std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

CommandLine SplitProgramToken(std::string_view line) {
    if (line.starts_with('"')) {
        const auto close = line.find('"', 1);
        if (close == std::string_view::npos) return {std::string(line.substr(1)), {}};
        return {std::string(line.substr(1, close - 1)), std::string(line.substr(close + 1))};
    }
    const auto blank = line.find_first_of(kBlanks);
    if (blank == std::string_view::npos) return {std::string(line), {}};
    return {std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    std::size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            inArgument = true;
            continue;
        }
        current.append(c == '"' ? backslashes / 2 : backslashes, '\\');
        if (c == '"') {
            if (backslashes % 2 == 1)
                current += '"';
            else
                quoted = !quoted;
            inArgument = true;
        } else if (kBlanks.find(c) != std::string_view::npos && !quoted) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
        backslashes = 0;
    }
    current.append(backslashes, '\\');
    if (inArgument) args.push_back(std::move(current));
    return args;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> components;
    while (!path.empty()) {
        const auto separator = path.find_first_of("\\/");
        const auto component = path.substr(0, separator);
        if (!component.empty()) components.push_back(component);
        if (separator == std::string_view::npos) break;
        path.remove_prefix(separator + 1);
    }
    return components;
}

bool IsWebAddress(std::string_view target) {
    return target.starts_with("https://") || target.starts_with("http://");
}

// ---- Lookup ----

namespace {

std::string Join(const std::string& dir, std::string_view name) {
    return dir.ends_with('/') ? dir + std::string(name) : dir + '/' + std::string(name);
}

// Whether the entry, followed through its links, is of the kind wanted.
bool IsKind(const std::string& path, Wanted wanted) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    switch (wanted) {
        case Wanted::File:
            return S_ISREG(st.st_mode);
        case Wanted::Directory:
            return S_ISDIR(st.st_mode);
        case Wanted::Either:
            return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
    }
    return false;
}

bool EntryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Why an entry that exists is not what was wanted: a directory, a dangling or looping link, a pipe.
int NotAProgramError(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
}

// Several entries match only on case-sensitive media written with clashing names; the smallest is
// taken so that the choice never depends on the order of the directory.
std::optional<std::string> FindIgnoringCase(const std::string& dir, std::string_view name, Wanted wanted) {
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(dir.c_str()), closedir);
    if (!entries) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(entries.get())) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == ".." || !SameText(candidate, name)) continue;
        if (!IsKind(Join(dir, candidate), wanted)) continue;
        if (!best || candidate < *best) best = std::string(candidate);
    }
    if (!best) return std::nullopt;
    return Join(dir, *best);
}

std::optional<std::string> FindEntry(const std::string& dir, std::string_view name, Wanted wanted) {
    std::string exact = Join(dir, name);
    if (IsKind(exact, wanted)) return exact;
    return FindIgnoringCase(dir, name, wanted);
}

}  // namespace

Resolved ResolveUnder(std::string dir, const std::vector<std::string_view>& components, Wanted wanted) {
    if (components.empty()) {
        if (wanted != Wanted::File && IsKind(dir, Wanted::Directory)) return {Lookup::Found, dir};
        return {Lookup::FileMissing, {}};
    }
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        auto next = FindEntry(dir, components[i], Wanted::Directory);
        if (!next) return {Lookup::PathMissing, {}};
        dir = std::move(*next);
    }
    if (auto found = FindEntry(dir, components.back(), wanted)) return {Lookup::Found, std::move(*found)};
    std::string exact = Join(dir, components.back());
    if (EntryExists(exact)) return {Lookup::NotAProgram, exact, NotAProgramError(exact)};
    return {Lookup::FileMissing, {}};
}

// ---- File kinds ----

namespace {

// Linux's "#!" rule: the interpreter up to the first blank, the rest of the line, trimmed, as one
// argument; the line must end within the head, as the kernel reads no more.
std::optional<std::vector<std::string>> ScriptInterpreter(std::string_view head, bool wholeFile) {
    head.remove_prefix(2);
    const auto newline = head.find('\n');
    if (newline == std::string_view::npos && !wholeFile) return std::nullopt;
    const std::string_view line = TrimBlanks(head.substr(0, newline));
    const auto blank = line.find_first_of(kBlanks);
    const std::string_view interpreter = line.substr(0, blank);
    if (interpreter.empty()) return std::nullopt;
    std::vector<std::string> runner{std::string(interpreter)};
    if (blank != std::string_view::npos) runner.emplace_back(TrimBlanks(line.substr(blank)));
    return runner;
}

bool ReadFully(int fd, void* buffer, std::size_t size, off_t offset) {
    return pread(fd, buffer, size, offset) == ssize_t(size);
}

struct ElfProgram {
    std::uint16_t machine = 0;
    std::vector<std::string> loader;  // empty for a static program
};

// The program's machine and PT_INTERP; nullopt for a header that is not whole.
template <class Header, class ProgramHeader>
std::optional<ElfProgram> ReadElf(int fd) {
    Header header;
    if (!ReadFully(fd, &header, sizeof header, 0)) return std::nullopt;
    ElfProgram program{header.e_machine, {}};
    if (header.e_phnum == 0) return program;
    if (header.e_phentsize != sizeof(ProgramHeader)) return std::nullopt;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        if (!ReadFully(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment))) break;
        if (segment.p_type != PT_INTERP) continue;
        if (segment.p_filesz < 2 || segment.p_filesz > PATH_MAX) return std::nullopt;
        std::string loader(std::size_t(segment.p_filesz), '\0');
        if (!ReadFully(fd, loader.data(), loader.size(), off_t(segment.p_offset))) return std::nullopt;
        loader.resize(std::strlen(loader.c_str()));
        if (!loader.starts_with('/')) return std::nullopt;
        program.loader.push_back(std::move(loader));
        break;
    }
    return program;
}

// Programs of this machine's byte order only: the others can run on no machine a launcher runs on.
std::optional<ElfProgram> ElfOf(int fd, std::string_view head) {
    constexpr unsigned char kNativeData =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (head.size() < EI_NIDENT || static_cast<unsigned char>(head[EI_DATA]) != kNativeData)
        return std::nullopt;
    if (head[EI_CLASS] == ELFCLASS64) return ReadElf<Elf64_Ehdr, Elf64_Phdr>(fd);
    if (head[EI_CLASS] == ELFCLASS32) return ReadElf<Elf32_Ehdr, Elf32_Phdr>(fd);
    return std::nullopt;
}

// A noexec mount refuses executable mappings of its files, which is what a loader would need.
bool CodeMappable(int fd) {
    void* code = mmap(nullptr, 1, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
    if (code == MAP_FAILED) return false;
    munmap(code, 1);
    return true;
}

}  // namespace

FileKind ClassifyHead(int fd, std::string_view head, bool wholeFile) {
    FileKind kind;
    if (head.starts_with("MZ")) {
        kind.format = Format::WindowsProgram;
    } else if (head.starts_with("#!")) {
        if (auto interpreter = ScriptInterpreter(head, wholeFile))
            kind = {Format::Script, std::move(*interpreter)};
    } else if (head.starts_with("\177ELF")) {
        if (auto elf = ElfOf(fd, head)) kind = {Format::LinuxProgram, std::move(elf->loader), elf->machine};
    }
    return kind;
}

int ReadFileKind(const std::string& path, FileKind& kind) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    char buffer[256];
    struct stat st;
    const ssize_t length =
        fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? pread(fd, buffer, sizeof buffer, 0) : -1;
    if (length >= 0) {
        kind =
            ClassifyHead(fd, std::string_view(buffer, std::size_t(length)), length < ssize_t(sizeof buffer));
        kind.codeMappable = CodeMappable(fd);
    }
    close(fd);
    return length >= 0 ? 0 : EACCES;
}

namespace {

struct Machine {
    std::uint16_t machine;
    const char* name;
    bool launcher;  // a launcher for it is on every medium
};

constexpr Machine kMachines[] = {
    {EM_X86_64, "x86-64", true},   {EM_AARCH64, "arm64", true}, {EM_386, "i386", false},
    {EM_ARM, "32-bit ARM", false}, {EM_RISCV, "RISC-V", false}, {EM_PPC64, "POWER", false},
    {EM_S390, "s390x", false},     {EM_MIPS, "MIPS", false},
};

const Machine* Find(std::uint16_t machine) {
    for (const Machine& m : kMachines)
        if (m.machine == machine) return &m;
    return nullptr;
}

}  // namespace

bool IsLauncherMachine(std::uint16_t machine) {
    const Machine* m = Find(machine);
    return m && m->launcher;
}

std::string MachineName(std::uint16_t machine) {
    if (const Machine* m = Find(machine)) return m->name;
    return "machine " + std::to_string(machine);
}

// ---- Volume label ----

std::string VolumeLabelFault(std::string_view label) {
    const bool printable = std::ranges::all_of(label, [](char c) { return c >= 0x20 && c < 0x7F; });
    if (label.empty() || int(label.size()) > kMaxVolumeLabel || !printable)
        return "the volume label must have 1 to " + std::to_string(kMaxVolumeLabel) +
               " printable ASCII characters: '" + std::string(label) + "'";
    return {};
}

// ---- Base folder ----

namespace {

std::string FolderOf(const std::string& file) { return file.substr(0, file.find_last_of('/') + 1); }

// The main program's headers: the dynamic loader lists the main program first, also when the
// kernel started the loader as the program and /proc/self/exe names the loader.
int ReadMainHeaders(dl_phdr_info* info, size_t, void* headers) {
    *static_cast<const void**>(headers) = info->dlpi_phdr;
    return 1;
}

// The file mapped at the address, as /proc/self/maps names it.
std::optional<std::string> MappedFile(const void* address) {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return std::nullopt;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::optional<std::string> file;
    char line[PATH_MAX + 128];
    while (!file && std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 || at < start ||
            at >= end)
            continue;
        std::string path(line + pathAt);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        if (path.starts_with('/')) file = std::move(path);
    }
    std::fclose(maps);
    return file;
}

std::optional<std::string> FindLauncherDirectory() {
    const void* mainHeaders = nullptr;
    dl_iterate_phdr(ReadMainHeaders, &mainHeaders);
    if (mainHeaders)
        if (auto file = MappedFile(mainHeaders)) return FolderOf(*file);
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || length == ssize_t(sizeof buffer)) return std::nullopt;
    return FolderOf(std::string(buffer, std::size_t(length)));
}

}  // namespace

// Found once: it does not change while the launcher runs.
std::optional<std::string> LauncherDirectory() {
    static const std::optional<std::string> directory = FindLauncherDirectory();
    return directory;
}

// Found at start-up too, before anything could change the current directory.
[[maybe_unused]] static const bool kLauncherDirectoryKnown = LauncherDirectory().has_value();

}  // namespace win::medium
