// An audio disc in a drive that exists only in memory, for tests and for trying the
// player on a machine without a CD drive (VORBELIX_CDROM=sim:FIRST-LAST). It answers
// what a real drive would and keeps what it was asked, for anyone to look at.
#pragma once

#include <cstdint>

#include "cd/driver.h"

namespace vx::cd {

class SimulatedDisc final : public Disc {
public:
    // Every track is this long; 99 of them still fit on a 74-minute disc.
    static constexpr std::int32_t track_sectors = 44 * 75 + 30;

    // Tracks first..last (1 <= first <= last <= 99), the first starting at sector 0.
    SimulatedDisc(std::uint8_t first, std::uint8_t last) : first_(first), last_(last) {}

    Answer audio_disk_info(AudioDiskInfo& block) override;
    Answer audio_track_info(AudioTrackInfo& block) override;
    Answer audio_channel_control(const AudioChannelControl& block) override;
    Answer seek(std::uint32_t sector) override;
    Answer play_audio(std::int32_t start, std::int32_t count) override;
    Answer stop_audio() override;

    std::uint8_t first_track() const { return first_; }
    std::uint8_t last_track() const { return last_; }
    std::int32_t track_start(int track) const { return (track - first_) * track_sectors; }
    std::int32_t lead_out() const { return track_start(last_ + 1); }

    bool playing() const { return playing_; }
    // The last play request as it was asked, whether it could be played or not.
    std::int32_t play_start() const { return play_start_; }
    std::int32_t play_count() const { return play_count_; }
    int play_requests() const { return play_requests_; }
    int stop_requests() const { return stop_requests_; }
    const AudioChannelControl& channels() const { return channels_; }

private:
    std::uint8_t first_;
    std::uint8_t last_;
    bool playing_ = false;
    std::int32_t play_start_ = 0;
    std::int32_t play_count_ = 0;
    int play_requests_ = 0;
    int stop_requests_ = 0;
    AudioChannelControl channels_{};
};

// Puts a simulated disc with tracks first..last in the drive.
void use_simulated_disc(std::uint8_t first, std::uint8_t last);
// The simulated disc the requests go to, nullptr when they go elsewhere.
const SimulatedDisc* simulated_disc();

}  // namespace vx::cd
