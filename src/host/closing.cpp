#include "host/closing.h"

#include <cstdlib>
#include <utility>

namespace vx::host {

namespace {
std::function<void()> close_handler;
bool closing = false;
}  // namespace

void set_close_handler(std::function<void()> handler) { close_handler = std::move(handler); }

void request_close() {
    // Once the program is on its way out (its exit handler fades the screen and still
    // polls the window), another close must not start a second exit.
    if (closing) return;
    if (close_handler) {
        close_handler();
        return;
    }
    closing = true;
    std::exit(0);
}

void program_ending() { closing = true; }
bool program_is_ending() { return closing; }

void reset_closing() {
    close_handler = {};
    closing = false;
}

}  // namespace vx::host
