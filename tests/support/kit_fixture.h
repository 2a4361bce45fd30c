// A fresh headless kit for each test (the test main has reset the whole program), with
// a recording backend, in the 640*480 mode.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/closing.h"
#include "host/host.h"
#include "host/input.h"
#include "host/script.h"
#include "kit/kit.h"
#include "support/recording_backend.h"

namespace vx::testing {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        record = record_from_now();
        host::set_close_handler([this] { ++closes; });
        kit::RES640();
    }
    void TearDown() override { host::set_close_handler({}); }

    // Runs `text` as the input script; the test fails on a parse error.
    void script(const std::string& text) {
        std::vector<host::ScriptStep> steps;
        std::string error;
        ASSERT_TRUE(host::parse_script(text, steps, error)) << error;
        host::run_script(std::move(steps));
    }

    int count_colour(int colour) const {
        int n = 0;
        for (int y = 0; y <= kit::MAXY; ++y)
            for (int x = 0; x <= kit::MAXX; ++x) n += kit::GETPOINT(x, y) == colour;
        return n;
    }

    std::shared_ptr<Record> record;  // what the user saw and heard
    int closes = 0;
};

}  // namespace vx::testing
