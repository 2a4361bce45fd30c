#include "host/sound_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "host/atomic_file.h"
#include "host/clock.h"
#include "host/printable.h"
#include "kit/kit.h"

namespace vx::host {

using namespace vx::kit;

namespace {

void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::array<std::uint8_t, 44> wav_header(std::uint32_t samples, int rate) {
    const std::uint64_t data_bytes = std::min<std::uint64_t>(samples, wav_most_samples) * 2;
    const auto hz = static_cast<std::uint32_t>(std::max(rate, 1));
    std::array<std::uint8_t, 44> header{};
    std::uint8_t* h = header.data();
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<std::uint32_t>(36 + data_bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);  // the format block's size
    put16(h + 20, 1);   // PCM
    put16(h + 22, 1);   // one channel
    put32(h + 24, hz);
    put32(h + 28, hz * 2);  // bytes a second
    put16(h + 32, 2);       // bytes a sample
    put16(h + 34, 16);      // bits a sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, static_cast<std::uint32_t>(data_bytes));
    return header;
}

ToneRecorder::ToneRecorder(int rate, std::int64_t start_us, std::uint64_t most_samples, Sink sink)
    : rate_(std::max(rate, 1)),
      start_us_(start_us),
      most_(std::min(most_samples, wav_most_samples)),
      last_us_(start_us),
      synth_(rate_, start_us),
      sink_(std::move(sink)) {}

// Within the recording: from its start to the end of its last possible sample (plus the
// fade of a sound cut off there), so that times, scaled to samples, stay far from overflow.
std::int64_t ToneRecorder::clamped(std::int64_t at_us) const {
    const auto span = static_cast<std::int64_t>((most_ * 1'000'000) / static_cast<std::uint64_t>(rate_)) + 1;
    if (at_us < start_us_) return start_us_;
    // The distance, exact in unsigned arithmetic however far apart the two lie.
    const std::uint64_t after = static_cast<std::uint64_t>(at_us) - static_cast<std::uint64_t>(start_us_);
    if (after > static_cast<std::uint64_t>(span)) return start_us_ + span;
    return at_us;
}

std::uint64_t ToneRecorder::samples_before(std::int64_t at_us) const {
    const std::int64_t whole = floor_div((clamped(at_us) - start_us_) * rate_, 1'000'000);
    return std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(whole, 0)), most_);
}

void ToneRecorder::render_to(std::uint64_t count) {
    count = std::min(count, most_);
    while (!failed_ && made_ < count) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count - made_, 4096));
        buffer_.resize(chunk);
        synth_.render(buffer_.data(), chunk);
        made_ += chunk;
        if (!sink_(buffer_.data(), chunk)) failed_ = true;
    }
}

void ToneRecorder::change(unsigned hertz, std::int64_t at_us) {
    if (finished_ || failed_ || full_) return;
    last_us_ = std::max(last_us_, clamped(at_us));
    synth_.change(hertz, last_us_);
    // No later change can reach back before this one.
    const std::uint64_t before = samples_before(last_us_);
    render_to(before);
    // A change past the last sample is never heard, nor is any after it; taking them
    // would only pile them up in the synthesizer.
    if (before >= most_) full_ = true;
}

void ToneRecorder::finish(std::int64_t end_us) {
    if (finished_) return;
    finished_ = true;
    if (failed_ || full_) return;
    last_us_ = std::max(last_us_, clamped(end_us));
    synth_.change(0, last_us_);
    const std::uint64_t wanted = samples_before(last_us_) + static_cast<std::uint64_t>(synth_.ramp_samples()) + 1;
    render_to(wanted);
    if (wanted > most_) full_ = true;
}

namespace {

struct SoundFile {
    std::string path;
    FileBeside file;
    int write_error = 0;
    bool told_full = false;
    std::unique_ptr<ToneRecorder> recorder;

    bool keep(const std::int16_t* samples, std::size_t count) {
        char bytes[2 * 4096];
        while (count > 0) {
            const std::size_t n = std::min<std::size_t>(count, 4096);
            for (std::size_t i = 0; i < n; ++i)
                put16(reinterpret_cast<std::uint8_t*>(bytes) + 2 * i, static_cast<std::uint16_t>(samples[i]));
            if (!write_to_file_beside(file, {bytes, 2 * n}, &write_error)) return false;
            samples += n;
            count -= n;
        }
        return true;
    }
};

SoundFile* sound_file = nullptr;
bool finish_registered = false;

// Why a place cannot take the file, from what the writer refused it with.
std::string refusal(const std::string& path, int reason) {
    const std::string shown = printable(path);
    if (reason == EISDIR) return shown + " is a folder";
    if (reason == EINVAL) return shown + " is not a regular file";
    if (::access(path.c_str(), F_OK) == 0) return shown + " may not be written (" + std::strerror(reason) + ")";
    return "cannot write " + shown + " (" + std::strerror(reason) + ")";
}

// "13 h 31 min 35.7 s", the larger units only when there are any.
std::string duration_text(std::uint64_t samples, int rate) {
    const std::uint64_t tenths = samples * 10 / static_cast<std::uint64_t>(std::max(rate, 1));
    const auto hours = static_cast<unsigned long long>(tenths / 36000);
    const auto minutes = static_cast<unsigned long long>(tenths / 600 % 60);
    const auto seconds = static_cast<unsigned long long>(tenths % 600);
    char text[64];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%llu h %llu min %llu.%llu s", hours, minutes, seconds / 10, seconds % 10);
    else if (minutes > 0)
        std::snprintf(text, sizeof text, "%llu min %llu.%llu s", minutes, seconds / 10, seconds % 10);
    else
        std::snprintf(text, sizeof text, "%llu.%llu s", seconds / 10, seconds % 10);
    return text;
}

// Once, when the file has no room left; the program goes on and the file stays whole.
void tell_if_full(SoundFile& sound) {
    if (sound.told_full || !sound.recorder->full() || sound.recorder->failed()) return;
    sound.told_full = true;
    std::fprintf(stderr,
                 "vorbelix: VORBELIX_AUDIO: %s is as long as a WAV file can be (%s); the rest is not recorded\n",
                 printable(sound.path).c_str(), duration_text(sound.recorder->samples(), sound_file_rate).c_str());
}

// Run by exit() with its status: a run whose sound could not be kept did not succeed.
void finish_at_exit(int status, void*) {
    if (finish_sound_file(now_us()) || status != 0) return;
    // exit() may not be called again from inside its handlers, so the status is set by
    // ending here, with the streams flushed as exit() would have. What is left to run
    // are handlers made before the sound file, which have nothing to do at status 0.
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

bool start_sound_file(const std::string& path, std::int64_t start_us, std::string& error, std::uint64_t most_samples) {
    reset_sound_file();
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") {
        error = "'" + printable(path) + "' names no file";
        return false;
    }
    auto sound = std::make_unique<SoundFile>();
    sound->path = path;
    int reason = 0;
    // Hidden beside the target until it is whole: a run cut short leaves no half file
    // under a name anyone would open.
    if (!begin_file_beside(path, sound->file, &reason)) {
        error = refusal(path, reason);
        return false;
    }
    const auto header = wav_header(0, sound_file_rate);
    if (!write_to_file_beside(sound->file, {reinterpret_cast<const char*>(header.data()), header.size()}, &reason)) {
        drop_file_beside(sound->file);
        error = refusal(path, reason);
        return false;
    }
    SoundFile* kept = sound.get();
    sound->recorder = std::make_unique<ToneRecorder>(
        sound_file_rate, start_us, most_samples,
        [kept](const std::int16_t* samples, std::size_t count) { return kept->keep(samples, count); });
    sound_file = sound.release();
    // Registered before the program's own exit handler, so it runs after it: the beeps of
    // that handler are in the file. on_exit, since the exit status decides what it does.
    if (!finish_registered) {
        finish_registered = true;
        ::on_exit(finish_at_exit, nullptr);
    }
    return true;
}

bool sound_file_open() { return sound_file != nullptr; }

void sound_file_tone(unsigned hertz, std::int64_t at_us) {
    if (sound_file == nullptr) return;
    sound_file->recorder->change(hertz, at_us);
    tell_if_full(*sound_file);
}

bool finish_sound_file(std::int64_t end_us) {
    if (sound_file == nullptr) return true;
    std::unique_ptr<SoundFile> sound(sound_file);
    sound_file = nullptr;
    sound->recorder->finish(end_us);
    tell_if_full(*sound);
    int error = sound->write_error;
    if (error == 0) {
        // The header, now that the length is known, over the one written at the start.
        const auto samples = static_cast<std::uint32_t>(sound->recorder->samples());
        const auto header = wav_header(samples, sound_file_rate);
        errno = 0;
        if (::pwrite(sound->file.fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
            error = errno != 0 ? errno : EIO;
    }
    if (error == 0 && put_file_in_place(sound->file, &error)) return true;
    drop_file_beside(sound->file);
    std::fprintf(stderr, "vorbelix: VORBELIX_AUDIO: could not write %s (%s)\n", printable(sound->path).c_str(),
                 std::strerror(error));
    return false;
}

void reset_sound_file() {
    if (sound_file == nullptr) return;
    drop_file_beside(sound_file->file);
    delete sound_file;
    sound_file = nullptr;
}

}  // namespace vx::host
