// SpriteSheet frames drawn through the surface in the player's engine.
#include "tests/Game/Foundation/GameFrameTest.h"

#include <string>

namespace
{
enum { kSprites = 7 };
// SurfaceCases.Stripes: frame (column c, row r) of a sheet is Stripes[c * 5 + r].
const int kSheetStripes[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFF8000, 0x8000FF, 0x0080FF};

using SpriteSheetTest = GameFrameTest;
}

// Frames are whole rows of frames: a 32-row picture of 7-row frames has 4, a 26-row one of 6-row
// frames 4 as well; frame frameCount (partial) and -1 draw nothing; grid frame 5 of 4 per column
// is column 1, row 1. The 12 x 26 sheet's sides are not powers of two: every pixel of its frames
// must come from the frame's own rows and columns, not from a neighbour's.
TEST_F(SpriteSheetTest, FramesAreWholeRowsAndGridFramesRunDownTheColumns)
{
    const PNGReadBack shot = PaintCase(kSprites, "sprites");
    EXPECT_EQ(Recorded(), (std::vector<int32_t>{4, 4}));
    const struct
    {
        const char* name;
        int frameWidth, frameHeight, y; // where SurfaceCases.Sprites draws that sheet's frames
    } sheets[] = {{"16 x 32, frames 8 x 7", 8, 7, 10}, {"12 x 26, frames 6 x 6", 6, 6, 50}};
    for (const auto& sheet : sheets)
    {
        SCOPED_TRACE(sheet.name);
        std::vector<PixelCase> samples;
        // Frame `stripe` drawn at (x, sheet.y): all its pixels, and black just right of and below it.
        auto frame = [&](int x, int stripe) {
            for (int j = 0; j < sheet.frameHeight; ++j)
                for (int i = 0; i < sheet.frameWidth; ++i)
                    samples.push_back({x + i, sheet.y + j, TextureRGB(kSheetStripes[stripe])});
            samples.push_back({x + sheet.frameWidth, sheet.y + 2, kBlack});
            samples.push_back({x + 2, sheet.y + sheet.frameHeight, kBlack});
        };
        frame(10, 1); // DrawFrame(1): column 0, row 1
        frame(70, 6); // DrawGridFrame(5): column 1, row 1
        // DrawFrame(frameCount) at 30, DrawFrame(-1) at 50, DrawGridFrame(-1) at 90: nothing.
        for (int x : {30, 50, 90})
        {
            samples.push_back({x, sheet.y, kBlack});
            samples.push_back({x + 3, sheet.y + 3, kBlack});
        }
        ExpectPixels(shot, samples);
    }
}
