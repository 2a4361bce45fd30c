/*
 * Feeds command_of a table of argument lists and checks the Command chosen for each. Words count
 * only in lower case and in their place, words after a complete command are ignored, and whatever
 * isn't recognised falls back to the normal start, or to cd_nothing after "cd".
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"

namespace vx::testing {
namespace {

using vx::app::Command;

TEST(CommandLine, OnlyTheExactWordsInTheirOrderCount) {
    struct Case {
        std::vector<const char*> words;
        Command command;
    } cases[] = {
        {{}, Command::normal_start},
        {{"info"}, Command::info},
        {{"INFO"}, Command::normal_start},
        {{"Info"}, Command::normal_start},
        {{"info", "bezier"}, Command::info},
        {{"bezier"}, Command::bezier},
        {{"bezier2"}, Command::normal_start},
        {{"cd"}, Command::cd_nothing},
        {{"cd", "play"}, Command::cd_play},
        {{"cd", "stop"}, Command::cd_stop},
        {{"cd", "PLAY"}, Command::cd_nothing},
        {{"cd", "pause"}, Command::cd_nothing},
        {{"cd", "stop", "play"}, Command::cd_stop},
        {{"CD", "play"}, Command::normal_start},
        {{"hello"}, Command::normal_start},
        {{""}, Command::normal_start},
    };
    for (const auto& c : cases) {
        // The program's name comes first, as in main: {"cd", "play"} is passed with a count of 3.
        // No null pointer ends the list, so command_of must go by the count.
        std::vector<const char*> argv{"vorbelix"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(vx::app::command_of(static_cast<int>(argv.size()), argv.data()), c.command)
            << (c.words.empty() ? "(none)" : c.words[0]);
    }
}

}  // namespace
}  // namespace vx::testing
