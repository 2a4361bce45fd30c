// What stands behind CDRREQ: a driver that answers request packets as the DOS CD-ROM
// extensions would, chosen once from VORBELIX_CDROM: a CD-ROM device, a simulated audio
// disc, or none at all (requests go unanswered and the program goes on).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cd/requests.h"

namespace vx::cd {

class Driver {
public:
    virtual ~Driver() = default;
    // Answers one request: reads the packet, fills the control block where the command
    // calls for it, and writes the status word into the packet's header.
    virtual void answer(int device, std::span<unsigned char> packet, std::span<unsigned char> control_block) = 0;
};

// One answer of a disc: done, or the error code to report.
enum class Answer : std::uint8_t {
    done = 0,
    drive_not_ready = error_drive_not_ready,
    unknown_command = error_unknown_command,
    bad_request_length = error_bad_request_length,
    sector_not_found = error_sector_not_found,
    general_failure = error_general_failure,
};

// A drive with an audio disc, spoken to in the control blocks' own terms. Sectors are HSG.
class Disc {
public:
    virtual ~Disc() = default;
    // Fills lotrak, hitrak and ldouttrk.
    virtual Answer audio_disk_info(AudioDiskInfo& block) = 0;
    // Fills trakstrt and tctl of the track named by trakno.
    virtual Answer audio_track_info(AudioTrackInfo& block) = 0;
    virtual Answer audio_channel_control(const AudioChannelControl& block) = 0;
    virtual Answer seek(std::uint32_t sector) = 0;
    virtual Answer play_audio(std::int32_t start, std::int32_t count) = 0;
    virtual Answer stop_audio() = 0;
};

// The driver for a disc: it serves every drive number the program names, and leaves a
// control block untouched unless the disc answered.
class DiscDriver final : public Driver {
public:
    explicit DiscDriver(std::unique_ptr<Disc> disc) : disc_(std::move(disc)) {}
    void answer(int device, std::span<unsigned char> packet, std::span<unsigned char> control_block) override;
    Disc& disc() { return *disc_; }

private:
    std::unique_ptr<Disc> disc_;
};

// The status word of an answer.
std::uint16_t status_of(Answer answer);

// A VORBELIX_CDROM value: empty (the default device), "none", "sim:FIRST-LAST" with
// 1 <= FIRST <= LAST <= 99, or any other text as a device path. False with a message
// for a malformed simulated disc.
bool check_cdrom_setting(std::string_view setting, std::string& error);

// The driver CDRREQ hands packets to, nullptr for none. The first call reads
// VORBELIX_CDROM; a setting that check_cdrom_setting refuses means none.
Driver* active_driver();
// Chooses the driver as the first request would for this setting.
void choose_driver(std::string_view setting);
// Puts a driver in place of the chosen one (nullptr: none).
void use_driver(std::unique_ptr<Driver> driver);
// Drops the driver; the next request reads VORBELIX_CDROM again.
void forget_driver();

}  // namespace vx::cd
