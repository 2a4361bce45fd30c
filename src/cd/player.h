// The CD player beside the fractal program: one toggle, PLAYCD, that plays the disc
// from the current track to its end or stops it, and the steps the keys and the
// command line take around it.
#pragma once

#include <cstdint>

#include "cd/requests.h"
#include "kit/kit.h"

namespace vx::cd {

struct CdPlayer {
    int DEVICE = 0;             // drive number, 0 = A
    int PLAYING = 0;            // 1: audio off, the next PLAYCD plays; 0: audio on, the next PLAYCD stops
    std::int32_t HSLDOUT = 0;   // lead-out sector: the end of the disc
    std::int32_t STRTSECT = 0;  // where the current track starts
    std::int32_t NSECT = 0;     // sectors from there to the end of the disc
    char TRACKSTRING[10]{};     // the main menu's text of the track number
    FixedText<80> DEVNAME{};    // the configuration's CD drive entry; its first character counts
};
inline constinit CdPlayer cd_player{};
inline constinit int& DEVICE = cd_player.DEVICE;
inline constinit int& PLAYING = cd_player.PLAYING;
inline constinit std::int32_t& HSLDOUT = cd_player.HSLDOUT;
inline constinit std::int32_t& STRTSECT = cd_player.STRTSECT;
inline constinit std::int32_t& NSECT = cd_player.NSECT;
inline constinit char (&TRACKSTRING)[10] = cd_player.TRACKSTRING;
inline constinit FixedText<80>& DEVNAME = cd_player.DEVNAME;

// The current track is ati.trakno.
void PLAYCD();

// The main menu's CD keys.
void cd_key_s();               // 's': toggle, from track 1
void cd_key_next();            // '+': the next track
void cd_key_previous();        // '-': the previous track
void cd_key_track(int digit);  // '0'..'9' as 0..9: that track, 0 meaning 10

// TRACKSTRING for the current track, as the status row shows it.
void fill_trackstring();

// The drive number a drive letter names, in either case (DEVNAME's first character).
int device_of_drive_letter(char letter);

// What "cd play", "cd stop" and the start-up do once the configuration is read.
void cd_play_command();
void cd_stop_command();
void cd_start_up();

}  // namespace vx::cd
