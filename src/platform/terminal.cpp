/*
 * Tells whether standard error is a terminal, reads a steady clock and turns stop signals into two
 * atomics, which the handler sets and ordinary code polls and resets.
 */
#include "platform/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace vx::platform {

namespace {

std::atomic<bool> stop_requested{false};
std::atomic<int> first_signal{0};
// A signal handler may touch only lock-free atomics, hence the check at compile time.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void on_stop_signal(int number) {
    int none = 0;
    // Succeeds only while 0 is stored, so SIGTERM after SIGINT leaves SIGINT recorded.
    first_signal.compare_exchange_strong(none, number);
    stop_requested.store(true);
}

}  // namespace

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const std::atomic<bool>& stop_on_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(number, &action, nullptr);
    return stop_requested;
}

int stop_signal() { return first_signal.load(); }

void reset_stop_signals() {
    stop_requested.store(false);
    first_signal.store(0);
}

}  // namespace vx::platform
