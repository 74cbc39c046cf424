// The end-of-session signals as a self-pipe (see X11Signals.h).
#include "win/backend/x11/X11Signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace win::backend::x11 {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
volatile sig_atomic_t g_writeFd = -1;

void OnSignal(int) {
    int saved = errno;
    char byte = 1;
    // A full pipe means a signal is pending already, which is all the reader needs to know.
    if (g_writeFd >= 0) {
        [[maybe_unused]] ssize_t written = write(g_writeFd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

EndSessionSignals::EndSessionSignals() {
    static_assert(sizeof previous_ / sizeof previous_[0] == std::size(kSignals));
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    readFd_ = fds[0];
    writeFd_ = fds[1];
    previousWriteFd_ = g_writeFd;
    g_writeFd = writeFd_;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // A signal the parent ignores stays ignored (nohup: closing the terminal leaves us running).
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
    // A parent may have started us with them blocked. One that arrived while blocked is handled as
    // soon as they are unblocked.
    sigset_t ours;
    sigemptyset(&ours);
    for (int sig : kSignals) sigaddset(&ours, sig);
    pthread_sigmask(SIG_UNBLOCK, &ours, &previousMask_);
}

EndSessionSignals::~EndSessionSignals() {
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    g_writeFd = previousWriteFd_;
    close(readFd_);
    close(writeFd_);
}

bool EndSessionSignals::TakePending() {
    char bytes[64];
    bool any = false;
    while (read(readFd_, bytes, sizeof bytes) > 0) any = true;
    return any;
}

}  // namespace win::backend::x11
