// What a stop asks of the CD drive: silence, without spinning a drive down that plays
// nothing (every start of the program stops the audio).
#include "host/cdrom_device.h"

#include <gtest/gtest.h>

namespace vx::host {
namespace {

TEST(CdromDevice, AStopPausesOnlyPlayingAudio) {
    struct Case {
        CdromAudio audio;
        CdromStopAction action;
    } cases[] = {
        {CdromAudio::playing, CdromStopAction::pause},
        {CdromAudio::paused, CdromStopAction::nothing},
        {CdromAudio::idle, CdromStopAction::nothing},
    };
    for (const Case& c : cases) EXPECT_EQ(stop_action(c.audio), c.action) << static_cast<int>(c.audio);
}

}  // namespace
}  // namespace vx::host
