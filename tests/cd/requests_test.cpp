/*
 * Calls the CD request functions with a recording driver in place and compares what reaches it,
 * byte for byte, with packets written out by hand. The fixture's driver answers 0x0100 to the
 * requests, so a status carried over from an earlier request shows up in the next packet. The
 * Hssect tests need no driver: they check the conversion between minute, second and frame
 * addresses and sector numbers in both directions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cd_fixture.h"

namespace vx::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// A request header as the requests built per call send it.
Bytes header(unsigned char command) { return {13, 0, command, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

// The left side is taken by value, so appending leaves the caller's vector alone.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Requests : public CdTest {
protected:
    void SetUp() override {
        CdTest::SetUp();
        cd::use_driver(std::make_unique<RecordingDriver>(sent, 0x0100));
    }
    std::vector<SentRequest> sent;
};

// Multi-byte fields are expected low byte first: sector -150 is 0xFFFFFF6A and goes out as 6A FF
// FF FF. For ioctls, packet byte 18 holds the block size, and the block's address is compared
// through `block` because the four bytes before the size are expected as zeros.
TEST_F(Requests, EachRequestGoesOutByteForByteWithItsControlBlock) {
    struct Case {
        const char* name;
        std::function<void()> send;
        Bytes packet;
        const void* block;
        std::size_t block_size;
    } cases[] = {
        {"IOCTL_IN of di", [] { cd::IOCTL_IN(3, &cd::di, sizeof cd::di); },
         header(3) + Bytes{0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}, &cd::di, 7},
        {"IOCTL_IN_CK of ati", [] { cd::IOCTL_IN_CK(3, &cd::ati, sizeof cd::ati); },
         header(3) + Bytes{0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}, &cd::ati, 7},
        {"IOCTL_OUT of AI", [] { cd::IOCTL_OUT(3, &cd::AI, sizeof cd::AI); },
         header(12) + Bytes{0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, &cd::AI, 9},
        {"SEEK", [] { cd::SEEK(3, 0x00012345); }, header(131) + Bytes{0, 0, 0, 0, 0, 0, 0, 0x45, 0x23, 0x01, 0x00},
         nullptr, 0},
        {"SEEK before sector 0", [] { cd::SEEK(3, -150); },
         header(131) + Bytes{0, 0, 0, 0, 0, 0, 0, 0x6A, 0xFF, 0xFF, 0xFF}, nullptr, 0},
        {"PLAY", [] { cd::PLAY(3, 0x00012345, 0x00ABCDEF); },
         header(132) + Bytes{0, 0x45, 0x23, 0x01, 0x00, 0xEF, 0xCD, 0xAB, 0x00}, nullptr, 0},
        {"STOP_AUDIO", [] { cd::STOP_AUDIO(3); }, header(133), nullptr, 0},
    };
    for (const auto& c : cases) {
        sent.clear();
        // Without this reset, state left by one case could leak into the next case's packet.
        cd::cd_blocks = {};
        c.send();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].device, 3) << c.name;
        EXPECT_EQ(sent[0].packet, c.packet) << c.name;
        EXPECT_EQ(sent[0].block, c.block) << c.name;
        EXPECT_EQ(sent[0].block_size, c.block_size) << c.name;
    }
}

TEST_F(Requests, IoctlsReturnTheDriversStatusAndEveryRequestStartsFresh) {
    EXPECT_EQ(cd::IOCTL_IN(0, &cd::di, sizeof cd::di), 0x0100);
    EXPECT_EQ(cd::IOCTL_OUT(0, &cd::AI, sizeof cd::AI), 0x0100);
    ASSERT_EQ(sent.size(), 2u);
    // Bytes 3 and 4 hold the status; the first request's 0x0100 would leave a 1 in byte 4 if the
    // header were reused.
    EXPECT_EQ(sent[1].packet[3], 0);
    EXPECT_EQ(sent[1].packet[4], 0);
}

// Unlike the ioctls, the second stop carries the first one's answer: 0x0100 appears as 00 01 in
// bytes 3 and 4.
TEST_F(Requests, TheStopRequestIsOneRecordThatKeepsTheLastAnswer) {
    EXPECT_EQ(bytes(cd::StopPlayReq), header(133));
    cd::STOP_AUDIO(1);
    EXPECT_EQ(cd::StopPlayReq.status, 0x0100);
    cd::STOP_AUDIO(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].packet, (Bytes{13, 0, 133, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Whole structs are compared, so padding or a reordered field fails here. AI.z[2] is left unset
// and reads as 0, 0.
TEST_F(Requests, ControlBlocksHaveTheirWireLayout) {
    cd::AI.z[0] = {0, 255};
    cd::AI.z[1] = {1, 200};
    cd::AI.z[3] = {2, 7};
    EXPECT_EQ(bytes(cd::AI), (Bytes{3, 0, 255, 1, 200, 0, 0, 2, 7}));

    cd::di.lotrak = 2;
    cd::di.hitrak = 12;
    cd::di.ldouttrk = {74, 59, 61, 0};
    EXPECT_EQ(bytes(cd::di), (Bytes{10, 2, 12, 74, 59, 61, 0}));

    cd::ati.trakno = 5;
    cd::ati.trakstrt = {3, 4, 5, 0};
    cd::ati.tctl = 0x41;
    EXPECT_EQ(bytes(cd::ati), (Bytes{11, 5, 3, 4, 5, 0, 0x41}));
}

// The sector is (minute * 60 + second) * 75 + frame - 150, with the frame stored first. Minute 2
// gives 120 * 75 - 150 = 8850, and addresses below two seconds come out negative.
TEST(Hssect, RedBookAddressToHsgSector) {
    struct Case {
        cd::RedBookAddress address;
        std::int32_t sector;
    } cases[] = {
        {{0, 2, 0, 0}, 0},
        {{0, 0, 2, 0}, 8850},
        {{0, 0, 0, 0}, -150},
        {{74, 59, 0, 0}, 4349},
        {{1, 2, 3, 0}, (3 * 60 + 2) * 75 + 1 - 150},
        {{74, 59, 255, 0}, (255 * 60 + 59) * 75 + 74 - 150},
        {{0, 2, 0, 0xFF}, 0},  // the reserved byte does not count
    };
    for (const auto& c : cases) EXPECT_EQ(cd::HSSECT(&c.address), c.sector) << c.sector;
}

TEST(Hssect, RedBookOfHsgIsItsInverseWhereAnAddressExists) {
    // A stride of 37 shares no factor with 75, so the loop meets every frame value without trying
    // each sector.
    for (std::int32_t sector = -150; sector < 80 * 60 * 75; sector += 37) {
        // Filled with 9s so that a reserved byte left unwritten would be noticed.
        cd::RedBookAddress address{9, 9, 9, 9};
        ASSERT_TRUE(cd::red_book_of_hsg(sector, address)) << sector;
        EXPECT_LT(address.frame, 75);
        EXPECT_LT(address.second, 60);
        EXPECT_EQ(address.rsvd, 0);
        EXPECT_EQ(cd::HSSECT(&address), sector);
    }
    cd::RedBookAddress address;
    // The minute is one byte, so valid sectors run from -150 (0:00, frame 0) to 1151849 (255:59,
    // frame 74). INT32_MAX must be refused too, although adding 150 to it overflows 32 bits.
    EXPECT_FALSE(cd::red_book_of_hsg(-151, address));
    EXPECT_TRUE(cd::red_book_of_hsg(256 * 60 * 75 - 151, address));
    EXPECT_FALSE(cd::red_book_of_hsg(256 * 60 * 75 - 150, address));
    EXPECT_FALSE(cd::red_book_of_hsg(INT32_MAX, address));
}

}  // namespace
}  // namespace vx::testing
