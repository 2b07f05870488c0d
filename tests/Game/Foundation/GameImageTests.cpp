// GameImage in the player's engine: failures give an error line and null, undecodable bytes the
// engine's placeholder, region copies keep the orientation (and mirror), and the request slot
// serves other threads through the pump.
#include "tests/Game/Foundation/GameFrameTest.h"
#include "tests/Support/EncodedImages.h"
#include "tests/Support/LogCapture.h"

namespace
{
using GameImageTest = GameFrameTest;

MonoClass* Images() { return ProbeClass("ImageProbe"); }

// A 5 x 3 RGB PNG written with libpng.
std::vector<uint8_t> SmallPNG()
{
    EncodedImages::PNGDescription png;
    png.width = 5;
    png.height = 3;
    png.colorType = 2;
    png.bitDepth = 8;
    png.rows.assign(3 * 15, 200);
    const EncodedImages::Bytes bytes = EncodedImages::WritePNG(png);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
}

TEST_F(GameImageTest, MissingOrEmptyInputGivesAnErrorLineAndNull)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Images(), "Load", {NewString("no such image")})), (std::vector<int32_t>{-1, -1}));
    EXPECT_TRUE(log.Contains("no such image")) << "the error line names the resource";
    log.Clear();
    EXPECT_EQ(IntArray(CallStatic(Images(), "FromBytes", {NewByteArray({})})), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(log.Count(), 1u);
    log.Clear();
    EXPECT_EQ(IntArray(CallStatic(Images(), "FromBytes", {nullptr})), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(log.Count(), 1u);
}

// Bytes that are no image leave the engine's 8 x 8 placeholder: the decoder's answer is not
// checked. A real PNG gives its own size; an empty image has none.
TEST_F(GameImageTest, DecodedBytesGiveTheirSizeAndUndecodableOnesThePlaceholder)
{
    EXPECT_EQ(IntArray(CallStatic(Images(), "FromBytes", {NewByteArray({1, 2, 3, 4, 5, 6, 7, 8, 9})})), (std::vector<int32_t>{8, 8}));
    EXPECT_EQ(IntArray(CallStatic(Images(), "FromBytes", {NewByteArray(SmallPNG())})), (std::vector<int32_t>{5, 3}));
    EXPECT_EQ(IntArray(CallStatic(Images(), "Empty", {})), (std::vector<int32_t>{0, 0}));
}

// The source's pixel (x, row from the bottom) holds red x and green row. A 3-wide region at
// x = 10, y = 1 of height 2 of the 4-row source starts at baseY = 4 - 1 - 2 = 1.
TEST_F(GameImageTest, RegionCopiesTakeRowsFromBaseYAndMirrorTheColumns)
{
    const struct
    {
        const char* name;
        int transform;
        std::vector<int32_t> expected;   // (red, green) per pixel, rows from the bottom, then size
    } cases[] = {
        {"mirrored", 2, {12, 1, 11, 1, 10, 1, 12, 2, 11, 2, 10, 2, 3, 2}},
        {"plain", 0, {10, 1, 11, 1, 12, 1, 10, 2, 11, 2, 12, 2, 3, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = 10, y = 1, width = 3, height = 2, transform = c.transform;
        EXPECT_EQ(IntArray(CallStatic(Images(), "Region", {&x, &y, &width, &height, &transform})), c.expected);
    }
}

// Each request kind made from a worker thread comes back with the pumped result, and the slot
// is idle afterwards.
TEST_F(GameImageTest, WorkerRequestsReturnThePumpedResult)
{
    const std::vector<uint8_t> garbage = {9, 9, 9, 9};
    const struct
    {
        const char* name;
        int kind;
        std::vector<int32_t> expected;   // width, height, slot state
    } cases[] = {
        {"empty", 2, {0, 0, 0}}, {"load of a missing resource", 3, {-1, -1, 0}}, {"from bytes", 4, {8, 8, 0}},
        {"region", 5, {2, 3, 0}}, {"sized", 6, {5, 7, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int kind = c.kind;
        EXPECT_EQ(IntArray(CallStatic(Images(), "FromWorker", {&kind, NewByteArray(garbage)})), c.expected);
    }
}

TEST_F(GameImageTest, ABusySlotRefusesASecondRequest)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Images(), "BusySlot", {})), (std::vector<int32_t>{-1, -1, 3, 3, 0}));
    EXPECT_EQ(log.Count(), 1u);
}

// The first worker's image is made, and a second worker asks before the first has looked at the
// slot again: the slot is still held for the first, so the second is refused and the first
// takes its own image.
TEST_F(GameImageTest, AServedImageGoesToItsOwnRequester)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Images(), "ServedInTurn", {})), (std::vector<int32_t>{3, 3, -1, -1, 0}));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("refused"));
}

// 500 polls of 5 ms without a pump: null, an error line, and the slot idle again.
TEST_F(GameImageTest, AnUnpumpedRequestTimesOutAndResetsTheSlot)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Images(), "Unpumped", {})), (std::vector<int32_t>{-1, -1, 0}));
    EXPECT_EQ(log.Count(), 1u);
}
