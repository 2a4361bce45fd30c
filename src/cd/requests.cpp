/*
 * Builds a request packet on the stack for each IOCTL, seek and play, and passes it through CDRREQ
 * to whichever driver is active. The driver answers in place, so a result is read back from the
 * same packet's header. SEEK and PLAY let that status go with the packet, while the stop request
 * lives in shared storage. The two sector functions convert between disc addresses and HSG
 * sectors.
 */
#include "cd/requests.h"

#include "cd/driver.h"

namespace vx::cd {

namespace {

ReqHdr header(std::uint8_t command) {
    ReqHdr rh{};
    rh.rhlen = 13;
    rh.comc = command;
    rh.status = 0;
    return rh;
}

// Returns 0, neither done nor error, when no driver answers, because the status then stays as
// header() set it.
int ioctl_request(int device, std::uint8_t command, void* tranad, std::uint16_t tranct) {
    IoctlReq req{};
    req.rh = header(command);
    req.mdb = 0;
    req.tranad = 0;
    req.tranct = tranct;
    req.ssn = 0;
    req.volid = 0;
    CDRREQ(device, bytes_of(req), {static_cast<unsigned char*>(tranad), tranct});
    return req.rh.status;
}

}  // namespace

void CDRREQ(int device, std::span<unsigned char> cdrrh, std::span<unsigned char> control_block) {
    if (Driver* driver = active_driver()) driver->answer(device, cdrrh, control_block);
}

int IOCTL_IN(int device, void* tranad, std::uint16_t tranct) {
    return ioctl_request(device, ioctl_input_command, tranad, tranct);
}

void IOCTL_IN_CK(int device, void* tranad, std::uint16_t tranct) {
    ioctl_request(device, ioctl_input_command, tranad, tranct);
}

int IOCTL_OUT(int device, void* tranad, std::uint16_t tranct) {
    return ioctl_request(device, ioctl_output_command, tranad, tranct);
}

void SEEK(int device, std::int32_t track) {
    SeekReq req{};
    req.rh = header(seek_command);
    req.am = 0;
    req.ta = 0;
    req.str = 0;
    req.ssn = static_cast<std::uint32_t>(track);
    CDRREQ(device, bytes_of(req));
}

void PLAY(int device, std::int32_t Strsect, std::int32_t Nsect) {
    PlayReq req{};
    req.rh = header(play_audio_command);
    req.am = 0;
    req.Strsect = Strsect;
    req.Nsect = Nsect;
    CDRREQ(device, bytes_of(req));
}

void STOP_AUDIO(int device) { CDRREQ(device, bytes_of(StopPlayReq)); }

// The inverse of red_book_of_hsg: 0:02:00 gives sector 0, and an all-zero address gives -150.
std::int32_t HSSECT(const RedBookAddress* RB) { return hsg_sector(RB->minute, RB->second, RB->frame); }

bool red_book_of_hsg(std::int32_t sector, RedBookAddress& address) {
    // Widened first: a sector near the top of the range must not overflow the lead-in shift.
    const std::int64_t frames = static_cast<std::int64_t>(sector) + 150;
    // The minute must fit its byte; a refused sector leaves the address untouched. Sector 4500
    // becomes 4650 frames, stored as 1:02:00.
    if (frames < 0 || frames / (60 * 75) > 255) return false;
    address.minute = static_cast<std::uint8_t>(frames / (60 * 75));
    address.second = static_cast<std::uint8_t>(frames / 75 % 60);
    address.frame = static_cast<std::uint8_t>(frames % 75);
    address.rsvd = 0;
    return true;
}

}  // namespace vx::cd
