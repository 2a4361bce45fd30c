/*
 * Records the program's tones as a 16-bit mono WAV file. Each tone change goes with its time to a
 * ToneRecorder, which renders the samples up to that moment and hands them through its sink to
 * SoundFile, which writes them to a temporary file beside the target. Finishing renders the tail,
 * rewrites the header with the real sample count and renames the file into place. One recording at
 * most is open at a time, held in sound_file; tones sent while none is open are ignored.
 */
#include "platform/sound_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/printable.h"

namespace vx::platform {

namespace {

// Low byte first, as WAV needs, whatever the machine's own byte order: 0x1234 is stored as 34 12.
void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

// Rounds down where C++ division rounds towards zero: -1 over 1000000 gives -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// The count is capped before it is doubled into bytes. The size at offset 4 leaves out the file's
// first 8 bytes: 100 samples make 200 data bytes, a size field of 236 and a file of 244 bytes.
std::array<std::uint8_t, 44> wav_header(std::uint32_t samples, int rate) {
    const std::uint64_t data_bytes = std::min<std::uint64_t>(samples, wav_most_samples) * 2;
    const auto hz = static_cast<std::uint32_t>(std::max(rate, 1));
    std::array<std::uint8_t, 44> header{};
    std::uint8_t* h = header.data();
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<std::uint32_t>(36 + data_bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);      // the format block's size
    put16(h + 20, 1);       // PCM
    put16(h + 22, 1);       // one channel
    put32(h + 24, hz);
    put32(h + 28, hz * 2);  // bytes a second
    put16(h + 32, 2);       // bytes a sample
    put16(h + 34, 16);      // bits a sample
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, static_cast<std::uint32_t>(data_bytes));
    return header;
}

// synth_ is built from the corrected rate_, not the raw argument, so rate_ must be declared before
// it in the class.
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
    // The extra microsecond makes up for the division rounding down. With 3 samples at 44100 Hz
    // the quotient is 68, and 68 us holds only 2 whole samples; 69 us holds all 3.
    const auto span = static_cast<std::int64_t>((most_ * 1'000'000) / static_cast<std::uint64_t>(rate_)) + 1;
    if (at_us < start_us_) return start_us_;
    // The distance, exact in unsigned arithmetic however far apart the two lie.
    const std::uint64_t after = static_cast<std::uint64_t>(at_us) - static_cast<std::uint64_t>(start_us_);
    if (after > static_cast<std::uint64_t>(span)) return start_us_ + span;
    return at_us;
}

// Whole sample periods between the start and at_us, at most most_: at 1000 Hz, 2500 us after the
// start gives 2.
std::uint64_t ToneRecorder::samples_before(std::int64_t at_us) const {
    const std::int64_t whole = floor_div((clamped(at_us) - start_us_) * rate_, 1'000'000);
    return std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(whole, 0)), most_);
}

// The count is a total since the start, not an addition, so a count already reached renders
// nothing. From 0, a count of 10000 goes to the sink as 4096, 4096 and 1808 samples. Once the sink
// refuses a chunk, failed_ stops all later rendering.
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

// Times never run backwards here: after a change at 500 us, one stamped 300 us takes effect at 500
// us too. The synthesizer learns of the change before the samples up to it are rendered.
void ToneRecorder::change(unsigned hertz, std::int64_t at_us) {
    if (finished_ || failed_) return;
    last_us_ = std::max(last_us_, clamped(at_us));
    synth_.change(hertz, last_us_);
    // No later change can reach back before this one.
    render_to(samples_before(last_us_));
}

// Turns the tone off at the end time, then renders the length of the synthesizer's ramp and one
// sample more, so that the last sound fades out instead of being cut. A second call does nothing.
void ToneRecorder::finish(std::int64_t end_us) {
    if (finished_) return;
    finished_ = true;
    if (failed_) return;
    last_us_ = std::max(last_us_, clamped(end_us));
    synth_.change(0, last_us_);
    render_to(samples_before(last_us_) + static_cast<std::uint64_t>(synth_.ramp_samples()) + 1);
}

namespace {

// One recording in progress. The recorder's sink holds a plain pointer to this object, so it must
// stay at the same address for as long as the recorder is used.
struct SoundFile {
    std::string path;
    std::string temp_path;
    std::FILE* out = nullptr;
    mode_t mode = 0644;
    int write_error = 0;
    std::unique_ptr<ToneRecorder> recorder;

    bool keep(const std::int16_t* samples, std::size_t count) {
        std::uint8_t bytes[2 * 4096];
        while (count > 0) {
            const std::size_t n = std::min<std::size_t>(count, 4096);
            for (std::size_t i = 0; i < n; ++i) put16(bytes + 2 * i, static_cast<std::uint16_t>(samples[i]));
            // Cleared first, so that an old value is not taken for the cause; EIO stands in when
            // the failed write sets none.
            errno = 0;
            if (std::fwrite(bytes, 2, n, out) != n) {
                write_error = errno != 0 ? errno : EIO;
                return false;
            }
            samples += n;
            count -= n;
        }
        return true;
    }

    // Closes and removes the temporary file.
    void drop() {
        // Already null when finish_sound_file() has closed the file and a later step failed; the
        // temporary name still has to go.
        if (out != nullptr) std::fclose(out);
        out = nullptr;
        ::unlink(temp_path.c_str());
    }
};

// Owned through a plain pointer, which no destructor clears at exit, so finish_at_exit() still
// finds the recording.
SoundFile* sound_file = nullptr;
bool finish_registered = false;

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mask can only be read by setting it, so it is set to 0 and put straight back. A mask of 022
// gives 0644.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

void finish_at_exit() { finish_sound_file(now_us()); }

}  // namespace

bool start_sound_file(const std::string& path, std::int64_t start_us, std::string& error) {
    // An earlier unfinished recording is discarded even when the new path is then refused.
    reset_sound_file();
    const std::string name = name_of(path);
    const std::string shown = printable(path);
    // The name is empty for an empty path or one that ends in a slash.
    if (name.empty() || name == "." || name == "..") {
        error = "'" + shown + "' names no file";
        return false;
    }
    auto file = std::make_unique<SoundFile>();
    file->path = path;
    file->mode = new_file_mode();
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0) {
        if (S_ISDIR(there.st_mode)) {
            error = shown + " is a folder";
            return false;
        }
        if (!S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
            error = shown + " is not a regular file";
            return false;
        }
        if (S_ISREG(there.st_mode)) {
            if (::access(path.c_str(), W_OK) != 0) {
                error = shown + " may not be written (" + std::strerror(errno) + ")";
                return false;
            }
            // Replacing a file keeps its permission bits. A symbolic link is not followed by
            // lstat, so it gets the mode of a new file, and the final rename replaces the link
            // itself.
            file->mode = there.st_mode & 07777;
        }
    }
    // Hidden beside the target until it is whole: a run cut short leaves no half file
    // under a name anyone would open.
    // What a killed run left of this name goes first; this run's file is locked, as the
    // picture writer's are, so that no other run takes it for stale.
    remove_stale_temporaries(folder_of(path), name);
    // In the target's own folder, so that the final rename stays within one file system. mkstemp
    // fills in the X's in place, leaving the real name in temp_path.
    file->temp_path = folder_of(path) + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(file->temp_path.data());
    if (fd < 0) {
        error = "cannot write " + shown + " (" + std::strerror(errno) + ")";
        return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    file->out = ::fdopen(fd, "wb");
    if (file->out == nullptr) {
        error = "cannot write " + shown + " (" + std::strerror(errno) + ")";
        ::close(fd);
        ::unlink(file->temp_path.c_str());
        return false;
    }
    // Holds the place of the 44 header bytes until the sample count is known.
    const auto header = wav_header(0, sound_file_rate);
    if (std::fwrite(header.data(), 1, header.size(), file->out) != header.size()) {
        error = "cannot write " + shown + " (" + std::strerror(errno) + ")";
        file->drop();
        return false;
    }
    SoundFile* kept = file.get();
    file->recorder = std::make_unique<ToneRecorder>(
        sound_file_rate, start_us, wav_most_samples,
        [kept](const std::int16_t* samples, std::size_t count) { return kept->keep(samples, count); });
    sound_file = file.release();
    // Registered before the program's own exit handler, so it runs after it: the beeps of
    // that handler are in the file.
    if (!finish_registered) {
        finish_registered = true;
        std::atexit(finish_at_exit);
    }
    return true;
}

bool sound_file_open() { return sound_file != nullptr; }

void sound_file_tone(unsigned hertz, std::int64_t at_us) {
    if (sound_file != nullptr) sound_file->recorder->change(hertz, at_us);
}

// Returns true when nothing was being recorded. The global is cleared first, so a later call, such
// as the one at exit, finds nothing left to finish.
bool finish_sound_file(std::int64_t end_us) {
    if (sound_file == nullptr) return true;
    std::unique_ptr<SoundFile> file(sound_file);
    sound_file = nullptr;
    file->recorder->finish(end_us);
    int error = file->write_error;
    if (error == 0) {
        const auto samples = static_cast<std::uint32_t>(file->recorder->samples());
        const auto header = wav_header(samples, sound_file_rate);
        errno = 0;
        // The samples are flushed before the seek back to the header, and mode and contents are
        // settled before the rename below, so the target's name only ever passes to a complete
        // file. The first step that fails skips the rest.
        const bool ok = std::fflush(file->out) == 0 && std::fseek(file->out, 0, SEEK_SET) == 0 &&
                        std::fwrite(header.data(), 1, header.size(), file->out) == header.size() &&
                        std::fflush(file->out) == 0 && ::fchmod(::fileno(file->out), file->mode) == 0 &&
                        ::fsync(::fileno(file->out)) == 0;
        if (!ok) error = errno != 0 ? errno : EIO;
        // Closed even after an error, but a failure here is reported only when no earlier one was.
        const bool closed = std::fclose(file->out) == 0;
        file->out = nullptr;
        if (error == 0 && !closed) error = errno != 0 ? errno : EIO;
        if (error == 0 && std::rename(file->temp_path.c_str(), file->path.c_str()) != 0) error = errno;
    }
    if (error == 0) return true;
    file->drop();
    std::fprintf(stderr, "vorbelix: VORBELIX_AUDIO: could not write %s (%s)\n", printable(file->path).c_str(),
                 std::strerror(error));
    return false;
}

// Discards the recording without touching a file already at the target path.
void reset_sound_file() {
    if (sound_file == nullptr) return;
    sound_file->drop();
    delete sound_file;
    sound_file = nullptr;
}

}  // namespace vx::platform
