// SIGTERM and SIGHUP (the session or the terminal ending) turned into input: the handler writes a byte
// to a pipe that the backend's wait watches beside the X connection.
#pragma once
#include <csignal>

namespace win::backend::x11 {

class EndSessionSignals {
public:
    // Installs the handlers (but for a signal the parent ignores) and unblocks the signals, whatever
    // mask the parent left; throws std::system_error when no pipe can be made.
    EndSessionSignals();
    ~EndSessionSignals();  // puts the previous handlers and mask back (backends end in reverse order of
                           // creation)
    EndSessionSignals(const EndSessionSignals&) = delete;
    EndSessionSignals& operator=(const EndSessionSignals&) = delete;

    int Descriptor() const { return readFd_; }  // readable while a signal is pending
    bool TakePending();                         // true (once) when a signal arrived since the last call

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    int previousWriteFd_ = -1;
    struct sigaction previous_[2];  // SIGTERM, SIGHUP
    sigset_t previousMask_;
};

}  // namespace win::backend::x11
