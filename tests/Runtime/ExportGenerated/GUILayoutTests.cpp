// The automatic layout run from compiled managed code on small trees: the measuring passes'
// sizes, collapsed margins and stretch sums, the placing passes' shares of the room and their
// rounding, the entries' and groups' options, the scroll group, the pass driver over the screen
// and the window groups, and the space style.
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// One child of a probe-built group: bounds, stretch weights, margins (from its style) and kind.
struct LayoutChild
{
    float minWidth, maxWidth, minHeight, maxHeight;
    int stretchWidth = 0, stretchHeight = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    enum Kind { kPlain = 0, kSpacer = 1, kGroup = 2 } kind = kPlain;
};

LayoutChild LayoutSized(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    LayoutChild c;
    c.minWidth = minWidth;
    c.maxWidth = maxWidth;
    c.minHeight = minHeight;
    c.maxHeight = maxHeight;
    return c;
}
LayoutChild LayoutMargins(LayoutChild c, int left, int right, int top, int bottom)
{
    c.left = left;
    c.right = right;
    c.top = top;
    c.bottom = bottom;
    return c;
}
LayoutChild LayoutStretching(LayoutChild c, int width, int height)
{
    c.stretchWidth = width;
    c.stretchHeight = height;
    return c;
}
LayoutChild LayoutSpacer(float width, float height)
{
    LayoutChild c = LayoutSized(width, width, height, height);
    c.kind = LayoutChild::kSpacer;
    return c;
}

// What the probe reads of an entry.
struct LayoutEntry
{
    float minWidth, maxWidth, minHeight, maxHeight;
    float x, y, width, height;
    float stretchWidth, stretchHeight;
    float marginLeft, marginRight, marginTop, marginBottom;
};

// A style's look: paddings, fixed sizes, stretch flags.
struct LayoutLook
{
    int left = 0, right = 0, top = 0, bottom = 0;
    float fixedWidth = 0, fixedHeight = 0;
    bool stretchWidth = false, stretchHeight = false;
};

LayoutLook LayoutPadded(int left, int right, int top, int bottom)
{
    LayoutLook look;
    look.left = left;
    look.right = right;
    look.top = top;
    look.bottom = bottom;
    return look;
}

enum LayoutPass { kMeasureWidth = 0, kMeasureHeight = 1, kPlaceHorizontally = 2, kPlaceVertically = 3 };

class GUILayoutTest : public InsideOnGUITest
{
protected:
    void TearDown() override
    {
        if (m_OwnScreen)
            ReleaseScreenManager();
        InsideOnGUITest::TearDown();
    }

    MonoObject* Layout(const char* method, void** arguments, int count)
    {
        MonoObject* result = Probe("GUILayoutProbe", method, arguments, count);
        EXPECT_EQ(raised, "") << method;
        return result;
    }

    // A managed style with the look (written into its engine record).
    MonoObject* Style(const LayoutLook& look)
    {
        MonoObject* style = NewStyle();
        GUIStyle* record = GetNativeRecord<GUIStyle>(style);
        record->Padding() = {look.left, look.right, look.top, look.bottom};
        record->m_FixedWidth = look.fixedWidth;
        record->m_FixedHeight = look.fixedHeight;
        record->m_StretchWidth = look.stretchWidth;
        record->m_StretchHeight = look.stretchHeight;
        return style;
    }

    // A group of the children; style null: the empty style.
    MonoObject* Group(bool vertical, MonoObject* style, float spacing, const std::vector<LayoutChild>& children)
    {
        std::vector<float> fields;
        for (const LayoutChild& c : children)
        {
            const float each[] = {c.minWidth, c.maxWidth, c.minHeight, c.maxHeight, float(c.stretchWidth), float(c.stretchHeight),
                                  float(c.left), float(c.right), float(c.top), float(c.bottom), float(c.kind)};
            fields.insert(fields.end(), std::begin(each), std::end(each));
        }
        MonoArray* array = Floats(static_cast<int>(fields.size()));
        float* elements = static_cast<float*>(ScriptingArrayElements(array, sizeof(float)));
        for (float value : fields)
            *elements++ = value;
        MonoBoolean isVertical = vertical;
        void* arguments[] = {&isVertical, style, &spacing, array};
        return Layout("Group", arguments, 4);
    }

    MonoObject* ChildAt(MonoObject* group, int index)
    {
        void* arguments[] = {group, &index};
        return Layout("ChildAt", arguments, 2);
    }

    void Run(MonoObject* entry, LayoutPass pass, float a = 0, float b = 0)
    {
        int which = pass;
        void* arguments[] = {entry, &which, &a, &b};
        Layout("Pass", arguments, 4);
    }

    LayoutEntry Read(MonoObject* entry)
    {
        MonoArray* result = Floats(14);
        void* arguments[] = {entry, result};
        Layout("ReadEntry", arguments, 2);
        const std::vector<float> v = ::BindingsProbeTest::Read(result);
        return LayoutEntry{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13]};
    }

    // Options of the kinds with the values; answers the name of the exception type they raised
    // ("" for none).
    std::string TakeOptions(MonoObject* entry, const std::vector<int>& kinds, const std::vector<float>& values, bool wrongBox = false)
    {
        MonoArray* kindArray = ScriptingArrayNew(mono_get_int32_class(), static_cast<int>(kinds.size()));
        int32_t* k = static_cast<int32_t*>(ScriptingArrayElements(kindArray, sizeof(int32_t)));
        for (int kind : kinds)
            *k++ = kind;
        MonoArray* valueArray = Floats(static_cast<int>(values.size()));
        float* v = static_cast<float*>(ScriptingArrayElements(valueArray, sizeof(float)));
        for (float value : values)
            *v++ = value;
        MonoBoolean wrong = wrongBox;
        void* arguments[] = {entry, kindArray, valueArray, &wrong};
        return StringOrNull(Layout("TakeOptionsRaises", arguments, 4));
    }

    void UseScreen(int width, int height)
    {
        if (GetScreenManager() == nullptr)
        {
            InitializeScreenManager();
            m_OwnScreen = true;
        }
        GetScreenManagerIPhone()->SetNativeSize(width, height);
        GetScreenManager()->SetScreenOrientation(1);
    }

private:
    bool m_OwnScreen = false;
};

// The two children of the margin-collapsing examples: 10..30 wide with margins 4 / 6 and 20
// wide with margins 8 / 2 (their heights and vertical margins mirror the widths).
const LayoutChild kLayoutFirst = LayoutMargins(LayoutSized(10, 30, 10, 30), 4, 6, 4, 6);
const LayoutChild kLayoutSecond = LayoutMargins(LayoutSized(20, 20, 20, 20), 8, 2, 8, 2);
}

TEST_F(GUILayoutTest, MeasuringCombinesTheChildrenAlongAndAcrossTheStackingAxis)
{
    struct Case
    {
        const char* name;
        bool vertical;
        bool styled;   // padding left / right 3 / 5 and top / bottom 3 / 5
        float spacing;
        std::vector<LayoutChild> children;
        float minWidth, maxWidth;     // after the width pass
        float minHeight, maxHeight;   // after the height pass
        float marginLeft, marginRight, marginTop, marginBottom;
    };
    const Case cases[] = {
        // Side by side: 10 + 20 + the gap max(6, 8); heights are the largest child's, without
        // margins; the own margin takes the collapsed outer margins.
        {"side by side", false, false, 0, {kLayoutFirst, kLayoutSecond}, 38, 58, 20, 30, 4, 2, 4, 2},
        {"side by side with spacing", false, false, 5, {kLayoutFirst, kLayoutSecond}, 43, 63, 20, 30, 4, 2, 4, 2},
        // A spacer adds its size and keeps the gap of the entries around it.
        {"side by side with a spacer", false, false, 0, {kLayoutFirst, LayoutSpacer(5, 7), kLayoutSecond}, 43, 63, 20, 30, 4, 2, 4, 2},
        // Stacked: widths with margins, less the smallest left and right margins; the heights
        // add up as the widths did side by side.
        {"stacked", true, false, 0, {kLayoutFirst, kLayoutSecond}, 24, 34, 38, 58, 4, 2, 4, 2},
        // A style pads at least its padding, at least the collapsed margins; the own margin
        // stays the style's (zeros).
        {"side by side, styled", false, true, 0, {kLayoutFirst, kLayoutSecond}, 38 + 4 + 5, 58 + 4 + 5, 20 + 4 + 5, 30 + 4 + 5, 0, 0, 0, 0},
        {"stacked, styled", true, true, 0, {kLayoutFirst, kLayoutSecond}, 24 + 4 + 5, 34 + 4 + 5, 38 + 4 + 5, 58 + 4 + 5, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* group = Group(c.vertical, c.styled ? Style(LayoutPadded(3, 5, 3, 5)) : nullptr, c.spacing, c.children);
        Run(group, kMeasureWidth);
        Run(group, kMeasureHeight);
        const LayoutEntry e = Read(group);
        EXPECT_EQ(e.minWidth, c.minWidth);
        EXPECT_EQ(e.maxWidth, c.maxWidth);
        EXPECT_EQ(e.minHeight, c.minHeight);
        EXPECT_EQ(e.maxHeight, c.maxHeight);
        EXPECT_EQ((std::vector<float>{e.marginLeft, e.marginRight, e.marginTop, e.marginBottom}),
                  (std::vector<float>{c.marginLeft, c.marginRight, c.marginTop, c.marginBottom}));
    }
}

TEST_F(GUILayoutTest, StretchWeightsAndFixedSizesOfTheGroupsStyle)
{
    struct Case
    {
        const char* name;
        LayoutLook look;
        std::vector<LayoutChild> children;
        float minWidth, maxWidth, stretchWidth;
    };
    LayoutLook stretching;
    stretching.stretchWidth = true;
    LayoutLook fixed;
    fixed.fixedWidth = 70;
    fixed.stretchWidth = true;
    const Case cases[] = {
        // The children's weights, the spacer's included, add to the group's (a style pads by the
        // outer margins 4 and 2 at least).
        {"weights summed", LayoutLook(), {LayoutStretching(kLayoutFirst, 1, 0), LayoutStretching(LayoutSpacer(5, 5), 2, 0), LayoutStretching(kLayoutSecond, 3, 0)}, 10 + 5 + 28 + 6, 30 + 5 + 28 + 6, 6},
        // A stretching style: its own weight from the start (1), the children's and one more.
        {"stretching style", stretching, {LayoutStretching(kLayoutFirst, 1, 0)}, 10 + 4 + 6, 30 + 4 + 6, 1 + 1 + 1},
        // A fixed width overrides the bounds and stops the stretching.
        {"fixed width", fixed, {LayoutStretching(kLayoutFirst, 1, 0), kLayoutSecond}, 70, 70, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* group = Group(false, Style(c.look), 0, c.children);
        Run(group, kMeasureWidth);
        const LayoutEntry e = Read(group);
        EXPECT_EQ(e.minWidth, c.minWidth);
        EXPECT_EQ(e.maxWidth, c.maxWidth);
        EXPECT_EQ(e.stretchWidth, c.stretchWidth);
    }
}

TEST_F(GUILayoutTest, AnEmptyGroupMeasuresToItsPaddingWhateverItsOptions)
{
    struct Case
    {
        const char* name;
        bool styled;
        std::vector<int> kinds;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"empty style", false, {}, {}},
        {"styled", true, {}, {}},
        {"styled, with sizes set", true, {0, 1}, {80, 60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* group = Group(true, c.styled ? Style(LayoutPadded(3, 5, 2, 7)) : nullptr, 0, {});
        ASSERT_EQ(TakeOptions(group, c.kinds, c.values), "");
        const LayoutEntry before = Read(group);
        Run(group, kMeasureWidth);
        Run(group, kMeasureHeight);
        const LayoutEntry e = Read(group);
        const float horizontal = c.styled ? 8 : 0, vertical = c.styled ? 9 : 0;
        EXPECT_EQ(e.minWidth, horizontal);
        EXPECT_EQ(e.maxWidth, horizontal);
        EXPECT_EQ(e.minHeight, vertical);
        EXPECT_EQ(e.maxHeight, vertical);
        EXPECT_EQ(e.stretchWidth, before.stretchWidth);
        EXPECT_EQ(e.stretchHeight, before.stretchHeight);
    }
}

TEST_F(GUILayoutTest, TheStackingAxisSharesTheRoomByMinimumMaximumAndWeights)
{
    struct Case
    {
        const char* name;
        std::vector<LayoutChild> children;
        float spacing;
        float position, size;
        std::vector<float> expected;   // position and size of each child
    };
    const LayoutChild stretchOne = LayoutStretching(LayoutSized(20, 40, 20, 40), 1, 1), stretchThree = LayoutStretching(LayoutSized(30, 60, 30, 60), 3, 3);
    const Case cases[] = {
        // t = (48 - 38) / (58 - 38) = 0.5: both 20; the second after 20 and the gap 8.
        {"halfway", {kLayoutFirst, kLayoutSecond}, 0, 0, 48, {0, 20, 28, 20}},
        {"at the minimum", {kLayoutFirst, kLayoutSecond}, 0, 0, 38, {0, 10, 18, 20}},
        {"at the maximum", {kLayoutFirst, kLayoutSecond}, 0, 0, 58, {0, 30, 38, 20}},
        {"below the minimum", {kLayoutFirst, kLayoutSecond}, 0, 0, 20, {0, 10, 18, 20}},
        // Spacing comes off the room first and lies between the children.
        {"spacing", {kLayoutFirst, kLayoutSecond}, 4, 0, 56, {0, 20, 32, 20}},
        // Beyond the maximum 100 the 40 left go by weight 1 : 3, 10 each.
        {"stretching", {stretchOne, stretchThree}, 0, 0, 140, {0, 50, 50, 90}},
        // Positions handed to the children round halves to even; the running position does not.
        {"start at 2.5", {kLayoutFirst, kLayoutSecond}, 0, 2.5f, 48, {2, 20, 30, 20}},
        {"start at 3.5", {kLayoutFirst, kLayoutSecond}, 0, 3.5f, 48, {4, 20, 32, 20}},
        {"sizes rounded", {LayoutSized(10, 11, 10, 11), LayoutSized(10, 11, 10, 11)}, 0, 0, 21, {0, 10, 10, 10}},
    };
    for (bool horizontal : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (horizontal ? ", widths" : ", heights"));
            MonoObject* group = Group(!horizontal, nullptr, c.spacing, c.children);
            Run(group, horizontal ? kMeasureWidth : kMeasureHeight);
            Run(group, horizontal ? kPlaceHorizontally : kPlaceVertically, c.position, c.size);
            const LayoutEntry g = Read(group);
            EXPECT_EQ(horizontal ? g.x : g.y, c.position);
            EXPECT_EQ(horizontal ? g.width : g.height, c.size);
            std::vector<float> placed;
            for (size_t i = 0; i < c.children.size(); ++i)
            {
                const LayoutEntry e = Read(ChildAt(group, static_cast<int>(i)));
                placed.push_back(horizontal ? e.x : e.y);
                placed.push_back(horizontal ? e.width : e.height);
            }
            EXPECT_EQ(placed, c.expected);
        }
    }
}

TEST_F(GUILayoutTest, AStyledGroupPlacesWithinItsPaddingsAndTheOuterMargins)
{
    // Side by side, padding 3 / 5: left = max(3, 4), right = max(5, 2); the room 57 - 9 = 48 is
    // shared as in the unstyled case, starting at 10 + 4.
    MonoObject* group = Group(false, Style(LayoutPadded(3, 5, 3, 5)), 0, {kLayoutFirst, kLayoutSecond});
    Run(group, kMeasureWidth);
    Run(group, kPlaceHorizontally, 10, 57);
    std::vector<float> placed;
    for (int i = 0; i < 2; ++i)
    {
        const LayoutEntry e = Read(ChildAt(group, i));
        placed.insert(placed.end(), {e.x, e.width});
    }
    EXPECT_EQ(placed, (std::vector<float>{14, 20, 42, 20}));
}

TEST_F(GUILayoutTest, AcrossTheStackingAxisEachChildGetsTheFullRoomWithinItsBounds)
{
    struct Case
    {
        const char* name;
        bool styled;        // padding 3 / 5 on the cross axis
        bool stretchFirst;  // the first child stretches across
        float position, size;
        std::vector<float> expected;   // position and size of each child
    };
    const Case cases[] = {
        // Empty style: the own margin (4 / 2 after measuring) widens the room to 46 from 6; each
        // child starts at its own margin and is clamped to its bounds.
        {"empty style", false, false, 10, 40, {10, 30, 14, 20}},
        {"empty style, stretching", false, true, 10, 40, {10, 36, 14, 20}},
        // Styled: each side the larger of the padding and the child's margin.
        {"styled", true, false, 10, 40, {14, 30, 18, 20}},
        {"styled, stretching", true, true, 10, 40, {14, 30, 18, 20}},
        {"styled, wide", true, true, 10, 60, {14, 50, 18, 20}},
    };
    for (bool horizontal : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (horizontal ? ", widths in a stack" : ", heights side by side"));
            const LayoutChild first = LayoutStretching(kLayoutFirst, c.stretchFirst ? 1 : 0, c.stretchFirst ? 1 : 0);
            MonoObject* group = Group(horizontal, c.styled ? Style(LayoutPadded(3, 5, 3, 5)) : nullptr, 0, {first, kLayoutSecond});
            Run(group, horizontal ? kMeasureWidth : kMeasureHeight);
            Run(group, horizontal ? kPlaceHorizontally : kPlaceVertically, c.position, c.size);
            std::vector<float> placed;
            for (int i = 0; i < 2; ++i)
            {
                const LayoutEntry e = Read(ChildAt(group, i));
                placed.push_back(horizontal ? e.x : e.y);
                placed.push_back(horizontal ? e.width : e.height);
            }
            EXPECT_EQ(placed, c.expected);
        }
    }
}

TEST_F(GUILayoutTest, ANestedGroupIsMeasuredAndPlacedAsOneOfTheChildren)
{
    // An empty group with margins 1 and stretch weight 1 after the first child: it measures to
    // 0 (its weight kept), sits after the gap max(6, 1) and takes all the room left.
    LayoutChild nested = LayoutStretching(LayoutMargins(LayoutSized(0, 0, 0, 0), 1, 1, 1, 1), 1, 0);
    nested.kind = LayoutChild::kGroup;
    MonoObject* group = Group(false, nullptr, 0, {kLayoutFirst, nested});
    Run(group, kMeasureWidth);
    EXPECT_EQ(Read(group).minWidth, 10 + 6);
    Run(group, kPlaceHorizontally, 5, 100);
    const LayoutEntry first = Read(ChildAt(group, 0));
    const LayoutEntry inner = Read(ChildAt(group, 1));
    EXPECT_EQ((std::vector<float>{first.x, first.width}), (std::vector<float>{5, 30}));
    EXPECT_EQ((std::vector<float>{inner.x, inner.width, inner.stretchWidth}), (std::vector<float>{5 + 30 + 6, 100 - 30 - 6, 1}));
}

TEST_F(GUILayoutTest, WithTheEmptyStyleAnOptionOnOneAxisTurnsTheOtherAxisToPaddings)
{
    // Side by side; vertical margins 3 / 5 and 7 / 1 collapse to top 3, bottom 1.
    const std::vector<LayoutChild> children = {LayoutMargins(LayoutSized(10, 30, 10, 30), 4, 6, 3, 5), LayoutMargins(LayoutSized(20, 20, 20, 20), 8, 2, 7, 1)};
    struct Case
    {
        const char* name;
        int kind;
        float value;
        float minWidth, minHeight;
        std::vector<float> margin;   // left, right, top, bottom afterwards
    };
    const Case cases[] = {
        // A width option: the width pass keeps the margin branch (own left / right 4 / 2), the
        // height pass pads by the collapsed margins and leaves the own top and bottom.
        {"fixed width", 0, 100, 100, 20 + 3 + 1, {4, 2, 0, 0}},
        {"minimum width", 2, 50, 50, 20 + 3 + 1, {4, 2, 0, 0}},
        // A height option: the other way round.
        {"fixed height", 1, 100, 38 + 4 + 2, 100, {0, 0, 3, 1}},
        {"maximum height", 5, 60, 38 + 4 + 2, 20, {0, 0, 3, 1}},
        // An ignored kind changes neither.
        {"ignored kind", 9, 1, 38, 20, {4, 2, 3, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* group = Group(false, nullptr, 0, children);
        ASSERT_EQ(TakeOptions(group, {c.kind}, {c.value}), "");
        Run(group, kMeasureWidth);
        Run(group, kMeasureHeight);
        const LayoutEntry e = Read(group);
        EXPECT_EQ(e.minWidth, c.minWidth);
        EXPECT_EQ(e.minHeight, c.minHeight);
        EXPECT_EQ((std::vector<float>{e.marginLeft, e.marginRight, e.marginTop, e.marginBottom}), c.margin);
    }
}

TEST_F(GUILayoutTest, OptionsOfAnEntryInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<float> start;   // minimum width, maximum width, minimum height, maximum height
        std::vector<int> kinds;
        std::vector<float> values;
        std::vector<float> expected;   // the four bounds, stretch width and height
    };
    const Case cases[] = {
        {"fixed width", {0, 0, 0, 0}, {0}, {40}, {40, 40, 0, 0, 0, 1}},
        {"fixed height", {0, 0, 0, 0}, {1}, {25}, {0, 0, 25, 25, 1, 0}},
        // A maximum below an earlier minimum pulls the minimum down; a later minimum above the
        // maximum pushes the maximum up.
        {"maximum below the minimum", {0, 0, 0, 0}, {2, 3}, {50, 30}, {30, 30, 0, 0, 0, 1}},
        {"minimum above the maximum", {0, 0, 0, 0}, {3, 2}, {30, 50}, {50, 50, 0, 0, 0, 1}},
        {"heights likewise", {0, 0, 0, 0}, {5, 4}, {30, 50}, {0, 0, 50, 50, 1, 0}},
        {"maximum height below the minimum", {0, 0, 0, 0}, {4, 5}, {50, 30}, {0, 0, 30, 30, 1, 0}},
        {"stretch counts", {0, 0, 0, 0}, {6, 7}, {3, 4}, {0, 0, 0, 0, 3, 4}},
        // After the loop a set maximum never stays below its minimum; a maximum of 0 stays.
        {"bounds put in order", {60, 40, 60, 0}, {8}, {1}, {60, 60, 60, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* entry = Layout("NewEntry", nullptr, 0);
        // The empty style stretches in width only.
        const LayoutEntry fresh = Read(entry);
        ASSERT_EQ(fresh.stretchWidth, 1);
        ASSERT_EQ(fresh.stretchHeight, 0);
        void* start[] = {entry, Floats({c.start[0], c.start[1], c.start[2], c.start[3]})};
        Layout("SetBounds", start, 2);
        // Heights stretch too for these cases, so that clearing them shows.
        int one = 1;
        void* stretch[] = {entry, &one};
        Layout("SetStretchHeight", stretch, 2);
        ASSERT_EQ(TakeOptions(entry, c.kinds, c.values), "");
        const LayoutEntry e = Read(entry);
        EXPECT_EQ((std::vector<float>{e.minWidth, e.maxWidth, e.minHeight, e.maxHeight, e.stretchWidth, e.stretchHeight}), c.expected);
    }
}

TEST_F(GUILayoutTest, GroupOptionsSetTheOptionFlagsAndTheSpacing)
{
    MonoObject* group = Layout("NewGroup", nullptr, 0);
    ASSERT_EQ(TakeOptions(group, {13, 0}, {6, 80}), "");
    void* groupArgument[] = {group};
    MonoObject* spacing = Layout("Spacing", groupArgument, 1);
    ASSERT_NE(spacing, nullptr);
    EXPECT_EQ(*static_cast<float*>(mono_object_unbox(spacing)), 6);
    EXPECT_EQ(Read(group).minWidth, 80);

    // No array at all changes nothing, for a group as for an entry.
    for (const char* maker : {"NewGroup", "NewEntry"})
    {
        SCOPED_TRACE(maker);
        MonoObject* each = Layout(maker, nullptr, 0);
        const LayoutEntry before = Read(each);
        void* argument[] = {each};
        Layout("TakeNoOptions", argument, 1);
        const LayoutEntry after = Read(each);
        EXPECT_EQ((std::vector<float>{after.minWidth, after.maxWidth, after.stretchWidth, after.stretchHeight}),
                  (std::vector<float>{before.minWidth, before.maxWidth, before.stretchWidth, before.stretchHeight}));
    }
}

TEST_F(GUILayoutTest, AnOptionValueOfTheWrongBoxedTypeRaisesTheInvalidCast)
{
    for (int kind : {0, 3, 6, 13})
    {
        SCOPED_TRACE(kind);
        MonoObject* group = Layout("NewGroup", nullptr, 0);
        EXPECT_EQ(TakeOptions(group, {kind}, {5}, true), "InvalidCastException");
    }
}

TEST_F(GUILayoutTest, AScrollGroupAsksForLittleRoomAndReportsTheBarsItNeeds)
{
    // Bars: the vertical one 15 wide plus margin 1, the horizontal one 12 high plus margin 2.
    MonoObject* horizontalBar = Style(LayoutLook());
    GetNativeRecord<GUIStyle>(horizontalBar)->m_FixedHeight = 12;
    GetNativeRecord<GUIStyle>(horizontalBar)->m_Offsets[GUIStyle::kMargin].top = 2;
    MonoObject* verticalBar = Style(LayoutLook());
    GetNativeRecord<GUIStyle>(verticalBar)->m_FixedWidth = 15;
    GetNativeRecord<GUIStyle>(verticalBar)->m_Offsets[GUIStyle::kMargin].left = 1;

    struct Case
    {
        const char* name;
        bool allowHorizontal, allowVertical, needsVertical;
        float width, height;
        float minWidth, minHeight, maxHeight;   // after measuring
        float needsHorizontalBar;
        float contentWidth, contentHeight;      // the content's placed size
        float clientWidth, clientHeight;
        float rectWidth, rectHeight;
    };
    const Case cases[] = {
        // Content 200..300 x 50..80. Narrower than the content: a bar, the content at 200, the
        // group's rect as given; the bar's 14 added to the heights, the minimum lowered to 32.
        {"narrow", true, true, false, 100, 120, 32, 32, 80 + 14, 1, 200, 80, 200, 120 - 14, 100, 120},
        {"wide enough", true, true, false, 250, 120, 32, 32, 80, 0, 250, 80, 250, 120, 250, 120},
        // A vertical bar takes its room from the width first.
        {"vertical bar makes it narrow", true, true, true, 214, 120, 32, 32, 80 + 14, 1, 200, 80, 200, 120 - 14, 214, 120},
        // Lower than the content: laid out at its minimum height; without a bar yet the width is
        // placed again 16 narrower.
        {"low", true, true, false, 250, 40, 32, 32, 80, 0, 234, 50, 234, 50, 250, 40},
        // Without scrolling the plain group's passes: no bar, the content clamped to its bounds.
        {"no horizontal scroll", false, true, false, 100, 120, 200, 32, 80, 0, 200, 80, 100, 120, 100, 120},
        {"no scroll at all", false, false, false, 100, 40, 200, 50, 80, 0, 200, 50, 100, 40, 100, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoBoolean h = c.allowHorizontal, v = c.allowVertical;
        void* arguments[] = {&h, &v, Floats({200, 300, 50, 80}), horizontalBar, verticalBar};
        MonoObject* scroll = Layout("ScrollGroup", arguments, 5);
        MonoBoolean needs = c.needsVertical;
        void* flag[] = {scroll, &needs};
        Layout("SetNeedsVerticalScrollbar", flag, 2);
        Run(scroll, kMeasureWidth);
        const float measuredMinWidth = Read(scroll).minWidth;
        Run(scroll, kPlaceHorizontally, 0, c.width);
        Run(scroll, kMeasureHeight);
        const LayoutEntry measured = Read(scroll);
        Run(scroll, kPlaceVertically, 0, c.height);

        MonoArray* state = Floats(8);
        void* read[] = {scroll, state};
        Layout("ReadScroll", read, 2);
        const std::vector<float> s = ::BindingsProbeTest::Read(state);
        const LayoutEntry content = Read(ChildAt(scroll, 0));
        const LayoutEntry group = Read(scroll);
        EXPECT_EQ(measuredMinWidth, c.minWidth);
        EXPECT_EQ(measured.minHeight, c.minHeight);
        EXPECT_EQ(measured.maxHeight, c.maxHeight);
        EXPECT_EQ((std::vector<float>{s[0], s[1]}), (std::vector<float>{200, 300})) << "the content's own widths";
        EXPECT_EQ(s[6], c.needsHorizontalBar);
        EXPECT_EQ(s[7], c.needsVertical ? 1 : 0) << "only its owner sets the vertical flag";
        EXPECT_EQ((std::vector<float>{content.width, content.height}), (std::vector<float>{c.contentWidth, c.contentHeight}));
        EXPECT_EQ((std::vector<float>{s[4], s[5]}), (std::vector<float>{c.clientWidth, c.clientHeight}));
        EXPECT_EQ((std::vector<float>{group.width, group.height}), (std::vector<float>{c.rectWidth, c.rectHeight}));
    }
}

TEST_F(GUILayoutTest, TheOwnersLayoutIsCappedByTheScreenAndTheWholeScreenFormIsNot)
{
    struct Case
    {
        int screenWidth, screenHeight;
        bool wholeScreen;
        float width, height;   // of the root group, whose one child is 500 x 100
    };
    const Case cases[] = {
        {320, 480, false, 320, 100},
        {640, 480, false, 500, 100},
        {640, 50, false, 500, 50},
        {320, 480, true, 320, 480},
        {640, 480, true, 640, 480},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight) + (c.wholeScreen ? ", whole screen" : ""));
        UseScreen(c.screenWidth, c.screenHeight);
        state->GetEvent().type = InputEvent::kLayout;
        int owner = 5170;
        float width = 500, height = 100;
        MonoBoolean whole = c.wholeScreen;
        void* arguments[] = {&owner, &width, &height, &whole};
        MonoObject* top = Layout("LayoutOwner", arguments, 4);
        ASSERT_NE(top, nullptr);
        const LayoutEntry e = Read(top);
        EXPECT_EQ((std::vector<float>{e.x, e.y, e.width, e.height}), (std::vector<float>{0, 0, c.width, c.height}));
    }
}

TEST_F(GUILayoutTest, OtherEventsOfTheFrameReuseTheGroupsOfTheLayoutEvent)
{
    UseScreen(320, 480);
    int owner = 5171;
    float width = 50, height = 10;
    MonoBoolean whole = false;
    void* arguments[] = {&owner, &width, &height, &whole};
    state->GetEvent().type = InputEvent::kLayout;
    MonoObject* laidOut = Layout("LayoutOwner", arguments, 4);
    ASSERT_NE(laidOut, nullptr);
    for (int type : {InputEvent::kRepaint, InputEvent::kMouseDown})
    {
        state->GetEvent().type = type;
        EXPECT_EQ(Layout("LayoutOwner", arguments, 4), laidOut) << type;
    }
    EXPECT_EQ(Read(ChildAt(laidOut, 0)).width, 50) << "the rects of the layout event stay";
    state->GetEvent().type = InputEvent::kLayout;
    EXPECT_NE(Layout("LayoutOwner", arguments, 4), laidOut) << "the next layout event starts anew";
}

TEST_F(GUILayoutTest, WindowGroupsAreLaidOutEachWithinTheirOwnBounds)
{
    UseScreen(320, 480);
    state->GetEvent().type = InputEvent::kLayout;
    int owner = 5172;
    float width = 10, height = 10;
    MonoBoolean whole = false;
    void* begin[] = {&owner, &width, &height, &whole};
    Layout("LayoutOwner", begin, 4);

    // (x, y, bounds) -> placed rect: no entries measure to 0, clamped into the bounds the group
    // had before measuring.
    struct Case
    {
        float x, y;
        std::vector<float> bounds;     // minimum and maximum width, minimum and maximum height
        std::vector<float> expected;   // x, y, width, height
    };
    const Case cases[] = {
        {10, 20, {0, 0, 0, 0}, {10, 20, 0, 0}},
        {30, 40, {30, 80, 15, 90}, {30, 40, 30, 15}},
    };
    int rewound = 5;
    void* setCursor[] = {&rewound};
    Layout("SetWindowsCursor", setCursor, 1);
    std::vector<MonoObject*> windows;
    for (const Case& c : cases)
    {
        float x = c.x, y = c.y;
        void* arguments[] = {&x, &y, Floats({c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]})};
        windows.push_back(Layout("AddWindowGroup", arguments, 3));
    }
    Layout("LayoutCurrent", nullptr, 0);
    EXPECT_EQ(IntResult(Layout("WindowsCursor", nullptr, 0)), 0) << "the group of windows is rewound";
    for (size_t i = 0; i < windows.size(); ++i)
    {
        SCOPED_TRACE(i);
        const LayoutEntry e = Read(windows[i]);
        EXPECT_EQ((std::vector<float>{e.x, e.y, e.width, e.height}), cases[i].expected);
        void* window[] = {windows[i]};
        EXPECT_EQ(IntResult(Layout("Cursor", window, 1)), 3) << "each window keeps its own cursor";
    }
}

TEST_F(GUILayoutTest, TheSpaceStyleIsOneObjectThatNeverStretchesInWidth)
{
    MonoObject* first = Layout("SpaceStyle", nullptr, 0);
    ASSERT_NE(first, nullptr);
    GUIStyle* record = GetNativeRecord<GUIStyle>(first);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->m_StretchWidth);
    record->m_StretchWidth = true;
    EXPECT_EQ(Layout("SpaceStyle", nullptr, 0), first);
    EXPECT_FALSE(record->m_StretchWidth) << "every call clears it again";
}

TEST_F(GUILayoutTest, TheSizeFactoriesMakeFixedSizeOptions)
{
    struct Case
    {
        int which;
        float size;
        float kind;
    };
    for (const Case& c : {Case{0, 12.5f, 0}, Case{1, 40, 1}})
    {
        SCOPED_TRACE(c.which);
        MonoArray* result = Floats(2);
        int which = c.which;
        float size = c.size;
        void* arguments[] = {&which, &size, result};
        Layout("Factory", arguments, 3);
        EXPECT_EQ(::BindingsProbeTest::Read(result), (std::vector<float>{c.kind, c.size}));
    }
}

// The entry's own virtual operations take their slots in a fixed order after those of Object
// (new slots follow declaration order), and the group overrides each of them.
TEST_F(GUILayoutTest, EntryVirtualOperationsTakeTheirSlotsInOrder)
{
    const std::vector<std::string> expected = {"TakeOptions",   "TakeStyleSizes", "PlaceVertically", "PlaceHorizontally",
                                               "MeasureHeight", "MeasureWidth",   "get_margin"};
    auto virtuals = [this](const char* className, bool newSlots) {
        std::vector<std::string> names;
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(EngineClass(className), &iterator))
        {
            uint32_t flags = mono_method_get_flags(method, nullptr);
            bool isVirtual = (flags & 0x0040) != 0;  // virtual
            bool isNewSlot = (flags & 0x0100) != 0;  // new slot
            if (isVirtual && isNewSlot == newSlots)
                names.push_back(mono_method_get_name(method));
        }
        return names;
    };
    EXPECT_EQ(virtuals("AutoLayoutEntry", true), expected);
    std::vector<std::string> overridden = expected;
    overridden.push_back("ToString");
    std::vector<std::string> groupOverrides = virtuals("AutoLayoutGroup", false);
    std::sort(overridden.begin(), overridden.end());
    std::sort(groupOverrides.begin(), groupOverrides.end());
    EXPECT_EQ(groupOverrides, overridden);
}
