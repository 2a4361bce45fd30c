/*
 * Checks the conversions between the Linux kernel's CD-ROM structures and the blocks of a DOS CD
 * driver, without any drive. Addresses are taken there and back, and filled blocks are compared
 * byte by byte, so the layout of the structures is tested along with their values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cd/cdrom_disc.h"
#include "cd_fixture.h"

namespace vx::testing {
namespace {

TEST(CdromDisc, HsgSectorsBecomeTheKernelsMinuteSecondFrame) {
    struct Case {
        std::int32_t sector;
        bool exists;
        int minute, second, frame;
    } cases[] = {
        {-150, true, 0, 0, 0},   {-1, true, 0, 1, 74},     {0, true, 0, 2, 0},     {8850, true, 2, 0, 0},
        {4349, true, 0, 59, 74}, {333000, true, 74, 2, 0}, {-151, false, 0, 0, 0}, {256 * 4500 - 150, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Filled with 9s so that a result that was never written can't pass for 0:00:00.
        host::CdromMsf msf{9, 9, 9};
        ASSERT_EQ(cd::msf_of_hsg(c.sector, msf), c.exists) << c.sector;
        // A sector without an address has no result to compare. Sector 0 is frame 150, at 75
        // frames a second: 4349 + 150 = 4499 = 59 * 75 + 74. Sector -151 falls before frame 0, and
        // the last row would need minute 256, too big for a byte.
        if (!c.exists) continue;
        EXPECT_EQ(msf.minute, c.minute) << c.sector;
        EXPECT_EQ(msf.second, c.second) << c.sector;
        EXPECT_EQ(msf.frame, c.frame) << c.sector;
        const cd::RedBookAddress back = cd::red_book_of(msf);
        EXPECT_EQ(cd::HSSECT(&back), c.sector);
    }
}

TEST(CdromDisc, TableOfContentsFillsTheDiskAndTrackInfo) {
    cd::AudioDiskInfo disk{};
    cd::fill_disk_info(disk, 1, 14, {1, 0, {61, 12, 33}});
    EXPECT_EQ(bytes(disk), (std::vector<unsigned char>{10, 1, 14, 33, 12, 61, 0}));

    struct Case {
        host::CdromTocEntry entry;
        std::vector<unsigned char> block;
    } cases[] = {
        {{1, 0x0, {0, 2, 0}}, {11, 5, 0, 2, 0, 0, 0x01}},      // audio
        {{1, 0x1, {3, 4, 5}}, {11, 5, 5, 4, 3, 0, 0x11}},      // audio with pre-emphasis
        {{1, 0x4, {70, 0, 74}}, {11, 5, 74, 0, 70, 0, 0x41}},  // data
        {{3, 0x8, {1, 1, 1}}, {11, 5, 1, 1, 1, 0, 0x83}},      // four channels
    };
    for (const auto& c : cases) {
        cd::AudioTrackInfo track{};
        // The track asked for is set by the caller and must still be there after the fill. The
        // last byte joins the entry's two numbers, the second one in the high half: {1, 0x4} gives
        // 0x41.
        track.trakno = 5;
        cd::fill_track_info(track, c.entry);
        EXPECT_EQ(bytes(track), c.block);
    }
}

TEST(CdromDisc, ChannelControlGivesTheVolumes) {
    cd::AudioChannelControl control{};
    control.z[0] = {0, 255};
    control.z[1] = {1, 128};
    control.z[3] = {3, 7};
    // The second number of each pair is the volume; channel 2 was left zeroed and gives 0.
    EXPECT_EQ(cd::volumes_of(control), (std::array<std::uint8_t, 4>{255, 128, 0, 7}));
}

}  // namespace
}  // namespace vx::testing
