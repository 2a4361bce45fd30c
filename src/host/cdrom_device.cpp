/*
 * Wraps one open drive descriptor and turns each request into a single kernel ioctl, except stop,
 * which first asks what the audio is doing. Failures come back as a CdromResult rather than as
 * errno, and output arguments are written only after the ioctl has succeeded. The descriptor
 * belongs to the object from open until its destructor.
 */
#include "host/cdrom_device.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vx::host {

namespace {

// Reads errno, so it must be given the ioctl's result directly, with no other call in between.
CdromResult result_of(int ioctl_result) {
    if (ioctl_result >= 0) return CdromResult::ok;
    // No disc, or a drive that is busy loading one.
    if (errno == ENOMEDIUM || errno == ENXIO || errno == EBUSY) return CdromResult::not_ready;
    return CdromResult::failed;
}

CdromResult read_entry(int fd, std::uint8_t track, CdromTocEntry& entry) {
    cdrom_tocentry toc{};
    toc.cdte_track = track;
    // Selects the address form: the kernel then fills the msf member of the address union, the one
    // read below.
    toc.cdte_format = CDROM_MSF;
    const CdromResult result = result_of(::ioctl(fd, CDROMREADTOCENTRY, &toc));
    if (result != CdromResult::ok) return result;
    entry.adr = toc.cdte_adr;
    entry.control = toc.cdte_ctrl;
    entry.start = {toc.cdte_addr.msf.minute, toc.cdte_addr.msf.second, toc.cdte_addr.msf.frame};
    return CdromResult::ok;
}

}  // namespace

std::unique_ptr<CdromDevice> CdromDevice::open(const std::string& path) {
    // Without O_NONBLOCK the open fails while the drive holds no disc or its tray is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<CdromDevice>(new CdromDevice(fd));
}

CdromDevice::~CdromDevice() { ::close(fd_); }

CdromResult CdromDevice::read_toc_header(std::uint8_t& first_track, std::uint8_t& last_track) {
    cdrom_tochdr header{};
    const CdromResult result = result_of(::ioctl(fd_, CDROMREADTOCHDR, &header));
    if (result != CdromResult::ok) return result;
    first_track = header.cdth_trk0;
    last_track = header.cdth_trk1;
    return CdromResult::ok;
}

CdromResult CdromDevice::read_toc_entry(std::uint8_t track, CdromTocEntry& entry) {
    return read_entry(fd_, track, entry);
}

// The lead-out is read like a track, under the kernel's reserved track number for it; its start is
// where the last track ends.
CdromResult CdromDevice::read_lead_out(CdromTocEntry& entry) { return read_entry(fd_, CDROM_LEADOUT, entry); }

CdromResult CdromDevice::play(CdromMsf start, CdromMsf end) {
    cdrom_msf msf{};
    msf.cdmsf_min0 = start.minute;
    msf.cdmsf_sec0 = start.second;
    msf.cdmsf_frame0 = start.frame;
    msf.cdmsf_min1 = end.minute;
    msf.cdmsf_sec1 = end.second;
    msf.cdmsf_frame1 = end.frame;
    return result_of(::ioctl(fd_, CDROMPLAYMSF, &msf));
}

CdromStopAction stop_action(CdromAudio audio) {
    return audio == CdromAudio::playing ? CdromStopAction::pause : CdromStopAction::nothing;
}

CdromResult CdromDevice::stop() {
    // CDROMSTOP would spin the drive down, and every start of the program stops the audio.
    cdrom_subchnl channel{};
    // The sub-channel request also needs a valid address format, although only the audio status is
    // used here.
    channel.cdsc_format = CDROM_MSF;
    const CdromResult result = result_of(::ioctl(fd_, CDROMSUBCHNL, &channel));
    if (result != CdromResult::ok) return result;
    // Completed, failed or unreported playback all count as idle, so just a drive that is really
    // playing gets the pause below.
    const CdromAudio audio = channel.cdsc_audiostatus == CDROM_AUDIO_PLAY     ? CdromAudio::playing
                             : channel.cdsc_audiostatus == CDROM_AUDIO_PAUSED ? CdromAudio::paused
                                                                              : CdromAudio::idle;
    if (stop_action(audio) == CdromStopAction::nothing) return CdromResult::ok;
    return result_of(::ioctl(fd_, CDROMPAUSE));
}

// The four values go to the drive together, so changing one channel means passing the other three
// again.
CdromResult CdromDevice::set_volume(const std::array<std::uint8_t, 4>& volume) {
    cdrom_volctrl control{};
    control.channel0 = volume[0];
    control.channel1 = volume[1];
    control.channel2 = volume[2];
    control.channel3 = volume[3];
    return result_of(::ioctl(fd_, CDROMVOLCTRL, &control));
}

}  // namespace vx::host
