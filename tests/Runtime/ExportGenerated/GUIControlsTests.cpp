// The managed GUI controls driven event by event as the engine delivers events to an OnGUI call
// (the GUI state's bracket around each call, the master event current): the repeat button's hot
// control, the box's passive control ID, the toolbar's and selection grid's cells, selection and
// drawing, and where DrawTexture puts an image. Drawing is seen through the GUI's draw observer;
// every state of the styles has a background texture of its own, so a draw names its state.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
struct DrawnCell
{
    Rectf rect;
    int state;   // the style state whose background was drawn; -1 for a texture of no state
};

class GUIControlsTest : public OnGUIEventTest
{
protected:
    void SetUp() override
    {
        OnGUIEventTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
            ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
            m_Backgrounds.push_back(texture);
        }
        SetGUIDrawObserver(&Record, this);
    }

    void TearDown() override
    {
        SetGUIDrawObserver(nullptr, nullptr);
        for (Texture2D* texture : m_Backgrounds)
            DeleteObjectWithLabel(texture);
        OnGUIEventTest::TearDown();
    }

    static void Record(const GUIDrawRecord& record, void* self)
    {
        GUIControlsTest& test = *static_cast<GUIControlsTest*>(self);
        if (record.kind != GUIDrawRecord::kTexture)
            return;
        int drawnState = -1;
        for (size_t i = 0; i < test.m_Backgrounds.size(); ++i)
            if (record.texture == test.m_Backgrounds[i])
                drawnState = static_cast<int>(i);
        test.draws.push_back(DrawnCell{record.rect, drawnState});
    }

    // A style whose every state draws a background of its own, with these margins (left,
    // right, top, bottom).
    MonoObject* StateStyle(int left, int right, int top, int bottom, const char* name = nullptr)
    {
        MonoObject* style = name != nullptr ? ProbeCall("NamedStyle", {ScriptingStringNew(name)}) : NewStyle();
        GUIStyle* record = GetNativeRecord<GUIStyle>(style);
        EXPECT_NE(record, nullptr);
        if (record == nullptr)
            return style;
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            record->m_States[i].background = m_Backgrounds[static_cast<size_t>(i)]->GetInstanceID();
        record->m_Offsets[GUIStyle::kMargin] = RectOffset{left, right, top, bottom};
        return style;
    }

    void UseSkin(MonoObject* button, MonoObject* box, std::initializer_list<MonoObject*> custom = {})
    {
        MonoArray* styles = nullptr;
        if (custom.size() != 0)
        {
            styles = ScriptingArrayNew(EngineClass("GUIStyle"), static_cast<int>(custom.size()));
            int i = 0;
            for (MonoObject* style : custom)
                mono_array_setref(styles, i++, style);
        }
        ProbeCall("UseSkin", {button, box, styles});
        ASSERT_EQ(raised, "");
    }

    MonoObject* ProbeCall(const char* method, std::initializer_list<void*> arguments)
    {
        std::vector<void*> list(arguments);
        return Probe("GUIControlsProbe", method, list.data(), static_cast<int>(list.size()));
    }

    // One event (type, mouse position in screen space) through the probe's method, bracketed as
    // the engine brackets an OnGUI call; the draws of the call replace the last ones.
    MonoObject* Deliver(int type, float x, float y, const char* method, std::initializer_list<void*> arguments)
    {
        draws.clear();
        return DeliverEvent(type, x, y, [&]() { return ProbeCall(method, arguments); });
    }

    int Hot() const { return GetGUIIDState().hotControl; }

    static std::vector<float> Corners(const Rectf& r) { return {r.x, r.y, r.width, r.height}; }

    std::vector<DrawnCell> draws;
    std::vector<Texture2D*> m_Backgrounds;
};

// Toolbar and grid calls with their arguments kept alive for the call.
struct GridCall
{
    MonoArray* position;
    int32_t selected;
    int32_t count;
    int32_t columns;
};
}

TEST_F(GUIControlsTest, TheRepeatButtonIsHotWhilePressedOnItAndAnswersOverItOnly)
{
    UseSkin(StateStyle(0, 0, 0, 0), NewStyle());
    MonoArray* position = Floats({10, 10, 50, 20});
    auto step = [&](int type, float x, float y) { return BoolResult(Deliver(type, x, y, "RepeatButton", {position})); };

    // The button's ID, from a layout pass.
    EXPECT_FALSE(step(InputEvent::kLayout, 0, 0));
    ASSERT_EQ(list.entries.size(), 1u);
    const int id = list.entries[0].id;

    const struct
    {
        const char* name;
        int type;
        float x, y;
        bool answer;
        int hotAfter;   // 0 none, 1 the button
    } steps[] = {
        {"a press outside", InputEvent::kMouseDown, 70, 15, false, 0},
        {"a repaint over it, not held", InputEvent::kRepaint, 20, 15, false, 0},
        {"a press on it", InputEvent::kMouseDown, 20, 15, false, 1},
        {"a repaint held over it", InputEvent::kRepaint, 25, 15, true, 1},
        {"a repaint held elsewhere", InputEvent::kRepaint, 90, 15, false, 1},
        {"a release elsewhere", InputEvent::kMouseUp, 90, 15, false, 0},
        {"a repaint after it", InputEvent::kRepaint, 25, 15, false, 0},
        {"another press on it", InputEvent::kMouseDown, 30, 20, false, 1},
        {"a release over it", InputEvent::kMouseUp, 31, 21, true, 0},
        {"a release with nothing held", InputEvent::kMouseUp, 31, 21, false, 0},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(step(s.type, s.x, s.y), s.answer);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(Hot(), s.hotAfter == 1 ? id : 0);
        EXPECT_EQ(list.entries.size(), 1u) << "one control ID on every event";
    }
}

TEST_F(GUIControlsTest, ABoxTakesOnePassiveControlIDOnEveryEventAndDrawsOnRepaintOnly)
{
    UseSkin(NewStyle(), StateStyle(0, 0, 0, 0));
    MonoArray* position = Floats({5, 6, 40, 30});
    int after = -1;
    for (int type : {InputEvent::kLayout, InputEvent::kMouseDown, InputEvent::kMouseDrag, InputEvent::kMouseUp, InputEvent::kKeyDown,
                     InputEvent::kRepaint})
    {
        SCOPED_TRACE(type);
        const int next = IntResult(Deliver(type, 100, 100, "BoxThenControl", {position}));
        ASSERT_EQ(raised, "");
        ASSERT_EQ(list.entries.size(), 2u);
        EXPECT_FALSE(list.entries[0].focusable) << "a passive ID";
        EXPECT_NE(list.entries[0].hint, 0);
        EXPECT_NE(list.entries[0].hint, list.entries[1].hint);
        if (after != -1)
        {
            EXPECT_EQ(next, after) << "the control after the box keeps its ID";
        }
        after = next;
        if (type == InputEvent::kRepaint)
        {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(Corners(draws[0].rect), (std::vector<float>{5, 6, 40, 30}));
            EXPECT_EQ(draws[0].state, GUIStyle::kNormal);
        }
        else
        {
            EXPECT_TRUE(draws.empty());
        }
    }
}

TEST_F(GUIControlsTest, ToolbarCellsShareTheWidthBetweenCollapsedMarginsAndRoundToWholePixels)
{
    struct Case
    {
        const char* name;
        int first[2], middle[2], last[2];   // left and right margins; first -1: one style for all
        std::vector<float> xs, widths;
    };
    const Case cases[] = {
        {"one style, margins 4 and 4", {-1, 0}, {4, 4}, {0, 0}, {0, 101, 203}, {97, 98, 97}},
        {"variants 2 | 6 6 | 2", {0, 2}, {6, 6}, {2, 0}, {0, 102, 204}, {96, 96, 96}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* style = nullptr;
        if (c.first[0] < 0)
            UseSkin(StateStyle(c.middle[0], c.middle[1], 0, 0), NewStyle());
        else
        {
            // The toolbar's own style and the skin's variants of its name.
            style = StateStyle(0, 0, 0, 0, "bar");
            UseSkin(NewStyle(), NewStyle(),
                    {StateStyle(c.first[0], c.first[1], 0, 0, "barleft"), StateStyle(c.middle[0], c.middle[1], 0, 0, "barmid"),
                     StateStyle(c.last[0], c.last[1], 0, 0, "barright")});
        }
        // Placed at (10, 20): the cells are drawn inside the toolbar's own clip.
        GridCall call{Floats({10, 20, 300, 30}), -1, 3, 0};
        EXPECT_EQ(IntResult(Deliver(InputEvent::kRepaint, 500, 500, "Toolbar", {call.position, &call.selected, &call.count, style})), -1);
        ASSERT_EQ(raised, "");
        ASSERT_EQ(draws.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(Corners(draws[i].rect), (std::vector<float>{c.xs[i], 0, c.widths[i], 30}));
            EXPECT_EQ(draws[i].state, GUIStyle::kNormal);
        }
    }
}

TEST_F(GUIControlsTest, AToolbarSelectsTheCellNearestToTheRelease)
{
    UseSkin(StateStyle(4, 4, 0, 0), NewStyle());
    GridCall call{Floats({10, 20, 300, 30}), 0, 3, 0};
    auto step = [&](int type, float x, float y) {
        return IntResult(Deliver(type, x, y, "Toolbar", {call.position, &call.selected, &call.count, nullptr}));
    };
    auto changed = [&]() { return BoolResult(ProbeCall("Changed", {})); };

    // Cells (local): [0, 97), [101, 199), [203, 300). Nothing held: the selected cell is drawn
    // last and on, hovered only under the pointer; below the toolbar no cell is hovered.
    EXPECT_EQ(step(InputEvent::kLayout, 0, 0), 0);
    ASSERT_EQ(list.entries.size(), 1u);
    const int id = list.entries[0].id;
    EXPECT_EQ(step(InputEvent::kRepaint, 10 + 150, 20 + 60), 0);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].rect.x, 101);
    EXPECT_EQ(draws[0].state, GUIStyle::kNormal);
    EXPECT_EQ(draws[1].rect.x, 203);
    EXPECT_EQ(draws[2].rect.x, 0);
    EXPECT_EQ(draws[2].state, GUIStyle::kOnNormal);

    EXPECT_EQ(step(InputEvent::kRepaint, 10 + 20, 20 + 10), 0);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[2].state, GUIStyle::kOnActive) << "hovered with nothing hot: active";

    // A press in the gap between the first two cells, nearer the second: the toolbar holds the
    // mouse; drags are used.
    EXPECT_EQ(step(InputEvent::kMouseDown, 10 + 100, 20 + 15), 0);
    EXPECT_EQ(Hot(), id);
    EXPECT_EQ(state->GetEvent().type, InputEvent::kUsed);
    EXPECT_EQ(step(InputEvent::kMouseDrag, 10 + 150, 20 + 60), 0);
    EXPECT_EQ(state->GetEvent().type, InputEvent::kUsed);

    // Held: the cell nearest the pointer is hovered even below the toolbar, and drawn active.
    EXPECT_EQ(step(InputEvent::kRepaint, 10 + 150, 20 + 60), 0);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].state, GUIStyle::kActive);
    EXPECT_EQ(draws[1].state, GUIStyle::kNormal);
    EXPECT_EQ(draws[2].state, GUIStyle::kOnNormal);

    // The release, in the same gap, selects the nearer cell and lets go.
    EXPECT_EQ(step(InputEvent::kMouseUp, 10 + 100, 20 + 15), 1);
    EXPECT_TRUE(changed());
    EXPECT_EQ(Hot(), 0);

    // A release over the current selection answers it and still counts as a change.
    call.selected = 1;
    EXPECT_EQ(step(InputEvent::kMouseDown, 10 + 150, 20 + 15), 1);
    EXPECT_FALSE(changed()) << "a press changes nothing";
    EXPECT_EQ(step(InputEvent::kMouseUp, 10 + 150, 20 + 15), 1);
    EXPECT_TRUE(changed());

    // A press outside the toolbar is not its own.
    EXPECT_EQ(step(InputEvent::kMouseDown, 10 + 150, 20 + 60), 1);
    EXPECT_EQ(Hot(), 0);
    EXPECT_EQ(step(InputEvent::kMouseUp, 10 + 150, 20 + 15), 1);
    EXPECT_FALSE(changed());
}

TEST_F(GUIControlsTest, ASelectionGridsRowsRoundUpAndItsSelectedCellIsDrawnLastAndOn)
{
    UseSkin(StateStyle(0, 0, 0, 0), NewStyle());
    GridCall call{Floats({0, 0, 200, 90}), 2, 5, 2};
    EXPECT_EQ(IntResult(Deliver(InputEvent::kRepaint, 500, 500, "SelectionGrid", {call.position, &call.selected, &call.count, &call.columns})),
              2);
    ASSERT_EQ(raised, "");
    // Five cells in two columns: three rows of 30, the last with one cell.
    const std::vector<std::vector<float>> expected = {
        {0, 0, 100, 30}, {100, 0, 100, 30}, {100, 30, 100, 30}, {0, 60, 100, 30}, {0, 30, 100, 30}};
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Corners(draws[i].rect), expected[i]);
        EXPECT_EQ(draws[i].state, i + 1 == expected.size() ? GUIStyle::kOnNormal : GUIStyle::kNormal);
    }

    // A selection outside the cells draws no cell as on.
    for (int32_t selected : {-1, 5, 9})
    {
        SCOPED_TRACE(selected);
        call.selected = selected;
        Deliver(InputEvent::kRepaint, 500, 500, "SelectionGrid", {call.position, &call.selected, &call.count, &call.columns});
        ASSERT_EQ(draws.size(), 5u);
        for (const DrawnCell& cell : draws)
            EXPECT_EQ(cell.state, GUIStyle::kNormal);
    }
}

TEST_F(GUIControlsTest, ASelectionGridWithoutColumnsIsRefusedWithAnErrorAndDrawsNothing)
{
    UseSkin(StateStyle(0, 0, 0, 0), NewStyle());
    for (int32_t columns : {0, -2})
    {
        for (int type : {InputEvent::kLayout, InputEvent::kMouseDown, InputEvent::kMouseUp, InputEvent::kRepaint})
        {
            SCOPED_TRACE(std::to_string(columns) + " columns, event " + std::to_string(type));
            GridCall call{Floats({0, 0, 200, 90}), 1, 5, columns};
            LogCapture log;
            EXPECT_EQ(IntResult(Deliver(type, 10, 10, "SelectionGrid", {call.position, &call.selected, &call.count, &call.columns})), 1);
            EXPECT_EQ(raised, "") << "no division by zero reaches the script";
            EXPECT_TRUE(draws.empty());
            EXPECT_EQ(Hot(), 0);
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        }
    }
}

TEST_F(GUIControlsTest, DrawTextureFitsCropsOrStretchesTheImage)
{
    const struct
    {
        const char* name;
        std::vector<float> position;
        int mode;
        float aspect;
        bool draws;
        std::vector<float> screen, source;
    } cases[] = {
        {"200 x 100 stretched", {0, 0, 100, 100}, 0, 2, true, {0, 0, 100, 100}, {0, 0, 1, 1}},
        {"200 x 100 cropped", {0, 0, 100, 100}, 1, 2, true, {0, 0, 100, 100}, {0.25f, 0, 0.5f, 1}},
        {"200 x 100 fitted", {0, 0, 100, 100}, 2, 2, true, {0, 25, 100, 50}, {0, 0, 1, 1}},
        {"100 x 200 cropped", {10, 20, 100, 100}, 1, 0.5f, true, {10, 20, 100, 100}, {0, 0.25f, 1, 0.5f}},
        {"100 x 200 fitted", {10, 20, 100, 100}, 2, 0.5f, true, {35, 20, 50, 100}, {0, 0, 1, 1}},
        {"equal aspects cropped", {0, 0, 80, 40}, 1, 2, true, {0, 0, 80, 40}, {0, 0, 1, 1}},
        {"equal aspects fitted", {0, 0, 80, 40}, 2, 2, true, {0, 0, 80, 40}, {0, 0, 1, 1}},
        {"mode 3", {0, 0, 100, 100}, 3, 2, false, {}, {}},
        {"mode -1", {0, 0, 100, 100}, -1, 2, false, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoArray* screen = Floats(4);
        MonoArray* source = Floats(4);
        int32_t mode = c.mode;
        float aspect = c.aspect;
        void* arguments[] = {Floats({c.position[0], c.position[1], c.position[2], c.position[3]}), &mode, &aspect, screen, source};
        EXPECT_EQ(BoolResult(Probe("GUIControlsProbe", "ScaledRects", arguments, 5)), c.draws);
        if (!c.draws)
            continue;
        EXPECT_EQ(Read(screen), c.screen);
        EXPECT_EQ(Read(source), c.source);
    }
}

TEST_F(GUIControlsTest, DrawTextureReachesTheEngineOnRepaintAndForAKnownModeOnly)
{
    const struct
    {
        const char* name;
        int type;
        int mode;
        float aspect;
        const char* raises;   // nullptr: nothing raised
        bool reachesEngine;   // the engine reports the missing texture
    } cases[] = {
        {"layout", InputEvent::kLayout, 0, 0, nullptr, false},
        {"mouse down", InputEvent::kMouseDown, 1, 0, nullptr, false},
        {"repaint, mode 3", InputEvent::kRepaint, 3, 1, nullptr, false},
        {"repaint, stretched", InputEvent::kRepaint, 0, 1, nullptr, true},
        {"repaint, fitted", InputEvent::kRepaint, 2, 1, nullptr, true},
        {"repaint, the image's own aspect", InputEvent::kRepaint, 0, 0, "System.NullReferenceException", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t mode = c.mode;
        float aspect = c.aspect;
        LogCapture log;
        Deliver(c.type, 10, 10, "DrawTextureWithoutImage", {Floats({0, 0, 100, 100}), &mode, &aspect});
        if (c.raises != nullptr)
        {
            EXPECT_EQ(raised.find(c.raises), 0u) << raised;
        }
        else
        {
            EXPECT_EQ(raised, "");
        }
        EXPECT_EQ(log.CountContaining("texture is null"), c.reachesEngine ? 1u : 0u);
    }
}
