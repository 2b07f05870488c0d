// The game's drawing surface in the real player: the first level runs GameTests.PlayerSurfaceBehaviour
// (the game's probe module, loaded with the player's own at start-up), whose repaint paints the
// drawing cases of GameTests.SurfaceCases one after another; each case's screenshot is compared
// pixel by pixel with the frame worked out from the case (solid drawing exactly, text inside the
// box it may cover, with a count of its lit pixels); a last case loads the game's resources of
// the Data folder (GameResourcesBuilder.h) through GameImage and GameFont and draws them.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/GameResourcesBuilder.h"
#include "tools/databuilder/ScriptLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// Case numbers of GameTests.SurfaceCases, in the order PlayerSurfaceBehaviour.Schedule paints
// them, each for kHoldFrames frames from frame 1.
enum
{
    kBlack = 0, kRect = 1, kLines = 2, kEmptyFills = 3, kCacheLimit = 4, kAnchor = 5, kClippedRegions = 6, kSprites = 7,
    kTextLeft = 8, kOutlineNewer = 9, kOutlineOlder = 10, kTextRight = 11, kClippedFillAndText = 12, kGathered = 13,
    kResources = 100 // PlayerSurfaceBehaviour.ResourcesCase
};
const int kSchedule[] = {kRect, kLines, kEmptyFills, kCacheLimit, kAnchor, kClippedRegions, kSprites, kTextLeft, kOutlineNewer, kOutlineOlder,
                         kTextRight, kClippedFillAndText, kGathered, kResources};
const int kHoldFrames = 4;
const int kCaseCount = sizeof(kSchedule) / sizeof(kSchedule[0]);

// SurfaceCases.Stripes.
const int kStripes[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFF8000, 0x8000FF, 0x0080FF, 0x80FF00, 0xFF0080};

struct Colour
{
    int r, g, b;
};

// A colour 0xRRGGBB as DrawSurface.SetColor gives it (channels of /256), as bytes.
Colour Surface(int rgb)
{
    auto channel = [](int value) { return (value * 255 + 128) / 256; };
    return {channel((rgb >> 16) & 0xFF), channel((rgb >> 8) & 0xFF), channel(rgb & 0xFF)};
}

// A texture's colour 0xRRGGBB as bytes.
Colour Texel(int rgb)
{
    return {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
}

const Colour kBlackColour{0, 0, 0};
const Colour kWhite{255, 255, 255};

// The frame a case should give, window pixels from the top left: every pixel's colour, or left
// out (where text may draw).
class ExpectedFrame
{
public:
    ExpectedFrame(int width, int height) : m_Width(width), m_Height(height), m_Pixels(static_cast<size_t>(width) * height)
    {
        const float* b = DataBuilder::kScriptLevelBackground;
        Fill(0, 0, width, height, {static_cast<int>(std::lround(b[0] * 255)), static_cast<int>(std::lround(b[1] * 255)),
                                   static_cast<int>(std::lround(b[2] * 255))});
        // Every case paints over a black 320 x 240 first.
        Fill(0, 0, 320, 240, kBlackColour);
    }

    void Fill(int x, int y, int width, int height, Colour colour)
    {
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
                if (i >= 0 && j >= 0 && i < m_Width && j < m_Height)
                    m_Pixels[static_cast<size_t>(j) * m_Width + i] = {true, colour};
    }

    void LeaveOut(int x, int y, int width, int height)
    {
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
                if (i >= 0 && j >= 0 && i < m_Width && j < m_Height)
                    m_Pixels[static_cast<size_t>(j) * m_Width + i].compared = false;
    }

    // Every compared pixel against the screenshot, a channel allowed to differ by tolerance;
    // the first wrong one is named from the top left.
    ScreenshotComparison Compare(const PNGReadBack& shot, int tolerance) const
    {
        ScreenshotComparison result;
        for (int y = 0; y < std::min(m_Height, shot.height); ++y)
            for (int x = 0; x < std::min(m_Width, shot.width); ++x)
            {
                const Pixel& pixel = m_Pixels[static_cast<size_t>(y) * m_Width + x];
                if (!pixel.compared)
                    continue;
                const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
                const bool same = std::abs(p[0] - pixel.colour.r) <= tolerance && std::abs(p[1] - pixel.colour.g) <= tolerance &&
                                  std::abs(p[2] - pixel.colour.b) <= tolerance;
                ++result.compared;
                if (!same && result.wrong++ == 0)
                    result.firstWrong = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") from the top left is (" +
                                        std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + "), expected (" +
                                        std::to_string(pixel.colour.r) + ", " + std::to_string(pixel.colour.g) + ", " +
                                        std::to_string(pixel.colour.b) + ")";
            }
        return result;
    }

private:
    struct Pixel
    {
        bool compared = true;
        Colour colour{0, 0, 0};
    };
    int m_Width, m_Height;
    std::vector<Pixel> m_Pixels;
};

// Pixels of (x, y, width, height), from the top left, near the colour.
int CountNear(const PNGReadBack& shot, int x, int y, int width, int height, Colour colour, int tolerance)
{
    int count = 0;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
        {
            const uint8_t* p = shot.PixelFromBottom(i, shot.height - 1 - j);
            count += std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance && std::abs(p[2] - colour.b) <= tolerance;
        }
    return count;
}

// The leftmost and rightmost columns of (x, y, width, height) holding a pixel near the colour
// ({-1, -1} for none).
std::pair<int, int> ColumnsNear(const PNGReadBack& shot, int x, int y, int width, int height, Colour colour, int tolerance)
{
    std::pair<int, int> columns{-1, -1};
    for (int i = x; i < x + width; ++i)
        if (CountNear(shot, i, y, 1, height, colour, tolerance) > 0)
        {
            if (columns.first < 0)
                columns.first = i;
            columns.second = i;
        }
    return columns;
}

// The drawing of each case, as SurfaceCases paints it.
void DrawRectCase(ExpectedFrame& frame)
{
    // DrawRect(0, 0, 10, 5) at the translation (10, 10): four fills, (20, 15) unpainted.
    const Colour red = Surface(0xFF0000);
    frame.Fill(10, 10, 10, 1, red);
    frame.Fill(10, 10, 1, 5, red);
    frame.Fill(20, 10, 1, 5, red);
    frame.Fill(10, 15, 10, 1, red);
}

void DrawLinesCase(ExpectedFrame& frame)
{
    frame.Fill(1, 5, 4, 1, Surface(0x00FF00)); // DrawLine(5, 5, 1, 5)
    frame.Fill(3, 2, 1, 7, Surface(0x0000FF)); // DrawLine(3, 9, 3, 2)
    // DrawLine(40, 40, 80, 80): a 1-pixel band rotated about (40, 40), 57 long; the pixel centres
    // (k, k + 1) lie inside it, (k, k) and (k, k + 2) on or near its edges, and its ends are cut
    // across the band.
    for (int k = 37; k <= 82; ++k)
    {
        frame.LeaveOut(k, k, 1, 1);
        frame.LeaveOut(k, k + 2, 1, 1);
        frame.LeaveOut(k, k + 1, 1, 1);
    }
    for (int k = 39; k <= 79; ++k)
        frame.Fill(k, k + 1, 1, 1, Surface(0xFF0000));
}

void DrawCacheLimitCase(ExpectedFrame& frame)
{
    // Colours 1 to 102 filled at (0, 0, 1, 1), the last one on top.
    frame.Fill(0, 0, 1, 1, Surface(102));
}

void DrawAnchorCase(ExpectedFrame& frame)
{
    frame.Fill(45, 30, 10, 20, Texel(0x00FF00)); // 10 x 20 at (50, 50), anchor 33
}

void DrawClippedRegionsCase(ExpectedFrame& frame)
{
    for (int row = 100; row < 104; ++row)
    {
        for (int x = 100; x <= 103; ++x) // at 98, clip 100..103: columns 2..5
            frame.Fill(x, row, 1, 1, Texel(kStripes[x - 98]));
        for (int x = 120; x <= 123; ++x) // mirrored at 120, clip 118..123: columns 7..4
            frame.Fill(x, row, 1, 1, Texel(kStripes[7 - (x - 120)]));
        for (int x = 142; x <= 147; ++x) // mirrored at 140, clip 142..161: columns 5..0
            frame.Fill(x, row, 1, 1, Texel(kStripes[147 - x]));
    }
    // At 180 with the clip (200, 100, 10, 10): nothing.
}

void DrawSpritesCase(ExpectedFrame& frame)
{
    // Frame 1 (column 0, row 1) at x 10 and grid frame 5 (column 1, row 1) at x 70 of each sheet;
    // the other frames asked for draw nothing.
    const struct
    {
        int frameWidth, frameHeight, y;
    } sheets[] = {{8, 7, 10}, {6, 6, 50}};
    for (const auto& sheet : sheets)
    {
        frame.Fill(10, sheet.y, sheet.frameWidth, sheet.frameHeight, Texel(kStripes[1]));
        frame.Fill(70, sheet.y, sheet.frameWidth, sheet.frameHeight, Texel(kStripes[6]));
    }
}

// Text drawn at (x, y): its label box may cover (x - 1 .. x + width, y - 1 .. y + 40) with an
// outline pixel around it.
const int kTextHeight = 40;
void LeaveTextOut(ExpectedFrame& frame, int x, int y, int width)
{
    frame.LeaveOut(x - 2, y - 2, width + 4, kTextHeight + 4);
}

void DrawClippedFillAndTextCase(ExpectedFrame& frame)
{
    frame.Fill(200, 150, 20, 10, Surface(0xFF0000)); // the fill through the clip, cut to it
    frame.LeaveOut(20, 60, 30, 40);                   // text only inside its clip
}

// Gathered drawing keeps the order asked for where it shows: the diagonal asked for after the
// green picture lies over it (the band's inner pixel centres (k, k + 1) red, its edges left
// out), the picture and the line clear of everything as drawn alone.
void DrawGatheredCase(ExpectedFrame& frame)
{
    frame.Fill(100, 100, 20, 20, Texel(0x00FF00));
    for (int k = 92; k <= 127; ++k)
    {
        frame.LeaveOut(k, k, 1, 1);
        frame.LeaveOut(k, k + 1, 1, 1);
        frame.LeaveOut(k, k + 2, 1, 1);
    }
    for (int k = 97; k <= 122; ++k)
        frame.Fill(k, k + 1, 1, 1, Surface(0xFF0000));
    frame.Fill(200, 50, 10, 10, Texel(0x0000FF));
    frame.LeaveOut(148, 148, 36, 26); // the second line's band, slope 2 / 3
}

void DrawResourcesCase(ExpectedFrame& frame)
{
    for (int x = 0; x < DataBuilder::kGamePaletteWidth; ++x)
        frame.Fill(10 + x, 10, 1, DataBuilder::kGamePaletteHeight, Texel(static_cast<int>(DataBuilder::kGamePalette[x])));
    LeaveTextOut(frame, 20, 60, 100);
    LeaveTextOut(frame, 20, 120, 100);
}

struct SurfaceCase
{
    const char* name;
    int which;
    std::function<void(ExpectedFrame&)> draw;
    std::string recorded; // the figures the case logs (the start of them)
};

const SurfaceCase kCases[] = {
    {"DrawRect: four fills, the far corner unpainted", kRect, DrawRectCase, ""},
    {"lines: from the smaller end, the last point left out; a diagonal is a rotated band", kLines, DrawLinesCase, ""},
    {"fills of width -1 and 0 show nothing; only width 0 fetches the colour texture", kEmptyFills, [](ExpectedFrame&) {}, " 0 1"},
    {"the 102nd colour empties the cache before its texture is added", kCacheLimit, DrawCacheLimitCase, " 101 101 1 1"},
    {"anchor 33 puts a 10 x 20 image at (50, 50) at (45, 30)", kAnchor, DrawAnchorCase, ""},
    {"clipped and mirrored regions take the matching source columns", kClippedRegions, DrawClippedRegionsCase, ""},
    {"sprite frames are whole rows; out-of-range frames draw nothing", kSprites, DrawSpritesCase, " 4 4"},
    {"text at the left", kTextLeft, [](ExpectedFrame& frame) { LeaveTextOut(frame, 20, 20, 100); }, ""},
    {"outline on a newer device", kOutlineNewer, [](ExpectedFrame& frame) { LeaveTextOut(frame, 20, 20, 100); }, ""},
    {"outline on an older device", kOutlineOlder, [](ExpectedFrame& frame) { LeaveTextOut(frame, 20, 20, 100); }, ""},
    {"right-aligned text in a box of 200 at x = 300", kTextRight, [](ExpectedFrame& frame) { LeaveTextOut(frame, 100, 20, 200); }, ""},
    {"fills and text inside a clip", kClippedFillAndText, DrawClippedFillAndTextCase, ""},
    {"gathered pictures and lines: a line over a picture asked for before it stays over it", kGathered, DrawGatheredCase, ""},
    // The palette is 8 x 4, the empty and the missing resource give null, the font loads.
    {"the game's resources: a picture and a font", kResources, DrawResourcesCase, " 8 4 1 1 1 "},
};

// The scripted player on a Data folder whose first level runs PlayerSurfaceBehaviour; the game's
// probe module is loaded with the player's own at start-up.
class PlayerGameSurfaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Bundle = new PlayerBundle();
        s_Home = new TempFolder();
        ASSERT_TRUE(s_Bundle->Make(MIREL_SCRIPTED_PLAYER_PATH,
                                   "--script-first-level 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                                   "GameTests PlayerSurfaceBehaviour"));
        std::ofstream(*s_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        std::string script;
        for (int i = 0; i < kCaseCount; ++i)
            script += std::to_string(ShotFrame(i)) + " screenshot\n";
        script += std::to_string(kCaseCount * kHoldFrames + 2) + " quit\n";
        s_Run = new DrivenRun(DrivePlayer(*s_Bundle, *s_Home, "surface", script, "-frames 100 -fixed-step 0.0166667",
                                          "MIREL_TEST_SCRIPT=" + (*s_Home / "start.txt")));
    }

    static void TearDownTestSuite()
    {
        delete s_Run;
        delete s_Home;
        delete s_Bundle;
        s_Run = nullptr;
        s_Home = nullptr;
        s_Bundle = nullptr;
    }

    // The frame whose screenshot shows the case in slot i: inside its frames, so that the
    // repaints before and after it paint the same case.
    static int ShotFrame(int slot) { return slot * kHoldFrames + 3; }

    // The case (and its figures) the log says frame painted ("" when it says nothing).
    static std::string PaintedAt(int frame)
    {
        const std::string marker = "[surface] frame " + std::to_string(frame) + " case ";
        const std::vector<std::string> lines = s_Run->Lines(marker);
        return lines.size() == 1 ? lines[0].substr(marker.size()) : std::string();
    }

    static PlayerBundle* s_Bundle;
    static TempFolder* s_Home;
    static DrivenRun* s_Run;
};

PlayerBundle* PlayerGameSurfaceTest::s_Bundle = nullptr;
TempFolder* PlayerGameSurfaceTest::s_Home = nullptr;
DrivenRun* PlayerGameSurfaceTest::s_Run = nullptr;

// Keeps a screenshot that did not match next to the test's output, for a person to look at.
std::string KeepShot(const DrivenRun& run, int frame, const std::string& name)
{
    const auto shot = run.shots.find(frame);
    if (shot == run.shots.end())
        return "";
    const std::string kept = "game-surface-" + name + ".png";
    std::error_code error;
    std::filesystem::copy_file(shot->second, kept, std::filesystem::copy_options::overwrite_existing, error);
    return error ? shot->second : std::filesystem::absolute(kept).string();
}
}

TEST_F(PlayerGameSurfaceTest, EachCasePaintsTheFrameWorkedOutFromIt)
{
    ASSERT_EQ(s_Run->run.exitCode, 0) << s_Run->run.output << s_Run->log;
    ASSERT_EQ(s_Run->shots.size(), static_cast<size_t>(kCaseCount)) << s_Run->run.output;
    for (int slot = 0; slot < kCaseCount; ++slot)
    {
        const SurfaceCase& c = kCases[slot];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.which, kSchedule[slot]);
        const int frame = ShotFrame(slot);
        // The repaints around the screenshot all painted this case.
        const std::string recorded = std::to_string(c.which) + c.recorded;
        for (int painted : {frame - 1, frame, frame + 1})
        {
            const std::string said = PaintedAt(painted);
            EXPECT_EQ(c.which == kResources ? said.substr(0, recorded.size()) : said, recorded) << "frame " << painted << ": " << said;
        }
        const PNGReadBack shot = s_Run->Shot(frame);
        ASSERT_TRUE(shot.ok) << s_Run->run.output;
        ASSERT_EQ(shot.width, 640);
        ASSERT_EQ(shot.height, 960);
        ExpectedFrame expected(shot.width, shot.height);
        c.draw(expected);
        const ScreenshotComparison comparison = expected.Compare(shot, 3);
        EXPECT_GT(comparison.compared, 600000);
        EXPECT_EQ(comparison.wrong, 0) << comparison.firstWrong << "; the frame: " << KeepShot(*s_Run, frame, std::to_string(c.which));
    }
}

// Text with a tolerance: where the label boxes may draw, enough of the text's colour, the outline
// colour around it, more of it with the eight outline labels of a newer device than with the
// four of an older one, and right-aligned text ending at the box's right edge.
TEST_F(PlayerGameSurfaceTest, TextDrawsInsideItsBoxWithItsOutline)
{
    ASSERT_EQ(s_Run->run.exitCode, 0) << s_Run->run.output << s_Run->log;
    auto shotOf = [](int which) {
        for (int slot = 0; slot < kCaseCount; ++slot)
            if (kSchedule[slot] == which)
                return s_Run->Shot(ShotFrame(slot));
        return PNGReadBack();
    };
    const Colour outline{0, 0, 255}; // SurfaceCases.TextFont: white text, outline (0, 0, 1)
    const int tolerance = 60;

    const PNGReadBack left = shotOf(kTextLeft), newer = shotOf(kOutlineNewer), older = shotOf(kOutlineOlder), right = shotOf(kTextRight),
                      clipped = shotOf(kClippedFillAndText);
    ASSERT_TRUE(left.ok && newer.ok && older.ok && right.ok && clipped.ok) << s_Run->run.output;

    const int leftWhite = CountNear(left, 18, 18, 104, kTextHeight + 4, kWhite, tolerance);
    EXPECT_GT(leftWhite, 40) << "\"Hello\" at (20, 20)";
    EXPECT_EQ(CountNear(left, 18, 18, 104, kTextHeight + 4, outline, tolerance), 0) << "outline mode 0 draws no outline";
    const std::pair<int, int> leftColumns = ColumnsNear(left, 18, 18, 104, kTextHeight + 4, kWhite, tolerance);
    EXPECT_GE(leftColumns.first, 20);
    EXPECT_LE(leftColumns.first, 28) << "left-aligned from x = 20, inside the label's padding";

    const int newerBlue = CountNear(newer, 18, 18, 104, kTextHeight + 4, outline, tolerance);
    const int olderBlue = CountNear(older, 18, 18, 104, kTextHeight + 4, outline, tolerance);
    EXPECT_GT(olderBlue, 10) << "the four diagonal outline labels";
    EXPECT_GT(newerBlue, olderBlue) << "four more outline labels on a newer device";
    EXPECT_GT(CountNear(newer, 18, 18, 104, kTextHeight + 4, kWhite, tolerance), leftWhite / 2) << "the text over its outline";

    const std::pair<int, int> rightColumns = ColumnsNear(right, 98, 18, 204, kTextHeight + 4, kWhite, tolerance);
    EXPECT_GE(rightColumns.second, 290) << "\"Hi\" ends at the box's right edge, x = 300";
    EXPECT_LT(rightColumns.second, 300);
    EXPECT_GT(rightColumns.first, 270) << "and starts a short word before it";

    EXPECT_GT(CountNear(clipped, 20, 60, 30, 40, kWhite, tolerance), 10) << "the text inside its clip";
}

// The game's resources through GameImage and GameFont: the picture decoded at its size (its
// pixels are checked with the frame above), the empty text asset and a name that is not there
// each an error line and null, and the game's font (bold) drawing heavier text than the skin's
// default font at the same size.
TEST_F(PlayerGameSurfaceTest, TheGamesResourcesLoadByName)
{
    ASSERT_EQ(s_Run->run.exitCode, 0) << s_Run->run.output << s_Run->log;
    for (const char* name : {"Tests/Empty", "Images/No such picture"})
        EXPECT_EQ(s_Run->Lines(std::string("Image resource ") + name + " is missing or empty").size(), 1u) << name << "\n" << s_Run->log;
    EXPECT_EQ(s_Run->Lines("Image resource Images/Palette ").size(), 0u);
    const int frame = ShotFrame(kCaseCount - 1);
    std::istringstream figures(PaintedAt(frame));
    int which = 0, width = 0, height = 0, empty = 0, missing = 0, font = 0, defaultWidth = 0;
    ASSERT_TRUE(figures >> which >> width >> height >> empty >> missing >> font >> defaultWidth) << PaintedAt(frame);
    EXPECT_EQ(which, kResources);
    EXPECT_GT(defaultWidth, 5) << "the game font's width of its sample character";
    const PNGReadBack shot = s_Run->Shot(frame);
    ASSERT_TRUE(shot.ok);
    const int game = CountNear(shot, 18, 58, 104, kTextHeight + 4, kWhite, 60);
    const int builtin = CountNear(shot, 18, 118, 104, kTextHeight + 4, kWhite, 60);
    EXPECT_GT(builtin, 40);
    EXPECT_GT(game, builtin + builtin / 5) << "the game's bold font against the default font";
}
