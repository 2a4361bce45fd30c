/*
 * Serves the driver's audio requests from a real drive by translating between control blocks and
 * the device's own types. Table-of-contents replies become Red Book fields, and a play request's
 * start and length become two addresses. Device results pass through answer_of, whose Answer the
 * driver later packs into a status word.
 */
#include "cd/cdrom_disc.h"

#include <limits>

namespace vx::cd {

namespace {

Answer answer_of(host::CdromResult result) {
    switch (result) {
        case host::CdromResult::ok: return Answer::done;
        case host::CdromResult::not_ready: return Answer::drive_not_ready;
        case host::CdromResult::failed: break;
    }
    // A failed result leaves the switch and ends here, as would a value outside the enumeration.
    return Answer::general_failure;
}

}  // namespace

RedBookAddress red_book_of(const host::CdromMsf& msf) {
    RedBookAddress address;
    address.frame = msf.frame;
    address.second = msf.second;
    address.minute = msf.minute;
    address.rsvd = 0;
    return address;
}

bool msf_of_hsg(std::int32_t sector, host::CdromMsf& msf) {
    RedBookAddress address;
    if (!red_book_of_hsg(sector, address)) return false;
    // The device's struct lists minute first, the reverse of the order in which the driver unpacks
    // a Red Book value.
    msf = {address.minute, address.second, address.frame};
    return true;
}

void fill_disk_info(AudioDiskInfo& block, std::uint8_t first_track, std::uint8_t last_track,
                    const host::CdromTocEntry& lead_out) {
    block.lotrak = first_track;
    block.hitrak = last_track;
    block.ldouttrk = red_book_of(lead_out.start);
}

void fill_track_info(AudioTrackInfo& block, const host::CdromTocEntry& entry) {
    block.trakstrt = red_book_of(entry.start);
    // The control bits go in the high half, as the Q channel carries them.
    block.tctl = static_cast<std::uint8_t>((entry.control & 0x0F) << 4 | (entry.adr & 0x0F));
}

std::array<std::uint8_t, 4> volumes_of(const AudioChannelControl& block) {
    return {block.z[0].vc, block.z[1].vc, block.z[2].vc, block.z[3].vc};
}

Answer CdromDisc::audio_disk_info(AudioDiskInfo& block) {
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    host::CdromTocEntry lead_out;
    Answer answer = answer_of(device_->read_toc_header(first, last));
    // Each step runs only if the one before succeeded, and the block is filled last, so a failed
    // read leaves it unchanged.
    if (answer == Answer::done) answer = answer_of(device_->read_lead_out(lead_out));
    if (answer == Answer::done) fill_disk_info(block, first, last, lead_out);
    return answer;
}

Answer CdromDisc::audio_track_info(AudioTrackInfo& block) {
    host::CdromTocEntry entry;
    // trakno is the caller's input; it selects the entry and is not overwritten by the reply.
    const Answer answer = answer_of(device_->read_toc_entry(block.trakno, entry));
    if (answer == Answer::done) fill_track_info(block, entry);
    return answer;
}

Answer CdromDisc::audio_channel_control(const AudioChannelControl& block) {
    return answer_of(device_->set_volume(volumes_of(block)));
}

// The play request carries its own start, so a seek has nothing to prepare.
Answer CdromDisc::seek(std::uint32_t) { return Answer::done; }

Answer CdromDisc::play_audio(std::int32_t start, std::int32_t count) {
    if (count == 0) return Answer::done;
    // Added in 64 bits so that a large start plus count cannot overflow before the range test. A
    // start of 1000 with a count of 500 plays from the address of sector 1000 to that of sector
    // 1500.
    const std::int64_t end = static_cast<std::int64_t>(start) + count;
    host::CdromMsf from;
    host::CdromMsf to;
    if (count < 0 || end > std::numeric_limits<std::int32_t>::max() || !msf_of_hsg(start, from) ||
        !msf_of_hsg(static_cast<std::int32_t>(end), to))
        return Answer::sector_not_found;
    return answer_of(device_->play(from, to));
}

Answer CdromDisc::stop_audio() { return answer_of(device_->stop()); }

}  // namespace vx::cd
