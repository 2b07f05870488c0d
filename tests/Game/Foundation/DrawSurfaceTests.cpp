// DrawSurface in the player's engine: fills, outlines, lines, anchors, clipped and mirrored
// regions and the colour-texture cache, painted during the GUI repaint and read back.
#include "tests/Game/Foundation/GameFrameTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Case numbers of GameTests.SurfaceCases.
enum { kRect = 1, kLines = 2, kEmptyFills = 3, kCacheLimit = 4, kAnchor = 5, kClippedRegions = 6, kClippedFillAndText = 12 };

// Column colours of the striped picture (SurfaceCases.Stripes).
const int kStripes[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFF8000};

using DrawSurfaceTest = GameFrameTest;
}

// DrawRect(0, 0, 10, 5) translated by (10, 10): four fills, the outline 11 by 6, and the
// corner (x + w, y + h) unpainted.
TEST_F(DrawSurfaceTest, DrawRectIsFourFillsThatLeaveTheFarCornerUnpainted)
{
    const PNGReadBack shot = PaintCase(kRect, "rect");
    const RGB red = SurfaceRGB(0xFF0000);
    ExpectPixels(shot, {{10, 10, red}, {19, 10, red}, {20, 10, red}, {10, 14, red}, {10, 15, red}, {20, 14, red}, {19, 15, red},
                        {20, 15, kBlack}, {15, 12, kBlack}, {9, 10, kBlack}, {21, 10, kBlack}, {10, 16, kBlack}, {10, 9, kBlack}});
}

// Horizontal and vertical lines leave the end point out; a diagonal is a rotated texture.
TEST_F(DrawSurfaceTest, LinesFillFromTheSmallerEndAndLeaveTheLastPointOut)
{
    const PNGReadBack shot = PaintCase(kLines, "lines");
    const RGB green = SurfaceRGB(0x00FF00), blue = SurfaceRGB(0x0000FF), red = SurfaceRGB(0xFF0000);
    ExpectPixels(shot, {// (5, 5, 1, 5): fills (1, 5, 4, 1); (3, 5) is then covered by the vertical line.
                        {1, 5, green}, {2, 5, green}, {4, 5, green}, {5, 5, kBlack}, {0, 5, kBlack}, {2, 6, kBlack},
                        // (3, 9, 3, 2): fills (3, 2, 1, 7).
                        {3, 2, blue}, {3, 5, blue}, {3, 8, blue}, {3, 9, kBlack}, {3, 1, kBlack}, {4, 7, kBlack},
                        // The diagonal's neighbourhood stays dark whatever the rotation does.
                        {60, 45, kBlack}, {45, 60, kBlack}});
    (void)red;
}

// A diagonal line is a 1-pixel high texture rotated about its start with the GUI matrix: from
// (40, 40) to (80, 80) the band between the line and its parallel one pixel further on (to the
// lower left). Pixel centres of the diagonal (k, k) lie on the band's edge and those of (k, k + 1)
// inside it: the line shows as (39, 40) to (79, 80); its length is 56.57, snapped to 57.
TEST_F(DrawSurfaceTest, ADiagonalLineIsARotatedTexture)
{
    const PNGReadBack shot = PaintCase(kLines, "diagonal");
    const RGB red = SurfaceRGB(0xFF0000);
    std::vector<PixelCase> samples;
    for (int k = 39; k <= 79; ++k)
    {
        samples.push_back({k, k + 1, red});
        samples.push_back({k, k - 1, kBlack});
        samples.push_back({k, k + 3, kBlack});
    }
    samples.push_back({37, 38, kBlack});
    samples.push_back({81, 82, kBlack});
    ExpectPixels(shot, samples);
}

// Fills and text inside a clip show only inside it: a fill through the clip (200, 150, 20, 10)
// (set at the translation (10, 10)), one wholly outside it, and text through the clip
// (20, 60, 30, 40).
TEST_F(DrawSurfaceTest, FillsAndTextInsideAClipShowOnlyInsideIt)
{
    const PNGReadBack shot = PaintCase(kClippedFillAndText, "clipped-fill-and-text");
    const RGB red = SurfaceRGB(0xFF0000);
    // Unclipped, the fills would cover 190..249 x 140..179 and 240..249 x 140..149.
    ExpectPixels(shot, {{200, 150, red}, {219, 150, red}, {200, 159, red}, {219, 159, red}, {210, 155, red}, {199, 155, kBlack},
                        {220, 155, kBlack}, {210, 149, kBlack}, {210, 160, kBlack}, {190, 140, kBlack}, {249, 179, kBlack},
                        {230, 170, kBlack}, {245, 145, kBlack}});
    int lit = 0, stray = 0;
    for (int y = 55; y < 110; ++y)
        for (int x = 0; x < 140; ++x)
        {
            const bool inside = x >= 20 && x < 50 && y >= 60 && y < 100;
            (inside ? lit : stray) += PixelIs(shot, x, y, {255, 255, 255}, 60) ? 1 : 0;
        }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(stray, 0);
}

// Width -1 draws nothing and fetches no texture; width 0 draws nothing but still looks up (and
// here creates) the colour's texture.
TEST_F(DrawSurfaceTest, ANegativeWidthSkipsTheColourTextureAndAZeroWidthStillFetchesIt)
{
    const PNGReadBack shot = PaintCase(kEmptyFills, "empty-fills");
    EXPECT_EQ(Recorded(), (std::vector<int32_t>{0, 1}));
    ExpectPixels(shot, {{5, 5, kBlack}, {5, 7, kBlack}});
}

// 101 distinct colours fill the cache; the 102nd empties it before its own texture is added.
TEST_F(DrawSurfaceTest, TheHundredAndSecondColourEmptiesTheCacheFirst)
{
    PaintCase(kCacheLimit, "cache");
    EXPECT_EQ(Recorded(), (std::vector<int32_t>{101, 101, 1, 1}));
}

// Anchor HCenter | Bottom (33): a 10 x 20 image at (50, 50) covers (45, 30) to (54, 49).
TEST_F(DrawSurfaceTest, AnchorThirtyThreeCentresHorizontallyOnTheBottomEdge)
{
    const PNGReadBack shot = PaintCase(kAnchor, "anchor");
    const RGB green = TextureRGB(0x00FF00);
    ExpectPixels(shot, {{45, 30, green}, {54, 30, green}, {45, 49, green}, {54, 49, green}, {44, 30, kBlack}, {55, 40, kBlack},
                        {50, 29, kBlack}, {50, 50, kBlack}});
}

// Regions cut by the clip rectangle take the matching part of the source: unmirrored from
// srcX plus the cut; mirrored and clipped on the right from srcX plus the columns cut off there;
// mirrored and clipped on the left only from srcX. A region wholly outside draws nothing.
TEST_F(DrawSurfaceTest, ClippedRegionsDrawTheVisiblePartWithTheMatchingSource)
{
    const PNGReadBack shot = PaintCase(kClippedRegions, "clipped-regions");
    std::vector<PixelCase> samples;
    auto column = [&samples](int x, int sourceColumn) { samples.push_back({x, 101, TextureRGB(kStripes[sourceColumn])}); };
    // At 98, clip 100..103: columns 2..5 at 100..103.
    for (int x = 100; x <= 103; ++x)
        column(x, x - 98);
    samples.push_back({99, 101, kBlack});
    samples.push_back({104, 101, kBlack});
    // Mirrored at 120, clip 118..123: 120..123 show columns 7..4.
    for (int x = 120; x <= 123; ++x)
        column(x, 7 - (x - 120));
    samples.push_back({119, 101, kBlack});
    samples.push_back({124, 101, kBlack});
    // Mirrored at 140, clip 142..161: 142..147 show columns 5..0.
    for (int x = 142; x <= 147; ++x)
        column(x, 147 - x);
    samples.push_back({141, 101, kBlack});
    samples.push_back({148, 101, kBlack});
    // Wholly outside its clip.
    samples.push_back({184, 101, kBlack});
    samples.push_back({204, 101, kBlack});
    // Rows: four picture rows from y 100.
    samples.push_back({101, 103, TextureRGB(kStripes[3])});
    samples.push_back({101, 104, kBlack});
    ExpectPixels(shot, samples);
}

// The game's batched draws (GuiBatchDraw through the player's native entries) under a scaled
// and shifted GUI matrix: three rotated bands and two picture regions leave every pixel as the
// same quads drawn one by one through the script path, and the GUI matrix exactly as it was.
TEST_F(DrawSurfaceTest, BatchedDrawsPaintAsOneByOneAndKeepTheGUIMatrix)
{
    const int kBatchDraws = 14, kOneByOneDraws = 15;
    const PNGReadBack batched = PaintCase(kBatchDraws, "batched-draws");
    EXPECT_EQ(Recorded(), std::vector<int32_t>{1});
    const PNGReadBack alone = PaintCase(kOneByOneDraws, "one-by-one-draws");
    ASSERT_TRUE(batched.ok && alone.ok);
    ASSERT_EQ(batched.rgba.size(), alone.rgba.size());
    int differing = 0, lit = 0;
    for (int y = 0; y < batched.height; ++y)
        for (int x = 0; x < batched.width; ++x)
        {
            lit += PixelIs(alone, x, y, kBlack, 0) ? 0 : 1;
            const uint8_t* one = batched.PixelFromBottom(x, y);
            const uint8_t* other = alone.PixelFromBottom(x, y);
            if ((one[0] != other[0] || one[1] != other[1] || one[2] != other[2]) && differing++ < 5)
                ADD_FAILURE() << "(" << x << ", " << batched.height - 1 - y << ") batched " << DescribePixel(batched, x, batched.height - 1 - y)
                              << ", one by one " << DescribePixel(alone, x, batched.height - 1 - y);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 200) << "the quads were drawn";
}

// Bad arguments are refused with the argument exceptions before anything reaches the engine; a
// missing texture draws nothing and each draw logs it once.
TEST_F(DrawSurfaceTest, BatchedDrawsRefuseBadArgumentsAndDrawNothingWithoutATexture)
{
    const int kBatchArguments = 16, kBatchNullTexture = 17;
    PaintCase(kBatchArguments, "batched-arguments");
    EXPECT_EQ(Recorded(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1}));
    LogCapture log;
    const PNGReadBack shot = PaintCase(kBatchNullTexture, "batched-null-texture");
    EXPECT_EQ(log.CountContaining("DrawGUITexture: texture is null"), 2u);
    ASSERT_TRUE(shot.ok);
    int lit = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            lit += PixelIs(shot, x, y, kBlack, 0) ? 0 : 1;
    EXPECT_EQ(lit, 0);
}
