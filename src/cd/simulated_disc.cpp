/*
 * Plays the part of an audio disc by arithmetic on equal-length tracks, recording requests in
 * memory and reporting playback on stderr. DiscDriver carries the requests here, and
 * simulated_disc() finds the same object again for inspection.
 */
#include "cd/simulated_disc.h"

#include <cstdio>
#include <memory>

namespace vx::cd {

Answer SimulatedDisc::audio_disk_info(AudioDiskInfo& block) {
    block.lotrak = first_;
    block.hitrak = last_;
    red_book_of_hsg(lead_out(), block.ldouttrk);
    return Answer::done;
}

// Track first_ + 1 starts at sector 3330, which is 0:46:30; a track outside the disc leaves the
// block unchanged.
Answer SimulatedDisc::audio_track_info(AudioTrackInfo& block) {
    if (block.trakno < first_ || block.trakno > last_) return Answer::sector_not_found;
    red_book_of_hsg(track_start(block.trakno), block.trakstrt);
    block.tctl = 0x01;  // two audio channels, no pre-emphasis; position information follows
    return Answer::done;
}

Answer SimulatedDisc::audio_channel_control(const AudioChannelControl& block) {
    channels_ = block;
    return Answer::done;
}

Answer SimulatedDisc::seek(std::uint32_t sector) {
    // A negative sector cast to unsigned turns huge, so this one comparison refuses it too.
    return sector < static_cast<std::uint32_t>(lead_out()) ? Answer::done : Answer::sector_not_found;
}

Answer SimulatedDisc::play_audio(std::int32_t start, std::int32_t count) {
    // Recorded before the range check, so refused requests are counted as well; a refusal leaves
    // playing_ as it was.
    play_start_ = start;
    play_count_ = count;
    ++play_requests_;
    // Widened so the sum cannot overflow; an end exactly at the lead-out is accepted.
    const std::int64_t end = static_cast<std::int64_t>(start) + count;
    if (start < 0 || count < 0 || end > lead_out()) return Answer::sector_not_found;
    playing_ = count > 0;
    // Nobody can hear this disc: say what it plays, for whoever tries the player.
    std::fprintf(stderr, "vorbelix: simulated disc: playing track %d to the end (%d sectors)\n",
                 first_ + start / track_sectors, static_cast<int>(count));
    return Answer::done;
}

Answer SimulatedDisc::stop_audio() {
    ++stop_requests_;
    if (playing_) std::fprintf(stderr, "vorbelix: simulated disc: stopped\n");
    playing_ = false;
    return Answer::done;
}

void use_simulated_disc(std::uint8_t first, std::uint8_t last) {
    use_driver(std::make_unique<DiscDriver>(std::make_unique<SimulatedDisc>(first, last)));
}

const SimulatedDisc* simulated_disc() {
    // This call may itself choose the driver. The disc belongs to that driver, so the returned
    // pointer lasts no longer than it does.
    auto* driver = dynamic_cast<DiscDriver*>(active_driver());
    return driver == nullptr ? nullptr : dynamic_cast<const SimulatedDisc*>(&driver->disc());
}

}  // namespace vx::cd
