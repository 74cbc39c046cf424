// The per-case watchdog and the steps it names (see Watchdog.h). It is a GoogleTest listener,
// registered when the test program starts; the limit is SETUP_CASE_TIMEOUT (seconds, which CTest's
// run sets to the case's time-out) less a tenth, or 110 s.
#include "Watchdog.h"

#include "Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace e2e {

std::chrono::seconds CaseLimit() {
    const char* text = std::getenv("SETUP_CASE_TIMEOUT");
    const long seconds = text ? std::atol(text) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds - std::max(1L, seconds / 10) : 110);
}

namespace {

using Clock = std::chrono::steady_clock;

struct Steps {
    std::mutex mutex;
    std::map<std::thread::id, std::vector<std::string>> open;
};

Steps& AllSteps() {
    static Steps* steps = new Steps;  // outlives every thread that may still close a step
    return *steps;
}

// The watching thread and its state live as long as the process: GoogleTest deletes its listeners
// at exit, while the thread still waits.
class Watchdog {
public:
    Watchdog() {
        std::thread([this] { Watch(); }).detach();
    }
    void Arm(const ::testing::TestInfo& test) {
        std::lock_guard lock(mutex_);
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        deadline_ = Clock::now() + CaseLimit();
        armed_ = true;
        wake_.notify_all();
    }
    void Disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
        wake_.notify_all();
    }

private:
    [[noreturn]] void Watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                Clock::now() >= deadline_)
                Bite();
        }
    }
    [[noreturn]] void Bite() {
        std::fprintf(stderr, "\nwatchdog: %s still runs after %lld s; hung in: %s\n", name_.c_str(),
                     static_cast<long long>(CaseLimit().count()), OpenSteps().c_str());
        std::fflush(stderr);
        EndOwnGroups();
        std::abort();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::string name_;
    Clock::time_point deadline_;
    bool armed_ = false;
};

class WatchEveryCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override { watchdog_->Arm(test); }
    void OnTestEnd(const ::testing::TestInfo&) override { watchdog_->Disarm(); }

private:
    Watchdog* watchdog_ = new Watchdog;
};

// Registered before main: every test program that links the harness has its cases watched.
[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchEveryCase);
    return true;
}();

}  // namespace

Step::Step(std::string what) {
    Steps& steps = AllSteps();
    std::lock_guard lock(steps.mutex);
    steps.open[std::this_thread::get_id()].push_back(std::move(what));
}

Step::~Step() {
    Steps& steps = AllSteps();
    std::lock_guard lock(steps.mutex);
    auto found = steps.open.find(std::this_thread::get_id());
    if (found == steps.open.end()) return;
    found->second.pop_back();
    if (found->second.empty()) steps.open.erase(found);
}

std::string OpenSteps() {
    Steps& steps = AllSteps();
    std::lock_guard lock(steps.mutex);
    std::string text;
    int thread = 0;
    for (const auto& [id, open] : steps.open) {
        text += (text.empty() ? "" : "; ") + std::string("thread ") + std::to_string(++thread) + ":";
        for (std::size_t i = 0; i < open.size(); ++i) text += (i ? " > " : " ") + open[i];
    }
    return text.empty() ? "no open step" : text;
}

}  // namespace e2e
