#include "host/script.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

#include "host/atomic_file.h"
#include "host/closing.h"
#include "host/mouse.h"
#include "host/printable.h"
#include "host/reset.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<long> number_of(std::string_view word, long low, long high) {
    long value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size() || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<int> key_of(std::string_view word) {
    static constexpr std::pair<std::string_view, int> named[] = {
        {"esc", 27}, {"enter", 13}, {"space", 32}, {"backspace", 8}, {"tab", 9}};
    for (const auto& [name, code] : named)
        if (word == name) return code;
    if (word.size() == 1) return static_cast<unsigned char>(word[0]);
    if (word.size() > 1 && word[0] == '#') {
        if (auto code = number_of(word.substr(1), 0, 255)) return static_cast<int>(*code);
    }
    return std::nullopt;
}

std::optional<int> buttons_of(std::string_view word) {
    if (word == "left") return 1;
    if (word == "right") return 2;
    if (word == "both") return 3;
    return std::nullopt;
}

// Parses one line that is not blank or a comment; an empty message means success.
std::string parse_line(std::string_view line, int number, std::vector<ScriptStep>& steps) {
    const auto words = words_of(line);
    const std::string_view step = words[0];
    const std::size_t arguments = words.size() - 1;
    ScriptStep s;
    s.line = number;
    const auto coordinate = [](std::string_view w) { return number_of(w, -100000, 100000); };

    if (step == "key") {
        if (arguments != 1) return "key needs one key";
        const auto code = key_of(words[1]);
        if (!code) return "unknown key '" + printable(words[1]) + "'";
        s.kind = ScriptStep::Kind::keys;
        s.keys = {*code};
    } else if (step == "type") {
        // The text is the rest of the line after "type" and one blank, blanks included.
        const std::size_t at = line.find("type") + 4;
        if (at >= line.size()) return "type needs a text";
        const std::string_view text = line.substr(at + 1);
        if (text.empty()) return "type needs a text";
        s.kind = ScriptStep::Kind::keys;
        for (const char c : text) s.keys.push_back(static_cast<unsigned char>(c));
    } else if (step == "move" || step == "click") {
        const bool click = step == "click";
        if (arguments != 2 && !(click && arguments == 3)) return std::string(step) + " needs X Y";
        const auto x = coordinate(words[1]);
        const auto y = coordinate(words[2]);
        if (!x || !y) return "bad coordinates";
        int buttons = 1;
        if (arguments == 3) {
            const auto b = buttons_of(words[3]);
            if (!b) return "unknown button '" + printable(words[3]) + "'";
            buttons = *b;
        }
        s.kind = ScriptStep::Kind::move;
        s.x = static_cast<int>(*x);
        s.y = static_cast<int>(*y);
        steps.push_back(s);
        if (!click) return {};
        s.kind = ScriptStep::Kind::press;
        s.buttons = buttons;
        steps.push_back(s);
        s.kind = ScriptStep::Kind::release;
    } else if (step == "press") {
        if (arguments > 1) return "press takes at most a button";
        s.buttons = 1;
        if (arguments == 1) {
            const auto b = buttons_of(words[1]);
            if (!b) return "unknown button '" + printable(words[1]) + "'";
            s.buttons = *b;
        }
        s.kind = ScriptStep::Kind::press;
    } else if (step == "release") {
        if (arguments != 0) return "release takes nothing";
        s.kind = ScriptStep::Kind::release;
    } else if (step == "wait") {
        if (arguments != 1) return "wait needs a count";
        const auto n = number_of(words[1], 0, 1000000000);
        if (!n) return "bad count '" + printable(words[1]) + "'";
        s.kind = ScriptStep::Kind::wait;
        s.count = *n;
    } else if (step == "idle") {
        if (arguments > 1) return "idle takes at most a count";
        s.count = 100;
        if (arguments == 1) {
            const auto n = number_of(words[1], 1, 1000000000);
            if (!n) return "bad count '" + printable(words[1]) + "'";
            s.count = *n;
        }
        s.kind = ScriptStep::Kind::idle;
    } else if (step == "shot") {
        if (arguments != 1) return "shot needs one file name";
        s.kind = ScriptStep::Kind::shot;
        s.path = std::string(words[1]);
    } else {
        return "unknown step '" + printable(step) + "'";
    }
    steps.push_back(std::move(s));
    return {};
}

enum class Wait { none, keys_read, pointer_read, polls, quiet_polls };

struct Runner {
    std::vector<ScriptStep> steps;
    std::size_t next = 0;
    bool active = false;
    Wait wait = Wait::none;
    long polls = 0;       // polls since the script started
    long wait_until = 0;  // poll number that ends a `wait`
    long quiet = 0;       // polls in a row with nothing drawn, since an `idle` began
    long quiet_needed = 0;
    bool pointer_seen = false;
};

Runner runner;

void write_shot(const ScriptStep& step) {
    const std::string bytes =
        encode_pcx(screen_pixels(), screen_width(), screen_height(), screen_width(), screen_palette());
    if (screen_width() == 0 || !write_file_atomically(step.path, bytes))
        std::fprintf(stderr, "vorbelix: input script line %d: cannot write %s\n", step.line,
                     printable(step.path).c_str());
}

void run_step(const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::Kind::keys:
            for (const int code : step.keys) push_key(code);
            runner.wait = Wait::keys_read;
            break;
        case ScriptStep::Kind::move:
            place_pointer(step.x, step.y);
            runner.wait = Wait::pointer_read;
            break;
        case ScriptStep::Kind::press:
            set_buttons(pointer_state.buttons | step.buttons);
            runner.wait = Wait::pointer_read;
            break;
        case ScriptStep::Kind::release:
            set_buttons(0);
            runner.wait = Wait::pointer_read;
            break;
        case ScriptStep::Kind::wait:
            runner.wait = Wait::polls;
            runner.wait_until = runner.polls + step.count;
            break;
        case ScriptStep::Kind::idle:
            runner.wait = Wait::quiet_polls;
            runner.quiet = 0;
            runner.quiet_needed = step.count;
            break;
        case ScriptStep::Kind::shot: write_shot(step); break;
    }
    runner.pointer_seen = false;
}

bool waiting() {
    switch (runner.wait) {
        case Wait::none: return false;
        case Wait::keys_read: return key_waiting();
        case Wait::pointer_read: return !runner.pointer_seen;
        case Wait::polls: return runner.polls < runner.wait_until;
        case Wait::quiet_polls: return runner.quiet < runner.quiet_needed;
    }
    return false;
}

}  // namespace

bool parse_script(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
    steps.clear();
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        std::string message = parse_line(line.substr(first), number, steps);
        if (!message.empty()) {
            error = "line " + std::to_string(number) + ": " + message;
            steps.clear();
            return false;
        }
    }
    return true;
}

void run_script(std::vector<ScriptStep> steps) {
    runner = Runner{};
    runner.steps = std::move(steps);
    runner.active = true;
}

bool script_active() { return runner.active; }

void script_on_poll(bool drawn_since_last_poll) {
    if (!runner.active) return;
    ++runner.polls;
    runner.quiet = drawn_since_last_poll ? 0 : runner.quiet + 1;
    while (!waiting()) {
        runner.wait = Wait::none;
        if (runner.next == runner.steps.size()) {
            // The script is over once its keys are read: like closing the window.
            if (!key_waiting()) request_close();
            return;
        }
        run_step(runner.steps[runner.next++]);
    }
}

void script_on_pointer_read() { runner.pointer_seen = true; }

void reset_script() { runner = Runner{}; }

}  // namespace vx::host
