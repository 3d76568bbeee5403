#include "platform/StopRequests.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace overta::platform {

// SIGINT and SIGTERM are blocked in every thread (threads started later
// inherit the mask) and taken by sigwait on a thread of their own; SIGUSR2
// is our own wake-up at the end.
struct StopRequests::State {
    sigset_t set{};
    std::thread thread;
};

StopRequests::StopRequests(std::function<void()> onStop) : state_(std::make_unique<State>()) {
    sigemptyset(&state_->set);
    sigaddset(&state_->set, SIGINT);
    sigaddset(&state_->set, SIGTERM);
    sigaddset(&state_->set, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &state_->set, nullptr);
    state_->thread = std::thread([state = state_.get(), onStop = std::move(onStop)] {
        int signal = 0;
        sigwait(&state->set, &signal);
        if (signal != SIGUSR2) onStop();
    });
}

StopRequests::~StopRequests() {
    pthread_kill(state_->thread.native_handle(), SIGUSR2);
    state_->thread.join();
}

}  // namespace overta::platform
