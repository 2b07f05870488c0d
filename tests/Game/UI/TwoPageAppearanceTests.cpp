// The appearance screen and the painters' two-page input step (probe AppearanceProbe): each hit
// rectangle of both painters at its corners and just outside, the choice's wrap between 0 and 1,
// empty and short lists keeping the worn item, a variant switch resetting the choice, the panel's
// size and the new look's items when shown, and the server's refusal.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace appearance_tests
{
class AppearanceTest : public ScreensFrameTest
{
protected:
    void TearDown() override
    {
        CallStatic(ProbeClass("AppearanceProbe"), "Restore", {});
        ScreensFrameTest::TearDown();
    }
};

MonoObject* AppearanceCall(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("AppearanceProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result;
}

std::string AppearanceText(MonoObject* value)
{
    return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
}

MonoArray* AppearanceInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// The probe's fixture: the strip menu's origin, strip height and Font3's line height.
const int kMenuX = 40, kMenuY = 30, kStrip = 24, kLine3 = 14;

struct Rect
{
    const char* name;
    int x, y, w, h;
};

// The four targets in the order the step tests them, at the scale.
std::vector<Rect> Targets(int s)
{
    const int mw = 150 * s, mid = kMenuX + mw / 2;
    if (s == 2)
        return {{"tab 1", mid - 81, kMenuY + kStrip + 15, 80, 60},
                {"tab 2", mid + 1, kMenuY + kStrip + 15, 80, 60},
                {"left arrow", mid - 130, kMenuY + kStrip + 90, 80, 80},
                {"right arrow", mid + 50, kMenuY + kStrip + 90, 80, 80}};
    const int arrowY = kMenuY + kStrip + 20 + kLine3 / 2 + 15;
    return {{"tab 1", mid - 42, kMenuY + kStrip + 5, 40, 30},
            {"tab 2", mid, kMenuY + kStrip + 5, 40, 30},
            {"left arrow", mid - 65, arrowY, 40, 50},
            {"right arrow", mid + 25, arrowY, 40, 50}};
}

// Before the step: variant 0 (a marker), choice 1 not yet applied, the variant-1 look worn.
const std::string kUntouched = "variant 0 page 0 choice 1 flash 0,0 pending 1 look 1 items 8 5 1";

std::string Outcome(const std::string& target)
{
    if (target == "tab 1")
        return "variant 1 page 0 choice 0 flash 0,0 pending 1 look 1 items 8 5 1";
    if (target == "tab 2")
        return "variant 2 page 0 choice 0 flash 0,0 pending 1 look 2 items 8 5 3";
    if (target == "left arrow")
        return "variant 0 page 1 choice 0 flash 5,0 pending 0 look 1 items 8 5 1";
    if (target == "right arrow")
        return "variant 0 page 1 choice 0 flash 0,5 pending 0 look 1 items 8 5 1";
    return kUntouched;
}

std::string Press(int s, int x, int y, int pending)
{
    return AppearanceText(AppearanceCall("Press", {&s, &x, &y, &pending}));
}

TEST_F(AppearanceTest, EachTargetOfTheTwoPageStepActsOnItsRectangleEdgesIncludedAtBothScales)
{
    for (int s : {1, 2})
        for (const Rect& r : Targets(s))
        {
            SCOPED_TRACE(std::string("scale ") + std::to_string(s) + " " + r.name);
            const struct
            {
                const char* where;
                int x, y;
                bool inside;
            } points[] = {
                {"top left", r.x, r.y, true},
                {"top right", r.x + r.w, r.y, true},
                {"bottom left", r.x, r.y + r.h, true},
                {"bottom right", r.x + r.w, r.y + r.h, true},
                {"left of it", r.x - 1, r.y + r.h / 2, false},
                {"right of it", r.x + r.w + 1, r.y + r.h / 2, false},
                {"above it", r.x + r.w / 2, r.y - 1, false},
                {"below it", r.x + r.w / 2, r.y + r.h + 1, false},
            };
            for (const auto& p : points)
            {
                SCOPED_TRACE(p.where);
                EXPECT_EQ(Press(s, p.x, p.y, 1), p.inside ? Outcome(r.name) : kUntouched);
            }
            // Without a pending press nothing acts, also inside.
            const std::string idle = "variant 0 page 0 choice 1 flash 0,0 pending 0 look 1 items 8 5 1";
            EXPECT_EQ(Press(s, r.x + r.w / 2, r.y + r.h / 2, 0), idle);
        }
}

TEST_F(AppearanceTest, TheChoiceWrapsBetweenZeroAndOneAndShortOrEmptyListsKeepTheWornItem)
{
    struct Case
    {
        const char* name;
        int variant, start;
        std::vector<int> steps;
        std::vector<std::string> items;  // after each step
    };
    // Variant 1: kind 50 has two templates (1, 2), kind 20 one (5; 6 is held back), kind 10
    // none (the worn 8 stays). Variant 2: kind 50 one (3), kind 10 two (8, 9).
    const Case cases[] = {
        {"variant 1 up", 1, 0, {1, 1, 1}, {"8 5 2", "8 5 1", "8 5 2"}},
        {"variant 1 down", 1, 0, {-1, -1, -1}, {"8 5 2", "8 5 1", "8 5 2"}},
        {"variant 1 from 1", 1, 1, {1, -1}, {"8 5 1", "8 5 2"}},
        {"variant 2 up", 2, 0, {1, 1}, {"9 5 3", "8 5 3"}},
        {"variant 2 down", 2, 0, {-1, -1}, {"9 5 3", "8 5 3"}},
    };
    for (int s : {1, 2})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(s) + " " + c.name);
            int scale = s, variant = c.variant, start = c.start;
            const std::vector<std::string> got = StringArray(AppearanceCall("Steps", {&scale, &variant, &start, AppearanceInts(c.steps)}));
            ASSERT_EQ(got.size(), c.steps.size());
            int choice = c.start;
            for (size_t i = 0; i < got.size(); ++i)
            {
                choice = (choice + c.steps[i] + 2) % 2;
                EXPECT_EQ(got[i], "variant " + std::to_string(c.variant) + " page 0 choice " + std::to_string(choice) + " flash 0,0 pending 0 look " +
                                      std::to_string(c.variant) + " items " + c.items[i])
                    << "step " << i;
            }
        }
}

TEST_F(AppearanceTest, SwitchingTheVariantResetsTheChoiceToZeroAndAppliesIt)
{
    struct Case
    {
        int from, to;
        const char* expected;
    };
    const Case cases[] = {
        // Choice 1 of variant 1 wore 2; variant 2's choice 0 is 3 (and 8 of kind 10).
        {1, 2, "variant 2 page 0 choice 0 flash 0,0 pending 0 look 2 items 8 5 3"},
        // Choice 1 of variant 2 wore 9; variant 1 has no kind 10, so 9 stays.
        {2, 1, "variant 1 page 0 choice 0 flash 0,0 pending 0 look 1 items 9 5 1"},
    };
    for (const Case& c : cases)
        for (int s : {1, 2})
        {
            SCOPED_TRACE(std::to_string(s) + ": " + std::to_string(c.from) + " to " + std::to_string(c.to));
            int scale = s, from = c.from, to = c.to;
            EXPECT_EQ(AppearanceText(AppearanceCall("SwitchVariant", {&scale, &from, &to})), c.expected);
        }
}

TEST_F(AppearanceTest, ShowingOpensThePanelAtItsScalesSizeAndDressesTheNewLook)
{
    for (int s : {1, 2})
    {
        SCOPED_TRACE(s);
        int scale = s;
        const std::string got = AppearanceText(AppearanceCall("Show", {&scale}));
        const std::string head = "menu " + std::string(s == 2 ? "300 x 330" : "150 x 170") + " count 1 soft -1 caption 'Your look' current 1 middle 'Done' id 0 sheet " +
                                 (s == 2 ? "67 40" : "32 20") + " facing 0 | variant 1 page 0 choice 0 flash 0,0 pending 0 look 1 items ";
        // The worn 8 5 1, then a random one of kind 10 (none), of kind 20 (5), the fixed 4, a
        // random one of kind 50 (1 or 2) and the fixed 0; sorted by layer, the untemplated
        // items keeping their places.
        EXPECT_TRUE(got == head + "8 5 5 1 4 1 0" || got == head + "8 5 5 1 4 2 0") << got;
    }
}

// (The acceptance opens the world map, which needs the host level: AppearanceRequestTests.)
TEST_F(AppearanceTest, TheServersRefusalShowsItsTextOverTheScreen)
{
    for (int s : {1, 2})
    {
        SCOPED_TRACE(s);
        int scale = s;
        bool refused = false;
        EXPECT_EQ(AppearanceText(AppearanceCall("Saved", {&scale, &refused})),
                  "box 'Your look could not be saved. Please choose again.' mode 0 current AppearanceScreen");
    }
}

// Each tab caption, centred where the panel draws it, stays on its own tab: the tabs are 67
// (scale 1: 32) wide and centred at mw/2 -+ 41 (21), the captions at mw/2 -+ 42 (-22, +21).
TEST_F(AppearanceTest, EachTabCaptionStaysOnItsTabAtBothScales)
{
    struct CaptionPlace
    {
        int scale, tabWidth, tabCentre[2], captionCentre[2];
    };
    const CaptionPlace places[] = {{2, 67, {-41, 41}, {-42, 42}}, {1, 32, {-21, 21}, {-22, 21}}};
    for (const CaptionPlace& place : places)
    {
        SCOPED_TRACE(place.scale);
        int scale = place.scale;
        const std::vector<int32_t> widths = IntArray(AppearanceCall("CaptionWidths", {&scale}));
        ASSERT_EQ(widths.size(), 2u);
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_GT(widths[i], 0);
            const int left = place.captionCentre[i] - widths[i] / 2, right = left + widths[i];
            EXPECT_GE(left, place.tabCentre[i] - place.tabWidth / 2) << "width " << widths[i];
            EXPECT_LE(right, place.tabCentre[i] + place.tabWidth / 2) << "width " << widths[i];
        }
    }
}
}  // namespace appearance_tests
