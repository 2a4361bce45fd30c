// The main of every test program: each test starts in a fresh program, whatever the
// test before it left behind (a failed assertion skips its own cleanup).
#include <gtest/gtest.h>

#include "app/reset.h"

namespace {

class FreshProgram : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { vx::app::reset_program(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgram);
    return RUN_ALL_TESTS();
}
