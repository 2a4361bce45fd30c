// A CD-ROM drive of this machine, through the kernel's CD-ROM interface: the table of
// contents, audio play and stop, and the output volume. Addresses are minute, second and
// frame, as the kernel gives them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vx::host {

struct CdromMsf {
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t frame = 0;
};

// One entry of the table of contents.
struct CdromTocEntry {
    std::uint8_t adr = 0;      // 4 bits
    std::uint8_t control = 0;  // 4 bits: four channels, data, copy permitted, pre-emphasis
    CdromMsf start;
};

enum class CdromResult { ok, not_ready, failed };

// What the drive's audio does, as its sub-channel reports it.
enum class CdromAudio { playing, paused, idle };

// A stop asks the drive for silence: playing audio is paused (a later play starts
// afresh), and a drive that plays nothing is left alone, so it is not spun down.
enum class CdromStopAction { pause, nothing };
CdromStopAction stop_action(CdromAudio audio);

class CdromDevice {
public:
    // Opens the drive without waiting for a disc; nullptr when it cannot be opened.
    static std::unique_ptr<CdromDevice> open(const std::string& path);
    ~CdromDevice();
    CdromDevice(const CdromDevice&) = delete;
    CdromDevice& operator=(const CdromDevice&) = delete;

    CdromResult read_toc_header(std::uint8_t& first_track, std::uint8_t& last_track);
    CdromResult read_toc_entry(std::uint8_t track, CdromTocEntry& entry);
    CdromResult read_lead_out(CdromTocEntry& entry);
    // Plays from start up to (not including) end.
    CdromResult play(CdromMsf start, CdromMsf end);
    // Silence, as stop_action says.
    CdromResult stop();
    // Volume 0..255 of output channels 0 to 3.
    CdromResult set_volume(const std::array<std::uint8_t, 4>& volume);

private:
    explicit CdromDevice(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace vx::host
