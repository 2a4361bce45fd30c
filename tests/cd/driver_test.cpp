/*
 * Tests how a setting selects the CD driver and how the selected driver answers requests. Settings
 * are first checked as text, then turned into a driver, and finally raw packets go through CDRREQ
 * to a simulated disc of tracks 2 to 5. The driver in use is shared by all of these calls, so the
 * fixture resets it around each test. Replies come back in the packet's status word: 0x0100 for
 * success, 0x81 and an error code for failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cd/simulated_disc.h"
#include "cd_fixture.h"

namespace vx::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// The range needs two numbers from 1 to 99, the first no greater than the second. Leading zeros
// are accepted; blanks, signs and anything after the second number are not.
TEST(CdromSetting, OnlyAMalformedSimulatedDiscIsRefused) {
    struct Case {
        const char* setting;
        bool accepted;
    } cases[] = {
        {"", true},         {"none", true},       {"/dev/sr1", true},  {"sim", true},       {"sim:1-12", true},
        {"sim:2-2", true},  {"sim:1-99", true},   {"sim:07-09", true}, {"sim:abc", false},  {"sim:5-2", false},
        {"sim:0-5", false}, {"sim:1-100", false}, {"sim:", false},     {"sim:1", false},    {"sim:1-", false},
        {"sim:-3", false},  {"sim:1-2-3", false}, {"sim: 1-2", false}, {"sim:1-2x", false}, {"sim:0001-0002", true},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(cd::check_cdrom_setting(c.setting, error), c.accepted) << c.setting;
        // The message is the other half of the result: empty for an accepted setting, and quoting
        // the setting for a refused one.
        EXPECT_EQ(error.empty(), c.accepted) << c.setting << ": " << error;
        if (!c.accepted) {
            EXPECT_NE(error.find(c.setting), std::string::npos) << error;
        }
    }
}

class DriverChoice : public CdTest {};

TEST_F(DriverChoice, NoneAMissingDeviceAndARefusedSettingMeanNoDriver) {
    for (const char* setting : {"none", "/nonexistent/cdrom", "sim:abc", "sim:5-2"}) {
        // Put in place first, so that the null pointer shows that choose_driver removed the driver
        // before it, not merely that there was none.
        cd::use_simulated_disc(1, 2);
        cd::choose_driver(setting);
        EXPECT_EQ(cd::active_driver(), nullptr) << setting;
    }
}

TEST_F(DriverChoice, ASimulatedDiscHasTheTracksAsked) {
    cd::choose_driver("sim:2-12");
    const cd::SimulatedDisc* disc = cd::simulated_disc();
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->first_track(), 2);
    EXPECT_EQ(disc->last_track(), 12);
    EXPECT_EQ(disc->track_start(2), 0);
    // Tracks 2 to 12 are eleven tracks of equal length, laid end to end from sector 0.
    EXPECT_EQ(disc->lead_out(), 11 * cd::SimulatedDisc::track_sectors);
}

// A file that opens but is no CD-ROM drive: the requests come back as failures and
// the control blocks keep what they held.
TEST_F(DriverChoice, ADeviceThatIsNoDriveAnswersGeneralFailure) {
    cd::choose_driver("/dev/null");
    ASSERT_NE(cd::active_driver(), nullptr);
    // A value that isn't the default, so a block cleared by the failed request would differ from
    // `before`.
    cd::di.hitrak = 7;
    const Bytes before = bytes(cd::di);
    EXPECT_EQ(cd::IOCTL_IN(0, &cd::di, sizeof cd::di), 0x810C);
    EXPECT_EQ(bytes(cd::di), before);
    EXPECT_EQ(cd::IOCTL_OUT(0, &cd::AI, sizeof cd::AI), 0x810C);
    cd::STOP_AUDIO(0);
    EXPECT_EQ(cd::StopPlayReq.status, 0x810C);
}

// Raw packets against the simulated disc, as a DOS program might send them.
class DiscAnswers : public CdTest {
protected:
    void SetUp() override {
        CdTest::SetUp();
        cd::use_simulated_disc(2, 5);
    }
    // The low byte comes first: 0x0100 is stored as 0, 1.
    static std::uint16_t status(const Bytes& packet) { return static_cast<std::uint16_t>(packet[3] | packet[4] << 8); }
    // `tranct` is the block size the request claims, which may differ from the size of the block
    // really passed. The table uses this to claim 6 bytes for a block of 7.
    static Bytes ioctl(unsigned char command, unsigned char tranct) {
        cd::IoctlReq req{};
        req.rh = {13, 0, command, 0, {}};
        req.tranct = tranct;
        return bytes(req);
    }
    static Bytes first_bytes(Bytes packet, std::size_t n) {
        packet.resize(n);
        return packet;
    }
    const cd::SimulatedDisc& disc() { return *cd::simulated_disc(); }
};

TEST_F(DiscAnswers, StatusWordsForGoodAndBadRequests) {
    struct Case {
        const char* name;
        Bytes packet;
        Bytes block;
        std::uint16_t status;
        Bytes block_after;
    } cases[] = {
        {"disk info", ioctl(3, 7), {10, 0, 0, 0, 0, 0, 0}, 0x0100, {10, 2, 5, 45, 59, 2, 0}},
        {"track info", ioctl(3, 7), {11, 3, 0, 0, 0, 0, 0}, 0x0100, {11, 3, 30, 46, 0, 0, 0x01}},
        {"track not on the disc", ioctl(3, 7), {11, 1, 9, 9, 9, 9, 9}, 0x8108, {11, 1, 9, 9, 9, 9, 9}},
        {"unknown control code", ioctl(3, 7), {6, 0, 0, 0, 0, 0, 0}, 0x8103, {6, 0, 0, 0, 0, 0, 0}},
        {"block shorter than its code", ioctl(3, 6), {10, 0, 0, 0, 0, 0, 0}, 0x810C, {10, 0, 0, 0, 0, 0, 0}},
        {"channels", ioctl(12, 9), {3, 0, 255, 1, 255, 0, 0, 0, 0}, 0x0100, {3, 0, 255, 1, 255, 0, 0, 0, 0}},
        {"unknown output code", ioctl(12, 9), {4, 0, 0, 0, 0, 0, 0, 0, 0}, 0x8103, {4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"short packet", first_bytes(ioctl(3, 7), 20), {10, 0, 0, 0, 0, 0, 0}, 0x8105, {10, 0, 0, 0, 0, 0, 0}},
        {"unknown command", Bytes{13, 0, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0x8103, {}},
    };
    // Not const, because the driver writes its answers into the packet and the block. Track 3
    // starts 3330 sectors in: 3330 + 150 = 3480 = 46 * 75 + 30, hence the bytes 30, 46, 0.
    for (auto& c : cases) {
        cd::CDRREQ(3, c.packet, c.block);
        EXPECT_EQ(status(c.packet), c.status) << c.name;
        EXPECT_EQ(c.block, c.block_after) << c.name;
    }
    // Still the volume from the "channels" row: the output request refused after it changed
    // nothing.
    EXPECT_EQ(disc().channels().z[1].vc, 255);
}

TEST_F(DiscAnswers, PlayInHsgOrRedBookAndStop) {
    cd::PlayReq play{};
    play.rh = {13, 0, 132, 0, {}};
    play.Strsect = disc().track_start(3);
    play.Nsect = 100;
    // bytes_of gives a view of `play` itself, where `bytes` makes a copy, so the status can be
    // read from `play.rh` afterwards.
    cd::CDRREQ(0, cd::bytes_of(play));
    EXPECT_EQ(play.rh.status, 0x0100);
    EXPECT_TRUE(disc().playing());
    EXPECT_EQ(disc().play_start(), disc().track_start(3));
    EXPECT_EQ(disc().play_count(), 100);

    // Red Book mode: 00:02:10 is sector 10.
    play.rh.status = 0;
    play.am = 1;
    // The frame is in the low byte and the second in the next: 2 * 75 + 10 - 150 = 10.
    play.Strsect = 10 | 2 << 8;
    cd::CDRREQ(0, cd::bytes_of(play));
    EXPECT_EQ(play.rh.status, 0x0100);
    EXPECT_EQ(disc().play_start(), 10);

    cd::STOP_AUDIO(0);
    EXPECT_EQ(cd::StopPlayReq.status, 0x0100);
    EXPECT_FALSE(disc().playing());

    // Past the end of the disc: asked, kept, not played.
    play.am = 0;
    play.Strsect = disc().lead_out() - 10;
    // One sector too many: with 10 the play would end exactly at the lead-out.
    play.Nsect = 11;
    cd::CDRREQ(0, cd::bytes_of(play));
    EXPECT_EQ(play.rh.status, 0x8108);
    EXPECT_EQ(disc().play_start(), disc().lead_out() - 10);
    EXPECT_FALSE(disc().playing());
    // The refused request counts as well; the stop does not.
    EXPECT_EQ(disc().play_requests(), 3);
}

}  // namespace
}  // namespace vx::testing
