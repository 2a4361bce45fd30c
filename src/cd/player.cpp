#include "cd/player.h"

#include <cstdio>

namespace vx::cd {

namespace {

// The track keys force the off state first, so they always end playing the new track.
void play_track(std::uint8_t track) {
    STOP_AUDIO(DEVICE);
    PLAYING = 1;
    ati.trakno = track;
    PLAYCD();
}

void device_from_devname() { DEVICE = device_of_drive_letter(DEVNAME[0]); }

}  // namespace

void PLAYCD() {
    // The range comes from the disc data of the previous call; the comparisons are unsigned,
    // so 0 (one below track 1) is below every disc's lowest track.
    if (ati.trakno > di.hitrak) ati.trakno = 1;
    if (ati.trakno < di.lotrak) ati.trakno = di.hitrak;

    IOCTL_IN_CK(DEVICE, &di, sizeof di);
    HSLDOUT = HSSECT(&di.ldouttrk);
    IOCTL_IN_CK(DEVICE, &ati, sizeof ati);
    STRTSECT = HSSECT(&ati.trakstrt);
    NSECT = HSLDOUT - STRTSECT;

    AI.z[0] = {0, 255};
    AI.z[1] = {1, 255};
    IOCTL_OUT(DEVICE, &AI, sizeof AI);

    if (PLAYING == 0) {
        STOP_AUDIO(DEVICE);
        PLAYING = 1;
        return;
    }
    SEEK(DEVICE, STRTSECT);
    PLAY(DEVICE, STRTSECT, NSECT);
    PLAYING = 0;
}

void cd_key_s() {
    ati.trakno = 1;
    PLAYCD();
}

void cd_key_next() { play_track(static_cast<std::uint8_t>(ati.trakno + 1)); }

void cd_key_previous() { play_track(static_cast<std::uint8_t>(ati.trakno - 1)); }

void cd_key_track(int digit) { play_track(static_cast<std::uint8_t>(digit == 0 ? 10 : digit)); }

void fill_trackstring() { std::snprintf(TRACKSTRING, sizeof TRACKSTRING, "%d ", ati.trakno); }

int device_of_drive_letter(char letter) {
    const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    return upper - 'A';
}

void cd_play_command() {
    device_from_devname();
    ati.trakno = 1;
    PLAYING = 1;
    PLAYCD();
}

void cd_stop_command() {
    device_from_devname();
    STOP_AUDIO(DEVICE);
}

void cd_start_up() {
    ati.trakno = 1;
    device_from_devname();
    STOP_AUDIO(DEVICE);
    PLAYING = 1;
}

}  // namespace vx::cd
