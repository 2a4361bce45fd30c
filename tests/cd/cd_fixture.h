// Every CD test starts with the blocks and the player as at program start, and leaves
// no driver behind for the next.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "cd/driver.h"
#include "cd/player.h"
#include "cd/requests.h"
#include "engine/palettes.h"

namespace vx::testing {

class CdTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        reset();
        cd::forget_driver();
    }
    static void reset() {
        cd::cd_blocks = {};
        cd::cd_player = {};
        cd::DEVNAME = {};
    }
};

template <class Block>
std::vector<unsigned char> bytes(const Block& block) {
    const auto* first = reinterpret_cast<const unsigned char*>(&block);
    return {first, first + sizeof(Block)};
}

// One request as the driver received it.
struct SentRequest {
    int device = 0;
    std::vector<unsigned char> packet;
    const unsigned char* block = nullptr;
    std::size_t block_size = 0;
};

// Keeps every request and answers each with the same status word.
class RecordingDriver final : public cd::Driver {
public:
    RecordingDriver(std::vector<SentRequest>& sent, std::uint16_t reply) : sent_(sent), reply_(reply) {}
    void answer(int device, std::span<unsigned char> packet, std::span<unsigned char> block) override {
        sent_.push_back({device, {packet.begin(), packet.end()}, block.data(), block.size()});
        packet[3] = static_cast<unsigned char>(reply_ & 0xFF);
        packet[4] = static_cast<unsigned char>(reply_ >> 8);
    }

private:
    std::vector<SentRequest>& sent_;
    std::uint16_t reply_;
};

}  // namespace vx::testing
