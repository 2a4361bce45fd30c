/*
 * Plays the part of a CD driver: it takes raw request packets, has a Disc carry them out and
 * writes a status word back. DiscDriver::answer reads the header, serve dispatches on its command,
 * and the two ioctl helpers dispatch again on the first byte of the control block. The rest
 * chooses which driver the process uses, namely a simulated disc, a real drive or none. That
 * choice is kept in two globals and made on first use, unless use_driver or choose_driver was
 * called earlier.
 */
#include "cd/driver.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "cd/cdrom_disc.h"
#include "cd/simulated_disc.h"
#include "host/printable.h"

namespace vx::cd {

namespace {

constexpr std::string_view simulated_prefix = "sim:";
constexpr const char* default_device = "/dev/cdrom";

// Packets and blocks are copied in and out rather than looked at in place: the bytes
// come from anywhere and carry no type.
template <class Block>
bool read_block(std::span<const unsigned char> bytes, Block& block) {
    // A longer span is fine, as only its leading bytes are copied. A shorter one leaves the block
    // untouched, and the caller picks the error.
    if (bytes.size() < sizeof(Block)) return false;
    std::memcpy(&block, bytes.data(), sizeof(Block));
    return true;
}

template <class Block>
void write_block(std::span<unsigned char> bytes, const Block& block) {
    // There is no size check here: callers write back only to a span that read_block has already
    // accepted for the same type, which proves the room.
    std::memcpy(bytes.data(), &block, sizeof(Block));
}

// A sector in the addressing mode of a seek or play request: 0 HSG, 1 Red Book.
bool sector_of(std::uint8_t am, std::uint32_t value, std::int32_t& sector) {
    if (am == 0) {
        sector = static_cast<std::int32_t>(value);
        return true;
    }
    if (am == 1) {
        // frame, second, minute from the low byte up
        const RedBookAddress address{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        // The value 0x00020304 unpacks to frame 4, second 3, minute 2 before HSSECT turns it into
        // a sector number.
        sector = HSSECT(&address);
        return true;
    }
    return false;
}

Answer ioctl_input(Disc& disc, std::span<unsigned char> block) {
    if (block.empty()) return Answer::general_failure;
    switch (block[0]) {
        case 10: {
            AudioDiskInfo info;
            if (!read_block(block, info)) return Answer::general_failure;
            // The block was read in full first and is written back in full on success, so fields
            // the disc does not set return as the caller sent them.
            const Answer answer = disc.audio_disk_info(info);
            if (answer == Answer::done) write_block(block, info);
            return answer;
        }
        case 11: {
            AudioTrackInfo info;
            if (!read_block(block, info)) return Answer::general_failure;
            const Answer answer = disc.audio_track_info(info);
            if (answer == Answer::done) write_block(block, info);
            return answer;
        }
        default: return Answer::unknown_command;
    }
}

Answer ioctl_output(Disc& disc, std::span<unsigned char> block) {
    if (block.empty()) return Answer::general_failure;
    // Code 3 is the one output request served. The disc takes its block as const, so nothing is
    // written back.
    if (block[0] != 3) return Answer::unknown_command;
    AudioChannelControl control;
    if (!read_block(block, control)) return Answer::general_failure;
    return disc.audio_channel_control(control);
}

Answer serve(Disc& disc, std::uint8_t command, std::span<unsigned char> packet,
             std::span<unsigned char> control_block) {
    switch (command) {
        case ioctl_input_command:
        case ioctl_output_command: {
            IoctlReq req;
            // The header alone was enough to reach this point; each command checks again that the
            // packet holds its own, longer request.
            if (!read_block(packet, req)) return Answer::bad_request_length;
            // The driver goes no further than the transfer count allows.
            const auto block = control_block.first(std::min<std::size_t>(req.tranct, control_block.size()));
            // The helpers see only the shortened span, so a transfer count smaller than the block
            // they need ends in general_failure, even if the caller's buffer is larger.
            return command == ioctl_input_command ? ioctl_input(disc, block) : ioctl_output(disc, block);
        }
        case seek_command: {
            SeekReq req;
            if (!read_block(packet, req)) return Answer::bad_request_length;
            std::int32_t sector = 0;
            if (!sector_of(req.am, req.ssn, sector)) return Answer::general_failure;
            return disc.seek(static_cast<std::uint32_t>(sector));
        }
        case play_audio_command: {
            PlayReq req;
            if (!read_block(packet, req)) return Answer::bad_request_length;
            std::int32_t start = 0;
            if (!sector_of(req.am, static_cast<std::uint32_t>(req.Strsect), start)) return Answer::general_failure;
            // The addressing mode applies to the start only; Nsect is passed on as a plain sector
            // count.
            return disc.play_audio(start, req.Nsect);
        }
        case stop_audio_command: return disc.stop_audio();
        default: return Answer::unknown_command;
    }
}

bool parse_track(std::string_view text, int& track) {
    if (text.empty()) return false;
    track = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // For "12345" the value stops growing at 1234, which is still above 99 and is refused
        // later. The loop goes on, so a stray letter after that point is still caught.
        if (track <= 999) track = track * 10 + (c - '0');  // far out of range stays out of range
    }
    return true;
}

bool parse_simulated(std::string_view setting, int& first, int& last, std::string& error) {
    // The caller must have checked the prefix. "sim:2-15" leaves "2-15", which splits into 2 and
    // 15; "sim:1-2-3" fails because the second part, "2-3", contains a dash.
    const std::string_view tracks = setting.substr(simulated_prefix.size());
    const std::size_t dash = tracks.find('-');
    if (dash == std::string_view::npos || !parse_track(tracks.substr(0, dash), first) ||
        !parse_track(tracks.substr(dash + 1), last)) {
        error = "'" + host::printable(setting) + "' is not sim:FIRST-LAST with two track numbers";
        return false;
    }
    if (first < 1 || first > 99 || last < 1 || last > 99) {
        error = "'" + host::printable(setting) + "': track numbers are 1 to 99";
        return false;
    }
    if (first > last) {
        error = "'" + host::printable(setting) + "': the first track is above the last";
        return false;
    }
    return true;
}

constinit std::unique_ptr<Driver> driver_in_use;
// Separates "not decided yet" from "decided, and there is no driver", since the pointer is null in
// both cases.
constinit bool driver_chosen = false;

}  // namespace

std::uint16_t status_of(Answer answer) {
    if (answer == Answer::done) return status_done;
    // An error still carries the done bit, with the answer's code in the low byte.
    return static_cast<std::uint16_t>(status_error | status_done | static_cast<std::uint8_t>(answer));
}

void DiscDriver::answer(int /*device: the one configured drive serves them all*/, std::span<unsigned char> packet,
                        std::span<unsigned char> control_block) {
    ReqHdr rh;
    if (!read_block(packet, rh)) return;  // no room for a status word: nothing to answer in
    rh.status = status_of(serve(*disc_, rh.comc, packet, control_block));
    // Only the status field is copied back, so the other packet bytes stay as the caller wrote
    // them. The header check above guarantees the room.
    std::memcpy(packet.data() + offsetof(ReqHdr, status), &rh.status, sizeof rh.status);
}

bool check_cdrom_setting(std::string_view setting, std::string& error) {
    // Only simulated settings are parsed here. A device path or "none" passes without being
    // opened, so a path that cannot be opened shows up later as a missing driver.
    if (!setting.starts_with(simulated_prefix)) return true;
    int first = 0;
    int last = 0;
    return parse_simulated(setting, first, last, error);
}

Driver* active_driver() {
    // The environment is read once, and later calls return the same driver until forget_driver is
    // called. The result may be null.
    if (!driver_chosen) {
        const char* setting = std::getenv("VORBELIX_CDROM");
        choose_driver(setting == nullptr ? std::string_view{} : std::string_view(setting));
    }
    return driver_in_use.get();
}

void choose_driver(std::string_view setting) {
    std::unique_ptr<Driver> driver;
    std::string error;
    int first = 0;
    int last = 0;
    // With "none" the pointer stays null. A malformed simulated setting or a device that will not
    // open ends the same way, and the error text is dropped.
    if (setting == "none") {
        // no driver
    } else if (setting.starts_with(simulated_prefix)) {
        if (parse_simulated(setting, first, last, error))
            driver = std::make_unique<DiscDriver>(
                std::make_unique<SimulatedDisc>(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last)));
    } else {
        // An unset variable arrives as an empty setting and selects the default device.
        const std::string path = setting.empty() ? std::string(default_device) : std::string(setting);
        if (auto device = host::CdromDevice::open(path))
            driver = std::make_unique<DiscDriver>(std::make_unique<CdromDisc>(std::move(device)));
    }
    use_driver(std::move(driver));
}

void use_driver(std::unique_ptr<Driver> driver) {
    driver_in_use = std::move(driver);
    // Set even for a null driver, so that active_driver does not go back to the environment and
    // replace the choice.
    driver_chosen = true;
}

void forget_driver() {
    driver_in_use.reset();
    driver_chosen = false;
}

}  // namespace vx::cd
