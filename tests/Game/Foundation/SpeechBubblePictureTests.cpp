// The speech bubble's pictures (tools/databuilder/GameSharedPictures.h): the controller's shared
// pictures load both styles' corner sheets and tails from the UI pack at both resource sets, and
// a bubble painted in the engine shows its rounded corners and its tail
// (BubblePictureProbe).
#include "tests/Game/Foundation/GameFrameTest.h"
#include "tests/Game/GameTestModule.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
MonoClass* BubblePictures() { return ProbeClass("BubblePictureProbe"); }

std::string BubbleText(MonoObject* value)
{
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

using SpeechBubblePictureTest = GameFrameTest;
}

TEST_F(SpeechBubblePictureTest, BothStylesCornersAndTailsLoadAtBothResourceSets)
{
    for (int set = 1; set <= 2; ++set)
    {
        SCOPED_TRACE("resource set " + std::to_string(set));
        EXPECT_EQ(BubbleText(CallStatic(BubblePictures(), "Load", {&set})),
                  "corners 8 x 8 frames 4, tail 12 x 8; corners 8 x 8 frames 4, tail 12 x 8, corner size 8");
    }
}

// Style 1 over the black screen: outside each rounded corner black, inside it the cream fill,
// the orange border along the straight edges and the arcs; the tail hangs below the anchor,
// cream inside, orange along its slopes, black beside it.
TEST_F(SpeechBubblePictureTest, ABubbleShowsRoundedCornersAndItsTail)
{
    int set = 1;
    CallStatic(BubblePictures(), "Load", {&set});
    const int ax = 160, ay = 120;
    int x = ax, y = ay;
    const std::vector<int32_t> frame = IntArray(CallStatic(BubblePictures(), "Stage", {&x, &y, NewString("hi")}));
    ASSERT_EQ(frame.size(), 4u);
    const int left = frame[0], top = frame[1], w = frame[2], h = frame[3];
    ASSERT_GE(w, 30);
    ASSERT_GE(h, 18);
    Frame();
    const PNGReadBack shot = Screenshot("game-bubble-pictures");
    const RGB fill = TextureRGB(0xFFF1CC), border = TextureRGB(0xE43A00);
    ExpectPixels(shot, {
                           // The four corners' outer pixels are outside the arcs.
                           {left, top, kBlack},
                           {left + w - 1, top, kBlack},
                           {left, top + h - 1, kBlack},
                           {left + w - 1, top + h - 1, kBlack},
                           // Inside each corner piece, the fill.
                           {left + 4, top + 4, fill},
                           {left + w - 5, top + 4, fill},
                           {left + 4, top + h - 5, fill},
                           {left + w - 5, top + h - 5, fill},
                           // The arcs' rim next to the straight border lines.
                           {left + 7, top, border},
                           {left, top + 7, border},
                           // The straight edges and the middle.
                           {left + w / 2, top + 2, fill},
                           {left, top + h / 2, border},
                           {left + w - 1, top + h / 2, border},
                           {left + w / 2, top + h / 2 - 5, fill},
                           // The tail below the anchor: fill, a slope's border, black beside it.
                           {ax, ay + 1, fill},
                           {ax - 6, ay + 1, kBlack},
                           {ax + 5, ay + 1, kBlack},
                           {ax - 4, ay + 1, border},
                           {ax, ay + 8, kBlack},
                       });
}
