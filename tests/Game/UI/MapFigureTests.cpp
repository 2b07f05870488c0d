// The map figures, frame regions and cached image entries over a game data cache of the probe's
// own: which kind draws what and where at both scales, the template figure's first frame and
// mirrored parts, a cached picture requested once and drawn from the frame after it arrived,
// and the runtime's errors for a record of the wrong type or a region outside its table.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace map_figure_tests
{
using MapFigureTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("FigureProbe"); }

std::string Draw(int unit, int op, int kind, int imageId, int record, int part, int t)
{
    return MonoText(CallStatic(Probe(), "Draw", {&unit, &op, &kind, &imageId, &record, &part, &t}));
}

// Region 3 (1, 2, 10 x 6) at display scale s, transform t, at (x, y) with anchor a.
std::string Region(int s, int t, int x, int y, int a)
{
    return "region " + std::to_string(s) + " " + std::to_string(2 * s) + " " + std::to_string(10 * s) + " " + std::to_string(6 * s) +
           " t" + std::to_string(t) + " at " + std::to_string(x) + " " + std::to_string(y) + " a" + std::to_string(a);
}

TEST_F(MapFigureTest, EachKindAndDrawFormDrawsItsPieceWhereTheFigureSays)
{
    enum { kDrawAt = 0, kTransformed = 1, kTemplate = 2, kPart = 3, kSheet = 4, kFromTemplate = 5, kFromTemplateT = 6, kBasePart = 7,
           kSheetEmpty = 8 };
    for (int s : {1, 2})
    {
        struct Case
        {
            std::string name;
            int op, kind, imageId, record, part, t;
            std::string expected;
        };
        const Case cases[] = {
            {"kind 1999: region from the image record", kDrawAt, 1999, 3, 0, 0, 0, Region(s, 0, 100, 50, 3) + " | "},
            {"kind 0: region", kDrawAt, 0, 3, 0, 0, 0, Region(s, 0, 100, 50, 3) + " | "},
            {"kind 2000: cached picture requested, nothing drawn", kDrawAt, 2000, 77, 0, 0, 0, " | -98(00 4D)"},
            {"kind -1: nothing", kDrawAt, -1, 3, 0, 0, 0, " | "},
            {"transformed ignores the transform", kTransformed, 1999, 3, 0, 0, 0, Region(s, 0, 100, 50, 3) + " | "},
            {"template figure on its first frame", kTemplate, 0, 3, 40, 0, 2, Region(s, 2, 100, 50, 3) + " | "},
            {"template figure on another frame: the record's own figure (kind -1) only", kTemplate, 0, 4, 40, 0, 0, " | "},
            {"part 0 plain", kPart, 0, 0, 40, 0, 0, Region(s, 0, 100 + 5 * s, 50 - 4 * s, 0) + " | "},
            {"part 0 mirrored about x", kPart, 0, 0, 40, 0, 2, Region(s, 2, 100 + 5 * s - (10 * s + 10 * s), 50 - 4 * s, 0) + " | "},
            {"part 1 plain", kPart, 0, 0, 40, 1, 0, Region(s, 0, 100 + 7 * s, 50 + 2 * s, 0) + " | "},
            {"part 1 mirrored", kPart, 0, 0, 40, 1, 2, Region(s, 2, 100 + 7 * s - (14 * s + 10 * s), 50 + 2 * s, 0) + " | "},
            {"a transform other than the mirroring one does not mirror", kPart, 0, 0, 40, 0, 1, Region(s, 1, 100 + 5 * s, 46 + (s == 2 ? -4 : 0), 0) + " | "},
            {"from the item images", kSheet, 0, 0, 0, 0, 0, Region(s, 0, 100, 50, 3) + " | "},
            {"from the template", kFromTemplate, 0, 0, 0, 0, 0, Region(s, 0, 100, 50, 3) + " | "},
            {"from the template, transformed", kFromTemplateT, 0, 0, 0, 0, 1, Region(s, 1, 100, 50, 3) + " | "},
            {"the base draws no parts", kBasePart, 0, 0, 0, 0, 0, " | "},
            {"a record of the wrong type: the runtime's cast error", kTemplate, 0, 3, 41, 0, 0, " |  ! InvalidCastException"},
            {"a region outside the table: the runtime's index error", kDrawAt, 5, 7, 0, 0, 0, " |  ! IndexOutOfRangeException"},
            {"the sheet form reads the item images", kSheetEmpty, 0, 0, 0, 0, 0, " |  ! IndexOutOfRangeException"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name + " at scale " + std::to_string(s));
            EXPECT_EQ(Draw(s, c.op, c.kind, c.imageId, c.record, c.part, c.t), c.expected);
        }
    }
}

TEST_F(MapFigureTest, TheMirroredPartOfOffset5AndWidth10DrawsAtXMinus15)
{
    EXPECT_EQ(Draw(1, 3, 0, 0, 40, 0, 2), "region 1 2 10 6 t2 at 85 46 a0 | ");
}

TEST_F(MapFigureTest, ACachedPictureIsRequestedOnceAndDrawnFromTheFrameAfterItArrived)
{
    int frames = 4, arrival = 2;
    EXPECT_EQ(StringArray(CallStatic(Probe(), "CachedFrames", {&frames, &arrival})),
              (std::vector<std::string>{" | -98(00 4D)", " | ", "region 0 0 12 7 t0 at 100 50 a3 | ", "region 0 0 12 7 t0 at 100 50 a3 | "}));
    // One that never arrives draws nothing and is not asked for again.
    frames = 3;
    arrival = -1;
    EXPECT_EQ(StringArray(CallStatic(Probe(), "CachedFrames", {&frames, &arrival})),
              (std::vector<std::string>{" | -98(00 4D)", " | ", " | "}));
}

TEST_F(MapFigureTest, AnImageEntryIsAPlaceholderUntilItHasItsPicture)
{
    EXPECT_EQ(IntArray(CallStatic(Probe(), "Entries", {})), (std::vector<int32_t>{-1, 1, 0, 12, 7}));
}
}  // namespace map_figure_tests
