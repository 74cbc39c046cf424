// A slow medium for the start-up benchmark: serves a folder read-only through FUSE and answers every
// read of its files after the time a real medium would take: a fixed latency per request (a seek)
// plus its bytes at the given rate. The kernel's page cache and read-ahead sit above it as above a
// real medium, so a program started from it reads what it would read from a stick or a disc, and
// waits as long.
//
//   slow_medium SOURCE MOUNTPOINT [--rate MB/s] [--latency MS]    (10 MB/s and 1 ms by default)
//
// Runs until the mount point is unmounted (fusermount3 -u MOUNTPOINT) or it is ended by a signal.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string source;
double bytesPerSecond = 10e6;
std::chrono::microseconds latency{1000};

std::string Real(const char* path) { return source + path; }

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    if (lstat(Real(path).c_str(), st) != 0) return -errno;
    st->st_mode &= ~mode_t(0222);  // read-only, as a disc
    return 0;
}

int ReadLink(const char* path, char* buffer, size_t size) {
    const ssize_t n = readlink(Real(path).c_str(), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = 0;
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    DIR* dir = opendir(Real(path).c_str());
    if (!dir) return -errno;
    while (dirent* e = readdir(dir)) fill(buffer, e->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    closedir(dir);
    return 0;
}

int Open(const char* path, fuse_file_info* info) {
    if ((info->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = open(Real(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    info->fh = std::uint64_t(fd);
    info->keep_cache = 1;  // pages stay cached between opens, as a real medium's do, until evicted
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    const auto due = std::chrono::steady_clock::now() + latency +
                     std::chrono::microseconds(std::int64_t(double(size) / bytesPerSecond * 1e6));
    const ssize_t n = pread(int(info->fh), buffer, size, offset);
    std::this_thread::sleep_until(due);
    return n < 0 ? -errno : int(n);
}

int Release(const char*, fuse_file_info* info) {
    close(int(info->fh));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> fuseArgs{argv[0]};
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rate" && i + 1 < argc)
            bytesPerSecond = std::atof(argv[++i]) * 1e6;
        else if (a == "--latency" && i + 1 < argc)
            latency = std::chrono::microseconds(std::int64_t(std::atof(argv[++i]) * 1000));
        else
            positional.push_back(a);
    }
    if (positional.size() != 2 || bytesPerSecond <= 0) {
        std::fprintf(stderr, "usage: slow_medium SOURCE MOUNTPOINT [--rate MB/s] [--latency MS]\n");
        return 2;
    }
    char* real = realpath(positional[0].c_str(), nullptr);
    if (!real) {
        std::fprintf(stderr, "slow_medium: no folder %s\n", positional[0].c_str());
        return 1;
    }
    source = real;
    std::free(real);
    static std::string mountPoint = positional[1];
    // One request at a time, as a drive answers them.
    static char foreground[] = "-f", oneThread[] = "-s",
                options[] = "-oro,default_permissions,fsname=slow_medium";
    fuseArgs.push_back(foreground);
    fuseArgs.push_back(oneThread);
    fuseArgs.push_back(options);
    fuseArgs.push_back(mountPoint.data());
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.release = Release;
    return fuse_main(int(fuseArgs.size()), fuseArgs.data(), &ops, nullptr);
}
