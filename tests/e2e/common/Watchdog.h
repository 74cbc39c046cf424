// What a case is doing, for when it hangs. A Step names what the current thread waits for while it
// lives; a watchdog armed for every case prints the open steps of every thread and aborts the case
// once it has run past its limit (a little under CTest's time-out, which would end it without a word).
#pragma once
#include <chrono>
#include <string>

namespace e2e {

class Step {
public:
    explicit Step(std::string what);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// The open steps of every thread, innermost last: "thread 1: a > b; thread 2: c".
std::string OpenSteps();

// How long a case may run before its watchdog ends it: a little under its CTest time-out.
std::chrono::seconds CaseLimit();

}  // namespace e2e
