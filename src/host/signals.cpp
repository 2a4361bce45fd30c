#include "host/signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::host {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> requested{false};
std::atomic<int> signal_number{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
bool ending = false;

extern "C" void on_stop_signal(int number) {
    int none = 0;
    signal_number.compare_exchange_strong(none, number);
    requested.store(true);
}

// Registered before the program's exit handler, so it runs after it.
void report_stop_signal() {
    if (!ending) return;
    const int number = signal_number.load();
    std::fflush(stdout);
    std::fprintf(stderr, "vorbelix: ended by signal %d (%s)\n", number, strsignal(number));
}

}  // namespace

void install_stop_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(report_stop_signal);
    for (const int number : stop_signals) {
        struct sigaction now {};
        if (sigaction(number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_stop_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(number, &action, nullptr);
    }
}

const std::atomic<bool>& stop_requested() { return requested; }

int stop_signal() { return signal_number.load(); }

void end_if_stop_signal() {
    if (!requested.load(std::memory_order_relaxed) || ending) return;
    ending = true;
    std::exit(128 + signal_number.load());
}

void reset_stop_signals() {
    requested.store(false);
    signal_number.store(0);
    ending = false;
}

}  // namespace vx::host
