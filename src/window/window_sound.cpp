#include "window/window_sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "host/tone_synth.h"
#include "kit/kit.h"
#include "window/spsc_queue.h"

namespace vx::window {

using namespace vx::kit;
using namespace vx::host;

namespace {

constexpr int wanted_rate = 48000;
constexpr int wanted_buffer = 512;  // about 10 ms
// Tones are played this long after the program made them: more than the device asks for
// at a time, so every change of a buffer is known when the buffer is made.
constexpr std::int64_t least_latency_us = 40'000;
// The device waits this long in silence before it rests.
constexpr std::int64_t rest_after_us = 2'000'000;
// Changes the device's thread takes at a time; its synthesizer has room for twice as
// many, so the thread never allocates.
constexpr std::size_t most_pending = 16384;
constexpr std::size_t ring_size = 65536;  // more than a second of a change per pixel

// Sound systems report a machine without sound at length on standard error (the
// libraries print it themselves). While the device is looked for, that goes nowhere.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) close(nowhere);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::int64_t steady_micros_since(std::chrono::steady_clock::time_point epoch) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - epoch).count();
}

struct WindowSound::Device {
    explicit Device(std::chrono::steady_clock::time_point start) : epoch(start) {}

    // Before the device is first unpaused, so before its thread calls back.
    void opened(SDL_AudioDeviceID opened_id, const SDL_AudioSpec& spec) {
        id = opened_id;
        synthesizer.emplace(spec.freq, steady_micros_since(epoch));
        synthesizer->reserve(2 * most_pending);
        latency_us = std::max<std::int64_t>(least_latency_us, 3LL * spec.samples * 1'000'000 / std::max(spec.freq, 1));
    }

    static void fill(void* self, Uint8* stream, int length) {
        static_cast<Device*>(self)->render(reinterpret_cast<std::int16_t*>(stream),
                                           static_cast<std::size_t>(length) / sizeof(std::int16_t));
    }

    // On the device's thread: the samples of the time one latency ago.
    void render(std::int16_t* out, std::size_t count) {
        ToneSynth& synth = *synthesizer;
        const std::int64_t target = steady_micros_since(epoch) - latency_us;
        const std::int64_t span_us = static_cast<std::int64_t>(count) * 1'000'000 / synth.sample_rate();
        const std::int64_t horizon = std::max(target, synth.position_us()) + span_us;
        while (synth.pending() < most_pending) {
            const ToneChange* next = ring.front();
            if (next == nullptr || next->at_us >= horizon) break;
            synth.change(*next);
            ring.pop();
        }
        // In silence the device follows the clock exactly; while a sound plays it is
        // put back only when the two clocks have drifted far apart.
        const std::int64_t drift = synth.position_us() - target;
        if (drift != 0 && (synth.silent_until(target) || std::llabs(drift) > latency_us / 2)) synth.move_to(target);
        synth.render(out, count);
        resting_allowed.store(synth.silent_until(std::numeric_limits<std::int64_t>::max()) && ring.empty(),
                              std::memory_order_relaxed);
    }

    // On the program's thread: hands over a change; when the ring is full the newest
    // change waits here (dropping the one before), so the last tone always arrives.
    void send(const ToneChange& change) {
        if (held_change && ring.push(held)) held_change = false;
        if (held_change || !ring.push(change)) {
            held = change;
            held_change = true;
        }
    }
    void send_held() {
        if (held_change && ring.push(held)) held_change = false;
    }

    std::chrono::steady_clock::time_point epoch;
    SDL_AudioDeviceID id = 0;
    std::optional<ToneSynth> synthesizer;  // the device's thread only, once opened
    std::int64_t latency_us = least_latency_us;
    SpscQueue<ToneChange, ring_size> ring;
    std::atomic<bool> resting_allowed{true};
    // The program's thread only:
    ToneChange held{};
    bool held_change = false;
    bool paused = true;  // a device opens paused
    std::int64_t last_change_us = 0;
};

WindowSound::WindowSound(std::chrono::steady_clock::time_point epoch) : epoch_(epoch) {}

WindowSound::~WindowSound() { close(); }

void WindowSound::close() {
    if (device_ == nullptr) return;
    SDL_CloseAudioDevice(device_->id);
    device_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool WindowSound::open() {
    if (tried_) return device_ != nullptr;
    tried_ = true;
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = wanted_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = wanted_buffer;
    wanted.callback = &Device::fill;
    auto device = std::make_unique<Device>(epoch_);
    wanted.userdata = device.get();
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device->opened(id, got);
    device_ = std::move(device);
    return true;
}

void WindowSound::tone(unsigned hertz, std::int64_t at_us) {
    if (device_ == nullptr) return;
    device_->send({hertz, at_us});
    device_->last_change_us = at_us;
    if (device_->paused) {
        SDL_PauseAudioDevice(device_->id, 0);
        device_->paused = false;
    }
}

void WindowSound::idle(std::int64_t now_us) {
    if (device_ == nullptr) return;
    device_->send_held();
    if (device_->paused || device_->held_change) return;
    if (!device_->resting_allowed.load(std::memory_order_relaxed)) return;
    if (now_us - device_->last_change_us < rest_after_us) return;
    SDL_PauseAudioDevice(device_->id, 1);
    device_->paused = true;
}

}  // namespace vx::window
