#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cd/simulated_disc.h"
#include "cd_fixture.h"

namespace vx::testing {
namespace {

void press(char key) {
    if (key == 's')
        cd::cd_key_s();
    else if (key == '+')
        cd::cd_key_next();
    else if (key == '-')
        cd::cd_key_previous();
    else
        cd::cd_key_track(key - '0');
}

class Player : public CdTest {
protected:
    const cd::SimulatedDisc& disc() { return *cd::simulated_disc(); }

    // The disc plays `track` to its end, and the player says so.
    void expect_playing(int track, const std::string& context) {
        EXPECT_EQ(cd::ati.trakno, track) << context;
        EXPECT_EQ(cd::PLAYING, 0) << context;
        EXPECT_TRUE(disc().playing()) << context;
        EXPECT_EQ(disc().play_start(), disc().track_start(track)) << context;
        EXPECT_EQ(disc().play_count(), disc().lead_out() - disc().track_start(track)) << context;
        EXPECT_EQ(cd::HSLDOUT, disc().lead_out()) << context;
        EXPECT_EQ(cd::STRTSECT, disc().track_start(track)) << context;
        EXPECT_EQ(cd::NSECT, cd::HSLDOUT - cd::STRTSECT) << context;
    }
};

TEST_F(Player, KeysBringTheTrackIntoTheRangeOfTheLastDiscRead) {
    struct Case {
        int first;
        int last;
        const char* keys;
        int track;
    } cases[] = {
        {1, 12, "5", 1},  // before any disc data every track above 0 is taken as 1
        {1, 12, "0", 1},
        {1, 12, "s", 1},
        {1, 12, "s+", 2},
        {1, 12, "s9", 9},
        {1, 12, "s-", 12},  // below track 1 wraps to the highest
        {1, 12, "s-+", 1},  // past the last wraps to 1
        {1, 12, "s0", 10},  // '0' is track 10
        {1, 8, "s0", 1},    // ... which a shorter disc does not have
        {1, 8, "s-0+", 2},
        {2, 12, "s-", 12},
        {2, 12, "s-+", 12},  // past the last gives 1, below the lowest: the
                             // last again
        {2, 12, "s-+-", 11},
        {2, 12, "s3-", 2},
        {2, 12, "s3--", 12},
        {5, 5, "s+", 5},
        {1, 99, "s-", 99},
    };
    for (const auto& c : cases) {
        reset();
        cd::use_simulated_disc(static_cast<std::uint8_t>(c.first), static_cast<std::uint8_t>(c.last));
        cd::cd_start_up();
        for (const char* key = c.keys; *key != '\0'; ++key) press(*key);
        expect_playing(c.track, std::to_string(c.first) + "-" + std::to_string(c.last) + " " + c.keys);
    }
}

TEST_F(Player, SStopsWhatPlaysAndThenPlaysFromTrackOne) {
    cd::use_simulated_disc(1, 12);
    cd::cd_start_up();
    EXPECT_EQ(cd::PLAYING, 1);
    press('s');
    press('4');
    expect_playing(4, "track 4");
    const int stops = disc().stop_requests();
    const int plays = disc().play_requests();

    press('s');
    EXPECT_EQ(cd::PLAYING, 1);
    EXPECT_FALSE(disc().playing());
    EXPECT_EQ(disc().stop_requests(), stops + 1);
    EXPECT_EQ(disc().play_requests(), plays);
    EXPECT_EQ(cd::ati.trakno, 1);
    // The disc is read on the way to off as well.
    EXPECT_EQ(cd::STRTSECT, disc().track_start(1));

    press('s');
    expect_playing(1, "second s");
}

TEST_F(Player, EveryToggleSetsTheTwoFrontChannels) {
    cd::use_simulated_disc(1, 3);
    cd::AI.z[2] = {2, 9};
    press('s');
    EXPECT_EQ(bytes(disc().channels()), (std::vector<unsigned char>{3, 0, 255, 1, 255, 2, 9, 0, 0}));
}

TEST_F(Player, TrackstringIsTheTrackNumberAndABlank) {
    cd::use_simulated_disc(1, 12);
    press('s');
    press('-');
    cd::fill_trackstring();
    EXPECT_STREQ(cd::TRACKSTRING, "12 ");
}

TEST_F(Player, TheDriveComesFromTheFirstLetterOfTheDriveEntry) {
    struct Case {
        const char* devname;
        int device;
    } cases[] = {{"D:", 3}, {"d", 3}, {"a:\\", 0}, {"E", 4}, {"z", 25}};
    for (const auto& c : cases) {
        std::vector<SentRequest> sent;
        cd::use_driver(std::make_unique<RecordingDriver>(sent, 0x0100));
        cd::DEVNAME.assign(c.devname);
        cd::cd_stop_command();
        EXPECT_EQ(cd::DEVICE, c.device) << c.devname;
        ASSERT_EQ(sent.size(), 1u) << c.devname;
        EXPECT_EQ(sent[0].device, c.device) << c.devname;
        EXPECT_EQ(sent[0].packet[2], 133) << c.devname;
    }
}

TEST_F(Player, CommandLinePlayAndStopAndTheStartUp) {
    cd::use_simulated_disc(1, 12);
    cd::DEVNAME.assign("d:");
    cd::ati.trakno = 7;
    cd::cd_play_command();
    EXPECT_EQ(cd::DEVICE, 3);
    expect_playing(1, "cd play");

    cd::cd_stop_command();
    EXPECT_FALSE(disc().playing());

    cd::cd_play_command();
    cd::ati.trakno = 6;
    cd::cd_start_up();
    EXPECT_FALSE(disc().playing());
    EXPECT_EQ(cd::PLAYING, 1);
    EXPECT_EQ(cd::ati.trakno, 1);
    press('s');
    expect_playing(1, "first s after the start");
}

TEST_F(Player, WithoutADriverNothingIsAnsweredAndTheProgramGoesOn) {
    // A disc was read once; then the driver is gone.
    cd::use_simulated_disc(1, 12);
    press('s');
    press('3');
    const std::vector<unsigned char> disk_info = bytes(cd::di);
    const cd::RedBookAddress track_start = cd::ati.trakstrt;
    const std::uint16_t stop_status = cd::StopPlayReq.status;

    cd::use_driver(nullptr);
    EXPECT_EQ(cd::IOCTL_IN(0, &cd::di, sizeof cd::di), 0);
    for (const char key : std::string("s+-05ss")) press(key);
    cd::cd_play_command();
    cd::cd_stop_command();
    cd::cd_start_up();
    EXPECT_EQ(bytes(cd::di), disk_info);
    EXPECT_EQ(std::memcmp(&cd::ati.trakstrt, &track_start, sizeof track_start), 0);
    EXPECT_EQ(cd::StopPlayReq.status, stop_status);
    EXPECT_EQ(cd::PLAYING, 1);

    // Before any disc data, and never a driver.
    reset();
    press('5');
    EXPECT_EQ(cd::ati.trakno, 1);
    EXPECT_EQ(cd::PLAYING, 0);
    EXPECT_EQ(cd::HSLDOUT, -150);
    EXPECT_EQ(cd::STRTSECT, -150);
    EXPECT_EQ(cd::NSECT, 0);
    EXPECT_EQ(cd::StopPlayReq.status, 0);
    EXPECT_EQ(cd::di.hitrak, 0);

    // With no tracks known, 0 is no higher than the highest and no lower than the lowest;
    // one below it is 255 as the comparisons see it, above the highest.
    press('-');
    EXPECT_EQ(cd::ati.trakno, 0);
    press('-');
    EXPECT_EQ(cd::ati.trakno, 1);
}

}  // namespace
}  // namespace vx::testing
