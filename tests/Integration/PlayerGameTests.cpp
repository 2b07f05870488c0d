// The game in the real player. Its own Data folder, run as `make play` runs it headless: the game's
// behaviour in the first level starts, turns the screen to landscape and says the screen size,
// the main thread's name and the painter. Then the player's levels with a test behaviour in the
// game's behaviour's place (GameTests.PlayerHostProbe: the game's ScriptHost with a line per
// reported press, hold and release, the recording screen as the current screen, a notice added
// after its 20th update), driven by an input script with a fixed step: a touch down, a move and
// a lift, then the key "return", reach the controller in logical coordinates and as game key code
// -5, and the notice bar slides in at the top of the screenshots.
#include "tests/Integration/PlayerDriver.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// Whether lines holds a line starting with each of expected, in that order.
::testing::AssertionResult StartInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (const std::string& wanted : expected)
    {
        while (at < lines.size() && lines[at].compare(0, wanted.size(), wanted) != 0)
            ++at;
        if (at == lines.size())
        {
            std::string all;
            for (const std::string& line : lines)
                all += line + "\n";
            return ::testing::AssertionFailure() << "'" << wanted << "' is missing or out of order in:\n" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// The scripted player over the player's levels with GameTests.PlayerHostProbe as the game's
// behaviour; the game's probe module is loaded with the player's own at start-up.
class PlayerGameHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                                                            "GameTests PlayerHostProbe"));
        std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    DrivenRun Drive(const std::string& name, const std::string& script, const std::string& options)
    {
        return DrivePlayer(bundle, home, name, script, options, "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    }

    PlayerBundle bundle;
    TempFolder home;
};
}

// What `make play` runs without a display: the player's own Data folder for 90 frames, frame
// 60 written as a screenshot. The default device (320 x 480 points at scale 2) starts in the
// game's landscape orientation (its player settings' default): a logical 960 x 640, more than
// 640 x 480, so display scale 2 and the two-times painter; the frames are 960 x 640.
TEST(PlayerGameTest, MakePlayStartsTheGameInTheFirstLevel)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    const DrivenRun run = DrivePlayer(bundle, home, "play", "", "-frames 90 -screenshot-frame 60");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    // Each once, in this order.
    const std::vector<std::string> expected = {"Screen 960 x 640", "Main thread GameMain", "Painter UiPainter2x, display scale 2",
                                               "Start-up: variant 0 was chosen before", "Login form over map 26", "The game is quitting"};
    for (const std::string& line : expected)
        EXPECT_EQ(run.Lines(line).size(), 1u) << line << "\n" << run.log;
    size_t at = 0;
    for (const std::string& line : expected)
    {
        const size_t found = run.log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " is missing or out of order\n" << run.log;
        at = found;
    }
    const PNGReadBack shot = run.Shot(60);
    ASSERT_TRUE(shot.ok) << run.run.output;
    EXPECT_EQ(shot.width, 960);
    EXPECT_EQ(shot.height, 640);
    // The login form above the on-screen keyboard that opened on its name field: its panel's
    // fill (0x7ADED4) between the two fields, right of the panel's edge (PlayerGameLoginFormTests).
    const std::vector<std::string> forms = run.Lines("Login form at ");
    ASSERT_FALSE(forms.empty()) << run.log;
    int formX = 0, formY = 0;
    ASSERT_EQ(std::sscanf(forms.back().c_str(), "Login form at %d %d", &formX, &formY), 2) << forms.back();
    for (int x : {formX + 100, formX + 179})
        for (int y : {formY + 92, formY + 109})
        {
            const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
            EXPECT_NEAR(p[0], 0x7A, 2) << x << " " << y;
            EXPECT_NEAR(p[1], 0xDE, 2) << x << " " << y;
            EXPECT_NEAR(p[2], 0xD4, 2) << x << " " << y;
        }
}

namespace
{
int StartPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

uint32_t StartPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// The preferences file keeps each key and text value as lower-case hex of its bytes.
std::string StoredHex(const std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text)
    {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

bool StartNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

// The login record the game wrote after its quit to choose the variant again: version text,
// scroll offset 0, server text, remember off, checksum 0, variant not chosen, row 0; as the
// preferences keep it (a line of the hand-written form: "s", the stored text as hex, the key).
std::string UnchosenLoginRecordLine()
{
    std::string record;
    auto text = [&](const std::string& t) {
        record += char(t.size() >> 8);
        record += char(t.size() & 0xFF);
        record += t;
    };
    text("mirel-game");
    record += '\0';
    text("server");
    record += std::string(1, '\0') + std::string(4, '\0') + std::string(1, '\0') + std::string(1, '\0');
    static const char kUpper[] = "0123456789ABCDEF";
    std::string stored;
    for (unsigned char c : record)
    {
        stored += kUpper[c >> 4];
        stored += kUpper[c & 15];
    }
    return "s" + StoredHex(stored) + " LoginSettings\n";
}
}

// The game's first screen after the login menu's quit to choose again (a stored login record
// whose variant is not chosen), in the player's own Data folder: the variant choice, white with
// the two buttons at the logical screen's centre (480, 320; display scale 2): the left one shows
// variant 1 at (480 - 100, 320), the right one variant 0 at (480 + 100, 320), 150 x 144 each. A
// scripted touch on the left button arms it (the highlight under it, centred 80 lower), its
// release chooses variant 1: the login form follows, and the options record in the player's
// preferences holds the volume (10) and option 4 = 1.
TEST(PlayerGameTest, AfterTheQuitToChooseTheVariantChoiceShowsAndATapOnTheLeftButtonStoresVariantOne)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    ASSERT_TRUE(std::filesystem::create_directories(home / "mirel/Library/Preferences"));
    std::ofstream(home / "mirel/Library/Preferences/MirelPlayerPrefs") << UnchosenLoginRecordLine();
    const DrivenRun run = DrivePlayer(bundle, home, "choice",
                                      "10 screenshot\n"
                                      "12 down 0 380 320\n"
                                      "15 screenshot\n"
                                      "16 up 0 380 320\n"
                                      "20 screenshot\n"
                                      "22 quit\n",
                                      "-frames 40 -fixed-step 0.0166667");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.Lines("Variant 1 chosen").size(), 1u) << run.log;
    EXPECT_TRUE(run.Lines("Variant 0 chosen").empty());

    const int buttons = StartPicture("Ui/VariantButtons"), highlight = StartPicture("Ui/VariantHighlight");
    ASSERT_GE(buttons, 0);
    ASSERT_GE(highlight, 0);
    const uint32_t white = 0xFEFEFE;   // 255/256 per channel
    const PNGReadBack before = run.Shot(10), held = run.Shot(15), after = run.Shot(20);
    ASSERT_TRUE(before.ok && held.ok && after.ok) << run.run.output;
    EXPECT_TRUE(StartNear(StartPixel(before, 20, 20), white)) << std::hex << StartPixel(before, 20, 20);
    EXPECT_TRUE(StartNear(StartPixel(before, 380, 320), DataBuilder::GamePictureColour(buttons, 1, 1))) << std::hex << StartPixel(before, 380, 320);
    EXPECT_TRUE(StartNear(StartPixel(before, 580, 320), DataBuilder::GamePictureColour(buttons, 0, 1))) << std::hex << StartPixel(before, 580, 320);
    EXPECT_TRUE(StartNear(StartPixel(before, 380, 402), white)) << "no highlight before the touch";
    EXPECT_TRUE(StartNear(StartPixel(held, 380, 402), DataBuilder::GamePictureColour(highlight, 0, 1))) << std::hex << StartPixel(held, 380, 402);
    EXPECT_TRUE(StartNear(StartPixel(held, 580, 402), white)) << "the right button is not armed";
    // The choice is made: the login form over the map follows, the choice's buttons are gone.
    for (int x : {380, 580})
        EXPECT_FALSE(StartNear(StartPixel(after, x, 320), white) || StartNear(StartPixel(after, x, 320), DataBuilder::GamePictureColour(buttons, x == 380 ? 1 : 0, 1)))
            << "the choice is made: " << std::hex << StartPixel(after, x, 320);
    const size_t chosen = run.log.find("Variant 1 chosen");
    ASSERT_NE(chosen, std::string::npos);
    EXPECT_NE(run.log.find("Login form over map 26", chosen), std::string::npos) << run.log;

    // The options record under its key (one line: the value, then the key): volume 10, options
    // 0 to 3 off, option 4 = 1.
    const std::string preferences = ReadAll(home / "mirel/Library/Preferences/MirelPlayerPrefs");
    EXPECT_NE(preferences.find("t" + StoredHex("0A0000000001") + " " + StoredHex("NoticeOptions") + "\n"), std::string::npos) << preferences;
}

// The touch is at window pixels, which on this screen (not wider than 1200 pixels, so not halved)
// are the logical coordinates: the press at the touch's start, the hold following the move, the
// release where the finger lifts; "return" reaches the current screen once, as -5.
TEST_F(PlayerGameHostTest, ATouchAndTheReturnKeyReachTheControllerInLogicalCoordinates)
{
    const DrivenRun run = Drive("input",
                                "5 down 0 100 200\n"
                                "7 move 0 150 250\n"
                                "9 up 0 150 250\n"
                                "12 key return down\n"
                                "13 key return up\n"
                                "16 quit\n",
                                "-frames 30 -fixed-step 0.0166667");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    const std::vector<std::string> lines = run.Lines("[host] ");
    EXPECT_TRUE(StartInOrder(lines, {"[host] press at (100, 200) ", "[host] held at (100, 200) ", "[host] held at (150, 250) ",
                                     "[host] release at (150, 250) ", "[host] key -5 to screen"}));
    for (const std::string& line : lines)
    {
        const bool known = line.find(" at (100, 200) ") != std::string::npos || line.find(" at (150, 250) ") != std::string::npos ||
                           line == "[host] key -5 to screen";
        EXPECT_TRUE(known) << line;
    }
    EXPECT_EQ(run.Lines("[host] key ").size(), 1u) << "one key-down, one key call\n" << run.log;
}

// The notice comes after the behaviour's 20th update, which is frame 19's (the behaviour's
// updates count from the player's start-up pass). From that frame on the bar is one pixel higher
// each frame: in frame f its rows are 0 to f - 19 (its 30-pixel background ends at its height),
// across the logical width, 960 (the landscape screen); the notice's text enters at x = 960 + 10
// and moves 2 pixels a frame, so the columns left of 880 show the bar alone. Below the bar the
// level's own screen shows.
TEST_F(PlayerGameHostTest, ANoticeAddedByTheBehaviourSlidesInAtTheTop)
{
    const int frames[] = {15, 19, 25, 40};
    std::string script;
    for (int frame : frames)
        script += std::to_string(frame) + " screenshot\n";
    script += "41 quit\n";
    const DrivenRun run = Drive("notice", script, "-frames 60 -fixed-step 0.0166667");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_EQ(run.Lines("[host] notice added at update 20").size(), 1u) << run.log;

    const int bar[3] = {26, 26, 102};   // the stand-in painter's notice background (0.1, 0.1, 0.4)
    const float* level = DataBuilder::kPlayerScreenBackground;
    const int background[3] = {static_cast<int>(std::lround(level[0] * 255)), static_cast<int>(std::lround(level[1] * 255)),
                               static_cast<int>(std::lround(level[2] * 255))};
    const int kNoticeFrame = 19, kTextFree = 880;
    for (int frame : frames)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const PNGReadBack shot = run.Shot(frame);
        ASSERT_TRUE(shot.ok) << run.run.output;
        ASSERT_EQ(shot.width, 960);
        const int height = frame < kNoticeFrame ? 0 : frame - kNoticeFrame + 1;
        if (height > 0)
        {
            const ScreenshotComparison inside = CompareRegion(shot, {0, 0, kTextFree, height}, bar, 2);
            EXPECT_EQ(inside.wrong, 0) << inside.firstWrong;
        }
        const ScreenshotComparison below = CompareRegion(shot, {0, height, kTextFree, 4}, background, 2);
        EXPECT_EQ(below.wrong, 0) << below.firstWrong;
    }
}
