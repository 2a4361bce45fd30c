// VORBELIX_AUDIO: what the speaker plays in a whole run, as a WAV file a person can listen to.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include "support/left_by_killed_run.h"
#include "support/normal_user.h"
#include "support/program_dir.h"
#include "support/run_program.h"
#include "support/script_steps.h"
#include "support/wav_reader.h"

namespace vx::testing {
namespace {

// Configuration..., then its third button: sound on.
const std::string sound_on = menu(9) + dialog(396);
// Start: the default 640*480 picture, then back to the menu and Quit, confirmed.
const std::string picture_and_quit = menu(0) + "idle 30\nkey space\n" + menu(11) + "idle 30\nkey y\nwait 1000000\n";

std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

Wav run_with_sound_file(ProgramDir& dir, const std::string& script, int expected_status = 0,
                        const char* machine_setting = machine) {
    dir.write("run.txt", script);
    const auto before = files_in(dir.path);
    const auto result = run_program(
        dir.path, {},
        {{"VORBELIX_MACHINE", machine_setting}, {"VORBELIX_SCRIPT", "run.txt"}, {"VORBELIX_AUDIO", "sound/run.wav"}});
    EXPECT_EQ(result.status, expected_status) << result.err;
    EXPECT_EQ(result.err, "");
    // The file and nothing else: no temporary file is left.
    EXPECT_EQ(files_in(dir.path), before);
    EXPECT_EQ(files_in(dir.path / "sound"), std::vector<std::string>{"run.wav"});
    const Wav wav = parse_wav(read_whole(dir.path / "sound/run.wav"));
    EXPECT_TRUE(wav.valid);
    EXPECT_EQ(wav.rate, 44100);
    return wav;
}

TEST(SoundFile, APictureWithSoundOnIsATuneThatFollowsTheCounts) {
    ProgramDir dir;
    std::filesystem::create_directory(dir.path / "sound");
    const Wav wav = run_with_sound_file(dir, "idle 5\nkey space\n" + sound_on + picture_and_quit);
    EXPECT_GE(wav.seconds(), 2.0);
    EXPECT_LE(wav.seconds(), 30.0);
    // In windows of 50 ms the pitch moves over a wide range, not one drone.
    const std::vector<double> heard = pitches(wav, 2205);
    ASSERT_GE(heard.size(), 20U);
    std::set<long> bands;
    for (const double hertz : heard) bands.insert(std::lround(hertz / 50));
    EXPECT_GE(bands.size(), 10U);
    const auto [low, high] = std::minmax_element(heard.begin(), heard.end());
    EXPECT_GT(*high, 2 * *low);
    // As loud as a speaker is meant to be, never clipped.
    const auto [quietest, loudest] = std::minmax_element(wav.samples.begin(), wav.samples.end());
    EXPECT_GE(*loudest, 6000);
    EXPECT_LE(*quietest, -6000);
    EXPECT_LT(*loudest, 32767);
}

// A run that was killed left its hidden file; the next run of the same name removes it
// (and only it: a locked one belongs to a run still going).
TEST(SoundFile, WhatAKilledRunLeftIsRemovedByTheNext) {
    ProgramDir dir;
    std::filesystem::create_directory(dir.path / "sound");
    dir.write("sound/" + left_by_killed_run("run.wav"), "left by a killed run");
    dir.write("sound/" + left_by_killed_run("other.wav"), "another name's");
    dir.write("run.txt", "idle 5\nkey space\n" + picture_and_quit);
    const auto result = run_program(
        dir.path, {},
        {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "run.txt"}, {"VORBELIX_AUDIO", "sound/run.wav"}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(files_in(dir.path / "sound"), (std::vector<std::string>{left_by_killed_run("other.wav"), "run.wav"}));
}

TEST(SoundFile, WithSoundOffOnlyTheBeepsAreHeard) {
    struct Case {
        const char* what;
        std::string script;
        int status;
        const char* machine;
        double beep_seconds;
    };
    const Case cases[] = {
        // The "Are you sure?" beep of Quit, and not a sound of the picture.
        {"a picture, then Quit", "idle 5\nkey space\n" + picture_and_quit, 0, machine, 0.1},
        // The failed start's beep, played by the exit handler.
        {"a machine without VGA", "", 1, "vga=0", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDir dir;
        std::filesystem::create_directory(dir.path / "sound");
        const Wav wav = run_with_sound_file(dir, c.script, c.status, c.machine);
        const auto heard = soundings(wav.samples, 441);
        ASSERT_EQ(heard.size(), 1U);
        EXPECT_NEAR(heard[0].seconds(wav.rate), c.beep_seconds, 0.005);
        EXPECT_NEAR(heard[0].hertz(wav.rate), 800.0, 8.0);
        // The file runs to the end of the program, a moment after the beep.
        EXPECT_LE(heard[0].last + 2, wav.samples.size());
    }
}

// A stop signal ends the program through its exit handler, which completes the file:
// a picture that takes minutes, "Mandelbrot fun" at 1024*768 with 10^9 iterations, with
// sound on; the signal comes while it is drawn and sounds.
TEST(SoundFile, AStopSignalCompletesTheFile) {
    ProgramDir dir;
    std::filesystem::create_directory(dir.path / "sound");
    dir.write("run.txt", "idle 5\nkey space\n" + sound_on + menu(1) + dialog(144) + menu(2) + dialog(180) + menu(7) +
                             dialog(252) + "type 1000000000\nkey enter\n" + menu(0) +
                             "wait 50\nshot drawing.pcx\nwait 100000000\n");
    const pid_t pid = start_program(
        dir.path, {},
        {{{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "run.txt"}, {"VORBELIX_AUDIO", "sound/run.wav"}}});
    for (int i = 0; i < 12000 && !std::filesystem::exists(dir.path / "drawing.pcx"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(dir.path / "drawing.pcx"));
    kill(pid, SIGTERM);
    const auto result = finish_program_within(pid, dir.path, std::chrono::seconds(60));
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
    EXPECT_EQ(files_in(dir.path / "sound"), std::vector<std::string>{"run.wav"});
    const Wav wav = parse_wav(read_whole(dir.path / "sound/run.wav"));
    ASSERT_TRUE(wav.valid);
    EXPECT_FALSE(soundings(wav.samples, 441).empty());
}

TEST(SoundFile, APlaceThatCannotBeWrittenIsRefusedAtTheStart) {
    struct Case {
        const char* path;
        const char* says;
    };
    // Run as an ordinary user, whom a protection stops (root it would not).
    const Case cases[] = {
        {"missing/run.wav", "cannot write missing/run.wav (No such file or directory)"},
        {"locked/run.wav", "cannot write locked/run.wav (Permission denied)"},
        {"sound/kept.wav", "sound/kept.wav may not be written (Permission denied)"},
        {"sound", "sound is a folder"},
        {"sound/", "'sound/' names no file"},
        {"/dev/null", "/dev/null is not a regular file"},
        {"bell\a.wav", "bell\\x07.wav is a folder"},  // the bell shown escaped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProgramDir dir;
        std::filesystem::create_directories(dir.path / "sound");
        std::filesystem::create_directories(dir.path / "locked");
        std::filesystem::create_directories(dir.path / "bell\a.wav");  // a folder by that name
        dir.write("sound/kept.wav", "old");
        dir.write("run.txt", "idle 5\nkey space\n" + picture_and_quit);
        hand_to_normal_user(dir.path);
        ASSERT_EQ(::chmod((dir.path / "locked").c_str(), 0555), 0);
        ASSERT_EQ(::chmod((dir.path / "sound/kept.wav").c_str(), 0444), 0);
        const auto before = files_in(dir.path);
        ProgramOptions options{
            {{"VORBELIX_MACHINE", machine}, {"VORBELIX_SCRIPT", "run.txt"}, {"VORBELIX_AUDIO", c.path}}};
        options.as_normal_user = true;
        const auto result = finish_program(start_program(dir.path, {}, options), dir.path);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(std::string("vorbelix: VORBELIX_AUDIO: ") + c.says), std::string::npos) << result.err;
        EXPECT_EQ(files_in(dir.path), before);
        EXPECT_EQ(files_in(dir.path / "sound"), std::vector<std::string>{"kept.wav"});
        EXPECT_TRUE(std::filesystem::is_empty(dir.path / "locked"));
        EXPECT_EQ(read_whole(dir.path / "sound/kept.wav"), "old");
    }
}

// A run whose sound could not be kept did not succeed: an ending that would have had
// status 0 has 1; a failed start keeps its own 1 and its report.
TEST(SoundFile, AFileThatCannotBeWrittenWholeIsRemovedAndSaidSo) {
    struct Case {
        const char* what;
        std::string script;
        const char* machine;
        const char* out_says;
    };
    const Case cases[] = {
        {"a picture with sound on, then Quit", "idle 5\nkey space\n" + sound_on + picture_and_quit, machine, ""},
        {"a machine without VGA", "", "vga=0", "An error has occured!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDir dir;
        std::filesystem::create_directory(dir.path / "sound");
        dir.write("sound/run.wav", "old");
        dir.write("run.txt", c.script);
        // Room for a second of sound: as on a full disk.
        const auto result = run_program(
            dir.path, {},
            {{"VORBELIX_MACHINE", c.machine}, {"VORBELIX_SCRIPT", "run.txt"}, {"VORBELIX_AUDIO", "sound/run.wav"}},
            88200);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.out.find(c.out_says), std::string::npos) << result.out;
        const std::string said = "vorbelix: VORBELIX_AUDIO: could not write sound/run.wav (File too large)\n";
        EXPECT_EQ(result.err, said);
        // The old file stays as it was, and no temporary file is left.
        EXPECT_EQ(files_in(dir.path / "sound"), std::vector<std::string>{"run.wav"});
        EXPECT_EQ(read_whole(dir.path / "sound/run.wav"), "old");
    }
}

TEST(SoundFile, AReplacedFileKeepsItsMode) {
    ProgramDir dir;
    std::filesystem::create_directory(dir.path / "sound");
    dir.write("sound/run.wav", "old");
    ASSERT_EQ(::chmod((dir.path / "sound/run.wav").c_str(), 0640), 0);
    const Wav wav = run_with_sound_file(dir, "idle 5\nkey space\n" + picture_and_quit);
    EXPECT_GT(wav.samples.size(), 0U);
    struct stat info {};
    ASSERT_EQ(::stat((dir.path / "sound/run.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640U);
}

}  // namespace
}  // namespace vx::testing
