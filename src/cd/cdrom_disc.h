// The disc in a real CD-ROM drive of this machine, answered from its table of contents.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "cd/driver.h"
#include "host/cdrom_device.h"

namespace vx::cd {

class CdromDisc final : public Disc {
public:
    explicit CdromDisc(std::unique_ptr<host::CdromDevice> device) : device_(std::move(device)) {}

    Answer audio_disk_info(AudioDiskInfo& block) override;
    Answer audio_track_info(AudioTrackInfo& block) override;
    Answer audio_channel_control(const AudioChannelControl& block) override;
    Answer seek(std::uint32_t sector) override;
    Answer play_audio(std::int32_t start, std::int32_t count) override;
    Answer stop_audio() override;

private:
    std::unique_ptr<host::CdromDevice> device_;
};

// The conversions between the kernel's terms and the control blocks'.
RedBookAddress red_book_of(const host::CdromMsf& msf);
// False when the sector has no address the kernel can take.
bool msf_of_hsg(std::int32_t sector, host::CdromMsf& msf);
void fill_disk_info(AudioDiskInfo& block, std::uint8_t first_track, std::uint8_t last_track,
                    const host::CdromTocEntry& lead_out);
void fill_track_info(AudioTrackInfo& block, const host::CdromTocEntry& entry);
// Channel volumes for the kernel; it cannot route inputs, so only the volumes count.
std::array<std::uint8_t, 4> volumes_of(const AudioChannelControl& block);

}  // namespace vx::cd
