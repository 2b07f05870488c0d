// Text elements: what each constructor leaves and the marquee's scroll, jump back and rest.
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <vector>

namespace text_element_tests
{
using TextElementTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("ElementProbe"); }

std::vector<int32_t> Marquee(int width, int visible, int calls)
{
    return IntArray(CallStatic(Probe(), "Marquee", {&width, &visible, &calls}));
}

TEST_F(TextElementTest, TheMarqueeScrollsToTheEndJumpsBackAndRestsTwentyCalls)
{
    struct Case
    {
        const char* name;
        int width, visible;
    };
    const Case cases[] = {{"150 in 100", 150, 100}, {"101 in 100", 101, 100}, {"300 in 64", 300, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int range = c.width - c.visible;
        const int calls = 2 * (range + 21);
        std::vector<int32_t> expected;
        int offset = 0;
        for (int i = 0; i < calls; ++i)
        {
            offset += 1;
            if (offset > range)
                offset = -20;
            expected.push_back(offset);
        }
        expected.push_back(0);
        const std::vector<int32_t> actual = Marquee(c.width, c.visible, calls);
        EXPECT_EQ(actual, expected);
    }
    // The case as stated: 1 .. 50, then -20, back at 0 twenty calls later.
    const std::vector<int32_t> offsets = Marquee(150, 100, 71);
    ASSERT_EQ(offsets.size(), 72u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(offsets[i], i + 1);
    EXPECT_EQ(offsets[50], -20);
    EXPECT_EQ(offsets[70], 0);
}

TEST_F(TextElementTest, ATextNoWiderThanItsSpaceJumpsBackOnTheFirstCall)
{
    EXPECT_EQ(Marquee(100, 100, 1), (std::vector<int32_t>{-20, 0}));
    // Narrower still: every call is past the end, so it stays at its start.
    EXPECT_EQ(Marquee(40, 100, 2), (std::vector<int32_t>{-20, -20, 0}));
}

TEST_F(TextElementTest, EachConstructorLeavesItVisibleWithAStepOfOne)
{
    EXPECT_EQ(IntArray(CallStatic(Probe(), "Made", {})),
              (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 1, 1, 0, 42, 0, 0, 1, 1, 0, 0, 7, 9}));
}
}  // namespace text_element_tests
