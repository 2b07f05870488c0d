// The variant choice screen on the host level's controller (320 x 240, scale 1: the buttons'
// areas are 60 x 60 at (160 - 80, 100) and (160 + 20, 100)): touches and what the choice stores
// (option 4 of the options record, read back from the preferences) and selects (the painter's
// tile labels), the options record itself, the drawing, and the drawing without its pictures.
#include "tests/Game/Controller/HostTestLevel.h"

namespace VariantChoiceCases
{
using VariantChoiceTest = HostLevelTest;

MonoClass* ChoiceFlow() { return ProbeClass("ScreenFlowProbe"); }

MonoArray* Ints(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::vector<std::string> ChoiceTouch(const std::vector<int>& events)
{
    return StringArray(CallStatic(ChoiceFlow(), "Touch", {Ints(events)}));
}
}

using namespace VariantChoiceCases;

// Events {kind, x, y}: 0 press, 1 move while held, 2 release. { option 4 stored (-1 no record),
// the button under the finger after each event, the painter's labels (count, label 0, label 14),
// the login screen's flag }.
TEST_F(VariantChoiceTest, AReleaseOnAButtonChoosesItsVariantAndSlidingOffChoosesNothing)
{
    const std::vector<std::string> labels = StringArray(CallStatic(ChoiceFlow(), "LabelSets", {}));
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[4], "27 27");
    EXPECT_EQ(labels[1], labels[3]) << "label 14 is the same in both sets";
    EXPECT_NE(labels[0], labels[2]);
    const std::string first = "27 " + labels[0] + " " + labels[1], second = "27 " + labels[2] + " " + labels[3];

    const struct
    {
        const char* name;
        std::vector<int> events;
        std::vector<std::string> expected;
    } cases[] = {
        {"release on the left", {0, 110, 130, 2, 110, 130}, {"1", "0 -1", second, "chosen"}},
        {"release on the right", {0, 210, 130, 2, 210, 130}, {"0", "1 -1", first, "chosen"}},
        {"press, slide off, release", {0, 110, 130, 1, 160, 200, 2, 160, 200}, {"-1", "0 -1 -1", "null", "open"}},
        {"slide off and back on", {0, 110, 130, 1, 160, 200, 1, 110, 130, 2, 110, 130}, {"1", "0 -1 0 -1", second, "chosen"}},
        {"slide onto the other button", {0, 110, 130, 1, 210, 130, 2, 210, 130}, {"0", "0 1 -1", first, "chosen"}},
        {"edges of the left button", {0, 80, 100, 2, 140, 160}, {"1", "0 -1", second, "chosen"}},
        {"between the buttons", {0, 160, 130, 2, 160, 130}, {"-1", "-1 -1", "null", "open"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChoiceTouch(c.events), c.expected);
    }
}

// Written: the volume, then the five values, one byte each, as upper-case hex. Read: a value
// other than 0 and 1 reads as 0, missing bytes as 0.
TEST_F(VariantChoiceTest, TheOptionsRecordIsTheVolumeAndFiveValues)
{
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {{"0A0000000001", "10 0 0 0 0 1"}, {"1E0205FF0101", "30 0 0 0 1 1"}, {"14", "20 0 0 0 0 0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        const std::vector<std::string> r = StringArray(CallStatic(ChoiceFlow(), "OptionsRecord", {NewString(c.stored)}));
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0], "460100010001");
        EXPECT_EQ(r[1], c.read);
    }
}

// White over the logical screen, then the highlight under the pressed button (80 below... 40 x
// scale below the centre line, under the button of the pressed choice), then frame 1 left and
// frame 0 right of the centre, all centred on their points (anchor 3).
TEST_F(VariantChoiceTest, TheScreenIsWhiteWithTheTwoButtonsAndTheHighlightUnderThePressedOne)
{
    for (int pressed : {-1, 0, 1})
    {
        SCOPED_TRACE(pressed);
        int choice = pressed;
        const std::vector<std::string> lines = StringArray(CallStatic(ChoiceFlow(), "ChoicePaint", {&choice}));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "screen 320 240 160 120 1");
        std::vector<std::string> expected = {"colour FFFFFF", "fill 0 0 320 240"};
        if (pressed != -1)
            expected.push_back("region highlight 0 " + std::to_string(160 - 50 + 100 * pressed) + " 160 3");
        expected.push_back("region buttons 72 110 120 3");
        expected.push_back("region buttons 0 210 120 3");
        expected.push_back(lines.back());
        EXPECT_EQ(lines, expected);
    }
}

// Pictures the resources lack: each named in an error line, the screen still white, nothing
// thrown out of the paint.
TEST_F(VariantChoiceTest, MissingPicturesAreLoggedByNameAndTheScreenIsDrawnWithoutThem)
{
    LogCapture log;
    EXPECT_EQ(StringArray(CallStatic(ChoiceFlow(), "ChoicePaintWithoutPictures", {})),
              (std::vector<std::string>{"colour FFFFFF", "fill 0 0 320 240", "done"}));
    EXPECT_EQ(log.CountContaining("Image resource Ui/VariantButtons is missing or empty"), 1u);
    EXPECT_EQ(log.CountContaining("Image resource Ui/VariantHighlight is missing or empty"), 1u);
}
