// Device driver request packets for the CD-ROM driver and the control blocks that travel
// with them. The layouts are the byte-exact little-endian wire formats of the DOS CD-ROM
// extensions, so a packet can be compared byte for byte with what a DOS program sent.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vx::cd {

static_assert(std::endian::native == std::endian::little, "the packets are little-endian and are filled in place");

// Command codes of the request header.
inline constexpr std::uint8_t ioctl_input_command = 3;
inline constexpr std::uint8_t ioctl_output_command = 12;
inline constexpr std::uint8_t seek_command = 131;
inline constexpr std::uint8_t play_audio_command = 132;
inline constexpr std::uint8_t stop_audio_command = 133;

// The status word the driver returns in the header.
inline constexpr std::uint16_t status_done = 0x0100;
inline constexpr std::uint16_t status_error = 0x8000;
// Error codes in the low byte of an error status.
inline constexpr std::uint8_t error_drive_not_ready = 0x02;
inline constexpr std::uint8_t error_unknown_command = 0x03;
inline constexpr std::uint8_t error_bad_request_length = 0x05;
inline constexpr std::uint8_t error_sector_not_found = 0x08;
inline constexpr std::uint8_t error_general_failure = 0x0C;

struct [[gnu::packed]] ReqHdr {
    std::uint8_t rhlen = 0;
    std::uint8_t subu = 0;
    std::uint8_t comc = 0;
    std::uint16_t status = 0;
    std::uint8_t rsvd[8]{};
};

// IOCTL input and output share one layout; the command code tells them apart.
struct [[gnu::packed]] IoctlReq {
    ReqHdr rh;
    std::uint8_t mdb = 0;
    // A far address on DOS. The control block itself travels beside the packet
    // (see CDRREQ), so these four bytes stay 0.
    std::uint32_t tranad = 0;
    std::uint16_t tranct = 0;
    std::uint16_t ssn = 0;
    std::uint32_t volid = 0;
};
using IOCTLI = IoctlReq;
using IOCTLO = IoctlReq;

struct [[gnu::packed]] SeekReq {
    ReqHdr rh;
    std::uint8_t am = 0;
    std::uint32_t ta = 0;
    std::uint16_t str = 0;
    std::uint32_t ssn = 0;
};

struct [[gnu::packed]] PlayReq {
    ReqHdr rh;
    std::uint8_t am = 0;
    std::int32_t Strsect = 0;
    std::int32_t Nsect = 0;
};

// A Red Book address as the driver returns it.
struct [[gnu::packed]] RedBookAddress {
    std::uint8_t frame = 0;   // 0..74
    std::uint8_t second = 0;  // 0..59
    std::uint8_t minute = 0;
    std::uint8_t rsvd = 0;
};

// One output channel of the audio channel control: its input channel and volume.
struct [[gnu::packed]] icvc {
    std::uint8_t ic = 0;
    std::uint8_t vc = 0;
};

// IOCTL control blocks; the first byte, the control code, never changes.
struct [[gnu::packed]] AudioChannelControl {
    std::uint8_t cc = 3;
    icvc z[4]{};
};
struct [[gnu::packed]] AudioDiskInfo {
    std::uint8_t cc = 10;
    std::uint8_t lotrak = 0;
    std::uint8_t hitrak = 0;
    RedBookAddress ldouttrk{};
};
struct [[gnu::packed]] AudioTrackInfo {
    std::uint8_t cc = 11;
    std::uint8_t trakno = 0;
    RedBookAddress trakstrt{};
    std::uint8_t tctl = 0;
};

static_assert(sizeof(ReqHdr) == 13);
static_assert(offsetof(ReqHdr, rhlen) == 0 && offsetof(ReqHdr, subu) == 1 && offsetof(ReqHdr, comc) == 2 &&
              offsetof(ReqHdr, status) == 3 && offsetof(ReqHdr, rsvd) == 5);
static_assert(sizeof(IoctlReq) == 26);
static_assert(offsetof(IoctlReq, rh) == 0 && offsetof(IoctlReq, mdb) == 13 && offsetof(IoctlReq, tranad) == 14 &&
              offsetof(IoctlReq, tranct) == 18 && offsetof(IoctlReq, ssn) == 20 && offsetof(IoctlReq, volid) == 22);
static_assert(sizeof(SeekReq) == 24);
static_assert(offsetof(SeekReq, am) == 13 && offsetof(SeekReq, ta) == 14 && offsetof(SeekReq, str) == 18 &&
              offsetof(SeekReq, ssn) == 20);
static_assert(sizeof(PlayReq) == 22);
static_assert(offsetof(PlayReq, am) == 13 && offsetof(PlayReq, Strsect) == 14 && offsetof(PlayReq, Nsect) == 18);
static_assert(sizeof(RedBookAddress) == 4);
static_assert(offsetof(RedBookAddress, frame) == 0 && offsetof(RedBookAddress, second) == 1 &&
              offsetof(RedBookAddress, minute) == 2 && offsetof(RedBookAddress, rsvd) == 3);
static_assert(sizeof(icvc) == 2 && offsetof(icvc, ic) == 0 && offsetof(icvc, vc) == 1);
static_assert(sizeof(AudioChannelControl) == 9);
static_assert(offsetof(AudioChannelControl, cc) == 0 && offsetof(AudioChannelControl, z) == 1);
static_assert(sizeof(AudioDiskInfo) == 7);
static_assert(offsetof(AudioDiskInfo, cc) == 0 && offsetof(AudioDiskInfo, lotrak) == 1 &&
              offsetof(AudioDiskInfo, hitrak) == 2 && offsetof(AudioDiskInfo, ldouttrk) == 3);
static_assert(sizeof(AudioTrackInfo) == 7);
static_assert(offsetof(AudioTrackInfo, cc) == 0 && offsetof(AudioTrackInfo, trakno) == 1 &&
              offsetof(AudioTrackInfo, trakstrt) == 2 && offsetof(AudioTrackInfo, tctl) == 6);

// The control blocks and the stop request: sent again and again, they keep what the
// driver last wrote into them.
struct CdBlocks {
    AudioChannelControl AI{};
    AudioDiskInfo di{};
    AudioTrackInfo ati{};
    ReqHdr StopPlayReq{13, 0, stop_audio_command, 0, {}};
};
inline constinit CdBlocks cd_blocks{};
inline constinit AudioChannelControl& AI = cd_blocks.AI;
inline constinit AudioDiskInfo& di = cd_blocks.di;
inline constinit AudioTrackInfo& ati = cd_blocks.ati;
inline constinit ReqHdr& StopPlayReq = cd_blocks.StopPlayReq;

// The bytes of a packet or control block, as the driver sees them.
template <class Block>
std::span<unsigned char, sizeof(Block)> bytes_of(Block& block) {
    return std::span<unsigned char, sizeof(Block)>(reinterpret_cast<unsigned char*>(&block), sizeof(Block));
}

// Hands a request packet to the driver, with the control block it refers to (empty for
// requests without one). `device` is the drive number, 0 = A. Without a driver nothing
// happens: the packet stays as it was sent.
void CDRREQ(int device, std::span<unsigned char> cdrrh, std::span<unsigned char> control_block = {});

// IOCTL requests for the control block of `tranct` bytes at `tranad`; the results are
// the status word of the request.
int IOCTL_IN(int device, void* tranad, std::uint16_t tranct);
void IOCTL_IN_CK(int device, void* tranad, std::uint16_t tranct);
int IOCTL_OUT(int device, void* tranad, std::uint16_t tranct);
void SEEK(int device, std::int32_t track);
void PLAY(int device, std::int32_t Strsect, std::int32_t Nsect);
void STOP_AUDIO(int device);

// The HSG sector of a Red Book address; sector 0 follows the two-second lead-in.
constexpr std::int32_t hsg_sector(std::int32_t minute, std::int32_t second, std::int32_t frame) {
    return (minute * 60 + second) * 75 + frame - 150;
}
std::int32_t HSSECT(const RedBookAddress* RB);

// The Red Book address of an HSG sector; false when it has none (before the lead-in,
// or beyond minute 255).
bool red_book_of_hsg(std::int32_t sector, RedBookAddress& address);

}  // namespace vx::cd
