// The painters' map sprites, direction pad and arrow pair over the data builder's pictures: the
// frame a sprite's value picks and where it lands, loading the frame set once and again after a
// release, the pad's tap squares and timers with the arrows they show, and the arrow pair, at
// both display scales.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tools/databuilder/GamePictures.h"

#include <string>
#include <vector>

namespace map_sprite_tests
{
using MapSpriteTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("MapSpriteProbe"); }

constexpr int kPlaceholder = 99, kFrame = 100, kArrow = 200;
enum { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

// Per scale index (0: scale 1, 1: scale 2): sprite offsets, pad square, pressed frames, arrow
// distance, timer frames per arrow state, the arrow pair's extra gap.
struct PadNumbers
{
    int offsetX, offsetY, square, press, distance, perState, pairExtra;
};
constexpr PadNumbers kPad[2] = {{36, 49, 40, 9, 40, 5, 5}, {72, 97, 60, 5, 60, 3, 0}};

std::vector<int32_t> DrawSprite(int scale, int entry, int value, int row, int tableValue, int x, int y)
{
    return IntArray(CallStatic(Probe(), "DrawSprite", {&scale, &entry, &value, &row, &tableValue, &x, &y}));
}

TEST_F(MapSpriteTest, ASpriteDrawsTheFrameOfItsRowAndDirectionOrThePlaceholder)
{
    struct Case
    {
        const char* name;
        int value, row, tableValue;
        int frame;
    };
    const Case cases[] = {
        {"no value: the placeholder", -1, 2, 5, kPlaceholder},
        {"value 9, table[2] = 5: frame 21", 9, 2, 5, kFrame + 21},
        {"value 0 on the plain table: frame 0", 0, -1, 0, kFrame + 0},
        {"value 51 on the plain table: frame 51", 51, -1, 0, kFrame + 51},
        {"value 6, table[1] = 3: frame 14", 6, 1, 3, kFrame + 14},
    };
    for (int scale : {1, 2})
    {
        const PadNumbers& n = kPad[scale - 1];
        for (const Case& c : cases)
            for (int entry = 0; entry < 4; ++entry)
            {
                SCOPED_TRACE(std::string(c.name) + " scale " + std::to_string(scale) + " entry " + std::to_string(entry));
                EXPECT_EQ(DrawSprite(scale, entry, c.value, c.row, c.tableValue, 300, 400),
                          (std::vector<int32_t>{c.frame, 300 - n.offsetX, 400 - n.offsetY, 0}));
            }
    }
}

TEST_F(MapSpriteTest, FramesLoadOnceAndAllAgainAfterARelease)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        // 52 frames; the second load replaced none of the 53; the release cleared both; the
        // load after it replaced all 53; the 52 frames are distinct pictures.
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Loads", {&scale})), (std::vector<int32_t>{52, 0, 1, 53, 52}));
    }
}

// The pad's four arrows as drawn for the timers, in the draw order left, right, up, down.
std::vector<int32_t> PadArrows(const PadNumbers& n, int cx, int cy, int right, int left, int down, int up)
{
    const int d = n.distance, q = n.perState;
    return {kArrow + 10 * (left / q) + kLeft,   cx - d, cy, 3, kArrow + 10 * (right / q) + kRight, cx + d, cy, 3,
            kArrow + 10 * (up / q) + kUp,       cx, cy - d, 3, kArrow + 10 * (down / q) + kDown,   cx, cy + d, 3};
}

TEST_F(MapSpriteTest, ATapInAPadSquareStartsItsTimerAndTheArrowShowsPressed)
{
    const int cx = 200, cy = 300;
    for (int scale : {1, 2})
    {
        const PadNumbers& n = kPad[scale - 1];
        const int a = n.square;
        struct Case
        {
            const char* name;
            int px, py, tap;
            int which;  // 0 right, 1 left, 2 down, 3 up, -1 none
        };
        const Case cases[] = {
            {"right square, inside", cx + a, cy, 1, 0},
            {"right square, far corner (edges count)", cx + a / 2 + a, cy + a / 2, 1, 0},
            {"left square", cx - a, cy, 1, 1},
            {"down square", cx, cy + a, 1, 2},
            {"up square", cx, cy - a, 1, 3},
            {"centre: no square", cx, cy, 0, -1},
            {"the centre with a tap: no square", cx, cy, 1, -1},
            {"held over the right square without a tap: not tested", cx + a, cy, 0, -1},
        };
        const int frames = n.press + 2;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " scale " + std::to_string(scale));
            int px = c.px, py = c.py, tap = c.tap, f = frames, x = cx, y = cy;
            const std::vector<int32_t> rows = IntArray(CallStatic(Probe(), "Pad", {&scale, &x, &y, &px, &py, &tap, &f}));
            std::vector<int32_t> expected;
            int timers[4] = {0, 0, 0, 0};
            for (int frame = 0; frame < frames; ++frame)
            {
                for (int& t : timers)
                    if (t > 0)
                        --t;
                if (frame == 0 && c.which >= 0 && c.tap != 0)
                    timers[c.which] = n.press;
                // The tap is taken by a square or stays pending.
                const bool stillPending = c.tap != 0 && c.which < 0;
                expected.insert(expected.end(), {timers[0], timers[1], timers[2], timers[3], stillPending ? 1 : 0});
                const std::vector<int32_t> arrows = PadArrows(n, cx, cy, timers[0], timers[1], timers[2], timers[3]);
                expected.insert(expected.end(), arrows.begin(), arrows.end());
            }
            EXPECT_EQ(rows, expected);
        }
    }
}

TEST_F(MapSpriteTest, ARightTapAtScale2ShowsTheArrowPressedForThreeUpdates)
{
    int scale = 2, x = 200, y = 300, px = 260, py = 300, tap = 1, f = 6;
    const std::vector<int32_t> rows = IntArray(CallStatic(Probe(), "Pad", {&scale, &x, &y, &px, &py, &tap, &f}));
    // Per frame: 4 timers, the flag, then four arrows of 4 values; the right arrow is the second.
    const size_t frame = 5 + 16;
    ASSERT_EQ(rows.size(), frame * 6);
    const int wanted[6][2] = {{5, 1}, {4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i * frame + 0], wanted[i][0]);
        EXPECT_EQ(rows[i * frame + 5 + 4], kArrow + 10 * wanted[i][1] + kRight);
    }
}

TEST_F(MapSpriteTest, TheArrowPairDrawsItsTwoStatesCentred)
{
    for (int scale : {1, 2})
        for (int left : {0, 1})
            for (int right : {0, 1})
            {
                SCOPED_TRACE(std::to_string(scale) + " " + std::to_string(left) + std::to_string(right));
                int s = scale, x = 100, y = 50, gap = 70, l = left, r = right;
                EXPECT_EQ(IntArray(CallStatic(Probe(), "ArrowPair", {&s, &x, &y, &gap, &l, &r})),
                          (std::vector<int32_t>{kArrow + 10 * left + kLeft, 100, 50, 3,
                                                kArrow + 10 * right + kRight, 100 + 70 + kPad[scale - 1].pairExtra, 50, 3}));
            }
}
}  // namespace map_sprite_tests
