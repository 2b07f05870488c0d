// The UI pictures the data builder draws (tools/databuilder/GamePictures.h), loaded in the
// player's engine from its Data folder as the painters load them, at both resource sets: each
// picture at its scale's frame size, every frame one flat colour of its own with the white marker
// in its top-left corner (the panel pieces' only in the band along their outer sides, the
// style's fill inside), the packed ones from the pack of catalogue entry 76, the 52 map-sprite
// frames by their numbers.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/GamePictures.h"

#include <set>
#include <vector>

namespace
{
using PicturesTest = ScreensFrameTest;

std::vector<int> Frames(const DataBuilder::GamePicture& picture, int resourceSet, int frameHeight)
{
    mono_bool packed = picture.packed;
    return IntArray(CallStatic(ProbeClass("PictureProbe"), "Frames", {NewString(picture.name), &resourceSet, &packed, &frameHeight}));
}

// The outer sides of a framed panel piece by its place in its style's four frames.
struct OuterSides
{
    bool top, right, bottom, left;
};
const OuterSides kCornerSides[4] = {{true, false, false, true}, {true, true, false, false}, {false, false, true, true}, {false, true, true, false}};
const OuterSides kEdgeSides[4] = {{true, false, false, false}, {false, true, false, false}, {false, false, true, false}, {false, false, false, true}};

// The sides of frame n of the picture when it is a framed panel piece (styles 0 to 2 of the
// panel's corners and edges), else null.
const OuterSides kTabEndSides{true, true, false, false};
const OuterSides* PanelPieceSides(const std::string& name, int n)
{
    if (name == "Ui/PanelCorners" && DataBuilder::GamePanelTabEndStyle(n) >= 0)
        return &kTabEndSides;
    if (n >= 4 * DataBuilder::kGamePanelStyles)
        return nullptr;
    if (name == "Ui/PanelCorners")
        return &kCornerSides[n % 4];
    if (name == "Ui/PanelEdges")
        return &kEdgeSides[n % 4];
    return nullptr;
}
}

TEST_F(PicturesTest, EveryPictureIsStoredAtBothScalesWithMarkedFramesFlatAtTheirCornersAndCentre)
{
    std::set<uint32_t> colours;
    for (int resourceSet = 1; resourceSet <= 2; ++resourceSet)
    {
        const int scale = resourceSet - 1;
        const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
        for (int i = 0; i < static_cast<int>(pictures.size()); ++i)
        {
            const DataBuilder::GamePicture& picture = pictures[static_cast<size_t>(i)];
            SCOPED_TRACE(picture.name + " resource set " + std::to_string(resourceSet));
            const std::vector<int> frames = Frames(picture, resourceSet, picture.frameHeight[scale]);
            ASSERT_EQ(frames.size(), 2u + 4u * picture.frames);
            EXPECT_EQ(frames[0], picture.frameWidth[scale]);
            EXPECT_EQ(frames[1], picture.frameHeight[scale] * picture.frames);
            for (int n = 0; n < picture.frames; ++n)
            {
                SCOPED_TRACE("frame " + std::to_string(n));
                const int colour = static_cast<int>(DataBuilder::GamePictureColour(i, n, scale));
                const OuterSides* sides = PanelPieceSides(picture.name, n);
                const int style = picture.name == "Ui/PanelCorners" && DataBuilder::GamePanelTabEndStyle(n) >= 0 ? DataBuilder::GamePanelTabEndStyle(n) : n / 4;
                const int fill = sides != nullptr ? static_cast<int>(DataBuilder::kGamePanelFills[scale][style]) : colour;
                const bool topRightOuter = sides == nullptr || sides->top || sides->right;
                const bool bottomLeftOuter = sides == nullptr || sides->bottom || sides->left;
                EXPECT_EQ(frames[2 + 4 * n], static_cast<int>(DataBuilder::kGamePictureMarker)) << "the marker, top left";
                if ((picture.name == "CheckMarks" && n == 1) || DataBuilder::GamePictureClearAround(picture.name))
                {
                    // The tick, drawn over the box, the stones and the table's marks: clear
                    // around them.
                    EXPECT_EQ(frames[3 + 4 * n], 0) << "top right";
                    EXPECT_EQ(frames[4 + 4 * n], 0) << "bottom left";
                }
                else
                {
                    EXPECT_EQ(frames[3 + 4 * n], topRightOuter ? colour : fill) << "top right: a mirrored draw moves the marker here";
                    EXPECT_EQ(frames[4 + 4 * n], bottomLeftOuter ? colour : fill) << "bottom left";
                    EXPECT_EQ(frames[5 + 4 * n], fill) << "centre";
                }
                EXPECT_TRUE(colours.insert(DataBuilder::GamePictureColour(i, n, scale)).second) << "every frame its own colour";
            }
        }
    }
}

// The unprefixed root (resource set 0) holds no UI picture: the load answers nothing and its
// error names the picture.
TEST_F(PicturesTest, AMissingPictureIsAnErrorNamingIt)
{
    const DataBuilder::GamePicture& picture = DataBuilder::GamePictures()[0];
    ASSERT_FALSE(picture.packed);
    LogCapture log;
    EXPECT_TRUE(Frames(picture, 0, picture.frameHeight[0]).empty());
    EXPECT_TRUE(log.Contains(picture.name)) << "the error names the picture";
}
