// What the exit handler does on its two paths, as the user sees and hears it.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/machine_checks.h"
#include "app/reset.h"
#include "app/shutdown.h"
#include "kit/kit.h"
#include "support/kit_fixture.h"
#include "ui/title_picture.h"

namespace vx::testing {
namespace {

using ShutdownTest = KitTest;

TEST_F(ShutdownTest, AFailedStartRestoresTheTextModeThenBeepsForASecond) {
    app::ERR = 1;
    app::INF = 0;
    engine::SLUTT4 = 1;
    engine::VMODE = kit::TEXT_MODE;
    record->clear();
    ::testing::internal::CaptureStdout();
    app::END();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("An error has occured! Vorbelix has failed to start."), std::string::npos);
    EXPECT_NE(out.find("Error: Microprocessor too slow!"), std::string::npos);
    ASSERT_FALSE(record->modes.empty());
    EXPECT_EQ(record->modes.back().width, 0);  // the text mode, before the beep
    ASSERT_EQ(record->tone_sequence(), (std::vector<unsigned>{800, 0}));
    EXPECT_GE(record->tones[0].at, record->modes.back().at);
    EXPECT_EQ(record->tones[1].at - record->tones[0].at, 1000000);
}

TEST_F(ShutdownTest, TheInfoReportAndTheOrdinaryEndAreSilent) {
    app::ERR = 1;
    app::INF = 1;
    ::testing::internal::CaptureStdout();
    app::END();
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("System info:"), std::string::npos);
    EXPECT_TRUE(record->tones.empty());

    app::reset_program();
    record = record_from_now();
    kit::RES800();
    engine::VMODE = kit::TEXT_MODE;
    app::END();
    EXPECT_TRUE(record->tones.empty());
}

// The ordinary end fades the menu screen out in about a second, one step per refresh,
// darker at every step, and ends black in the text mode.
TEST_F(ShutdownTest, TheOrdinaryEndFadesOutStepByStep) {
    kit::RES800();
    for (auto& entry : ui::PCXPAL) entry = {63, 40, 20};
    kit::PALSET(ui::PCXPAL, 0, 255);
    engine::VMODE = kit::TEXT_MODE;
    record->clear();
    app::END();
    std::vector<Record::Present> fade;
    for (const auto& p : record->presents)
        if (p.width == 800) fade.push_back(p);
    ASSERT_GE(fade.size(), 60U);
    for (std::size_t i = 1; i < fade.size(); ++i) {
        EXPECT_LE(fade[i].palette[7].r, fade[i - 1].palette[7].r) << i;
        EXPECT_GE(fade[i].at - fade[i - 1].at, 1000000 / 70 - 1) << i;
    }
    EXPECT_LT(fade.front().palette[7].r, 63);
    EXPECT_EQ(fade.back().palette[7], (kit::RGB{0, 0, 0}));
    const std::int64_t took = fade.back().at - record->presents.front().at;
    EXPECT_GT(took, 900000);
    EXPECT_LT(took, 1100000);
    EXPECT_EQ(record->modes.back().width, 0);
}

}  // namespace
}  // namespace vx::testing
