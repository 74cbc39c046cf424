// without-close-range PROGRAM [ARGUMENTS...]: runs the program on a kernel that has no close_range, as
// Linux before 5.9 (RHEL 8's 4.18): a seccomp filter answers the call with ENOSYS, for the program and
// everything it starts. Descriptor 7 is left open to it, as a careless parent does: what the program
// starts must not get it.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

constexpr int kInherited = 7;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: without-close-range PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close_range, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("without-close-range: seccomp");
        return 1;
    }
    const int inherited = open("/dev/null", O_RDONLY);
    if (inherited < 0 || dup2(inherited, kInherited) != kInherited) {
        std::perror("without-close-range: descriptor 7");
        return 1;
    }
    execvp(argv[1], argv + 1);
    std::perror("without-close-range: exec");
    return 127;
}
