// A fresh headless kit for each test (the test main has reset the whole program), with
// a recording backend, in the 640*480 mode.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/kit.h"
#include "platform/script.h"
#include "support/recording_backend.h"

namespace vx::testing {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        record = record_from_now();
        platform::set_close_handler([this] { ++closes; });
        platform::RES640();
    }
    void TearDown() override { platform::set_close_handler({}); }

    // Runs `text` as the input script; the test fails on a parse error.
    void script(const std::string& text) {
        std::vector<platform::ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(platform::parse_script(text, steps, error)) << error;
        platform::run_script(std::move(steps));
    }

    int count_colour(int colour) const {
        int n = 0;
        for (int y = 0; y <= platform::MAXY; ++y)
            for (int x = 0; x <= platform::MAXX; ++x) n += platform::GETPOINT(x, y) == colour;
        return n;
    }

    std::shared_ptr<Record> record;  // what the user saw and heard
    int closes = 0;
};

}  // namespace vx::testing
