// SpriteSheet frames drawn through the surface in the player's engine.
#include "tests/Game/Foundation/GameFrameTest.h"

namespace
{
enum { kSprites = 7 };
// SurfaceCases.Stripes: frame (column c, row r) of the sheet is Stripes[c * 5 + r].
const int kSheetStripes[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFF8000, 0x8000FF, 0x0080FF};

using SpriteSheetTest = GameFrameTest;
}

// A 32-row picture of 7-row frames has 4 whole frames; frame 4 (partial) and -1 draw nothing;
// grid frame 5 of 4 per column is column 1, row 1.
TEST_F(SpriteSheetTest, FramesAreWholeRowsAndGridFramesRunDownTheColumns)
{
    const PNGReadBack shot = PaintCase(kSprites, "sprites");
    EXPECT_EQ(Recorded(), (std::vector<int32_t>{4}));
    ExpectPixels(shot, {// DrawFrame(1) at (10, 10): frame 1 of column 0, 8 x 7.
                        {10, 10, TextureRGB(kSheetStripes[1])}, {17, 16, TextureRGB(kSheetStripes[1])}, {18, 12, kBlack}, {12, 17, kBlack},
                        // DrawFrame(frameCount) at (30, 10) and DrawFrame(-1) at (50, 10): nothing.
                        {30, 10, kBlack}, {32, 11, kBlack}, {50, 10, kBlack}, {53, 13, kBlack},
                        // DrawGridFrame(5) at (70, 10): column 1, row 1.
                        {70, 10, TextureRGB(kSheetStripes[6])}, {77, 16, TextureRGB(kSheetStripes[6])}, {78, 12, kBlack},
                        // DrawGridFrame(-1) at (90, 10): nothing.
                        {92, 12, kBlack}});
}
