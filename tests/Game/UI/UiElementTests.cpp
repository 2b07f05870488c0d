// The map's marker elements (UiElement.Paint, probe MarkerElementProbe) over the list screen's
// marker data, on a surface that records each picture draw as "<picture> <frame> at x,y
// a<anchor> t<transform>": the drawing of each kind at both display scales, the camera test of
// the negative kinds and the marker icons of the two position lists.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Screens/ScreensFrameTest.h"

namespace markerelements
{
using UiElementTest = ScreensFrameTest;

std::string Text(MonoObject* value)
{
    return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
}

MonoObject* Call(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("MarkerElementProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result;
}

std::vector<std::string> Kinds(int state)
{
    return StringArray(Call("Kinds", {&state}));
}

// Kinds 0, -1, -2, -3, -4, -5, -6, -9 and 3 at (100, 50) scaled by s; "walker" and "status"
// say whether the list screen shows its walker (frame 3) and sets both status values, t is the
// walker's transform.
std::vector<std::string> Expected(int s, bool walker, bool status, int t)
{
    const std::string at = " at " + std::to_string(100 * s) + "," + std::to_string(50 * s);
    return {
        "0: icon243 0" + at + " a33 t0",
        "-1: nothing",
        walker ? "-2: walker 3" + at + " a3 t" + std::to_string(t) : "-2: nothing",
        "-3: image 0" + at + " a40 t0",
        "-4: nothing",
        "-5: second 0" + at + " a3 t0" + (status ? " | second 2" + at + " a3 t0" : ""),
        "-6: first 0" + at + " a3 t0" + (status ? " | first 1" + at + " a3 t0" : ""),
        "-9: nothing",
        "3: nothing",
    };
}

std::vector<std::string> BothScales(bool walker, bool status, int t)
{
    std::vector<std::string> all = Expected(1, walker, status, t);
    const std::vector<std::string> two = Expected(2, walker, status, t);
    all.insert(all.end(), two.begin(), two.end());
    return all;
}
}

using markerelements::UiElementTest;

// Each kind's drawing at its position times the scale: icon 243 standing on the point for 0, the
// walker (mirrored when the player faces left) only while the list screen shows it, the marker
// image by its bottom right corner, the sheets' first frame centred plus their second frame once
// the status is set; -1, -4, -9 and positive kinds draw nothing.
TEST_F(UiElementTest, EachMarkerKindDrawsItsPictureAtItsScaledPosition)
{
    EXPECT_EQ(markerelements::Kinds(0), markerelements::BothScales(false, false, 0));
    EXPECT_EQ(markerelements::Kinds(1), markerelements::BothScales(true, true, 0));
    EXPECT_EQ(markerelements::Kinds(2), markerelements::BothScales(true, true, 2));
}

// A negative kind is skipped once its right edge lies left of the camera (x 100) or its left edge
// right of the camera's view (420); kind 0 is drawn wherever it is.
TEST_F(UiElementTest, NegativeKindsOutsideTheCamerasViewAreSkipped)
{
    const struct
    {
        const char* name;
        int kind, x;
        const char* expected;
    } cases[] = {
        {"right edge one left of the camera", -6, 89, "skipped"},
        {"right edge on the camera", -6, 90, "drawn"},
        {"left edge on the view's right end", -6, 430, "drawn"},
        {"left edge one past it", -6, 431, "skipped"},
        {"the image kind likewise", -3, 89, "skipped"},
        {"kind 0 far left", 0, 0, "drawn"},
        {"kind 0 far right", 0, 2000, "drawn"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int kind = c.kind, x = c.x;
        EXPECT_EQ(markerelements::Text(markerelements::Call("Culled", {&kind, &x})), c.expected);
    }
}

// The records at the element's point draw their type's first icon in list order; the first whose
// type has an entity with a count above 0 also draws the second icon and ends the walk. Kind -8
// reads the first list, -7 the second.
TEST_F(UiElementTest, MarkerIconsFollowThePositionRecordsUntilACountedType)
{
    const std::string i31 = "icon31 0 at 100,50 a3 t0", i32 = "icon32 0 at 100,50 a3 t0", i41 = "icon41 0 at 100,50 a3 t0",
                      i42 = "icon42 0 at 100,50 a3 t0";
    const struct
    {
        const char* name;
        int type, count;
        std::string drawn;
    } cases[] = {
        {"the first type counted: the walk ends there", 7, 1, i31 + " | " + i32},
        {"the second type counted", 8, 1, i31 + " | " + i41 + " | " + i42},
        {"a count of 0 counts nothing", 7, 0, i31 + " | " + i41},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int type = c.type, count = c.count;
        EXPECT_EQ(markerelements::Text(markerelements::Call("Icons", {&type, &count})), c.drawn + " || " + c.drawn + " || nothing");
    }
}
