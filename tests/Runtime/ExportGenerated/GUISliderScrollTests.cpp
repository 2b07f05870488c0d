// Sliders, scrollbars, groups and scroll views called from compiled managed code through the real
// GUI state, one event at a time as the engine delivers them (layout, mouse down, drag, up,
// repaint, wheel), each bracketed by the clip stack and a control-ID list; what the styles draw
// is seen through the GUI's draw observer, the repeat timing runs on the GUI clock fixed by the
// test.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
// Flattens a rect into x, y, width, height so that gtest can compare it exactly with a brace list
// in a test's table and print all four numbers when they differ.
std::vector<float> V(const Rectf& r)
{
    return {r.x, r.y, r.width, r.height};
}

// Shared fixture. A test fills in a control, Slider or Scrollbar sends one event through OnEvent,
// and the managed probe writes its answer into a float array that is read back. Texture draws made
// during that event collect in `draws`, where DrawsOf finds them by texture. The value is not kept
// here: a test passes each answer into the next call, as a caller of an immediate-mode GUI must.
class GUISliderScrollTest : public GUIBindingsTest
{
protected:
    // The observer is registered with `this`, so it has to be taken off again in TearDown. The
    // clock is pinned to 0 before any event is sent, which makes every repeat time in the tests a
    // plain number of milliseconds. A failed ASSERT here skips the test body, yet gtest still runs
    // TearDown.
    void SetUp() override
    {
        GUIBindingsTest::SetUp();
        Call("Event", "Internal_MakeMasterEventCurrent");
        ASSERT_EQ(raised, "");
        SetGUIDrawObserver(&Record, this);
        SetClock(0);
    }

    // Undoes SetUp from the newest step back. The observer goes first because it holds a pointer
    // to this fixture, the GUI clock is released next, then the objects the test made are
    // destroyed, and the base teardown comes last. The script is checked for null since few tests
    // make a skin.
    void TearDown() override
    {
        SetGUIDrawObserver(nullptr, nullptr);
        Probe("GUIScrollProbe", "ReleaseClock");
        if (m_SkinScript != nullptr)
            DestroyObjectWithChecks(m_SkinScript);
        for (Object* object : m_Textures)
            DeleteObjectWithLabel(object);
        GUIBindingsTest::TearDown();
    }

    // Static because the observer is a plain function pointer, with the fixture handed back
    // through the untyped argument. Records of kinds other than textures are dropped, so an empty
    // `draws` means that no texture was drawn, not that nothing at all was recorded.
    static void Record(const GUIDrawRecord& record, void* self)
    {
        if (record.kind == GUIDrawRecord::kTexture)
            static_cast<GUISliderScrollTest*>(self)->draws.push_back(record);
    }

    // Sets the GUI clock to an absolute time, not a step forward; tests also move it back to 0
    // between cases. The double goes by address, the way Mono's invoke takes value types.
    void SetClock(double milliseconds)
    {
        void* arguments[] = {&milliseconds};
        Probe("GUIScrollProbe", "SetClock", arguments, 1);
        ASSERT_EQ(raised, "");
    }

    // A managed style whose normal state draws a texture of its own (so its draws are told
    // apart), with fixed sizes and zero paddings unless changed through Native.
    MonoObject* DrawnStyle(float fixedWidth = 0, float fixedHeight = 0)
    {
        // Each call makes a new texture, so comparing texture pointers is enough to tell two
        // styles' draws apart. The style refers to it by instance ID, while the fixture keeps the
        // pointer in m_Textures and deletes it in TearDown. A fixed size of 0 leaves that side to
        // the rect the control passes.
        MonoObject* style = NewStyle();
        GUIStyle* record = GetNativeRecord<GUIStyle>(style);
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        m_Textures.push_back(texture);
        record->m_States[GUIStyle::kNormal].background = texture->GetInstanceID();
        record->m_FixedWidth = fixedWidth;
        record->m_FixedHeight = fixedHeight;
        return style;
    }
    static GUIStyle& Native(MonoObject* style) { return *GetNativeRecord<GUIStyle>(style); }
    // Resolves the state's background from its instance ID at each call, so a test may change the
    // background after making the style. The default is the normal state; the scroll view test
    // asks for kOnNormal to recognise the background drawn when both bars show.
    static const Texture* TextureOf(MonoObject* style, int which = GUIStyle::kNormal)
    {
        return static_cast<const Texture*>(Object::FindByInstanceID(Native(style).m_States[which].background));
    }

    // The rects the style drew in the last events (the current clip's local space).
    std::vector<std::vector<float>> DrawsOf(MonoObject* style) const
    {
        // Keeps drawing order and repeats, so comparing with a one-element list also proves that
        // the style drew exactly once in the last event.
        std::vector<std::vector<float>> rects;
        for (const GUIDrawRecord& draw : draws)
            if (draw.texture == TextureOf(style))
                rects.push_back(V(draw.rect));
        return rects;
    }

    // One event through the real GUI state: its type, mouse position (screen space) and delta
    // set, then the clip stack and the control-ID list begun around the probe call and ended
    // after it, as the engine's dispatch brackets an OnGUI call.
    MonoObject* OnEvent(InputEvent::Type type, Vector2f mouse, const char* method, std::vector<void*> arguments, Vector2f delta = Vector2f(0, 0))
    {
        // The state's one event is changed in place, and its type must be set on every call
        // because a control that takes the event leaves it as kUsed. `draws` is cleared here too,
        // so it describes the latest call alone.
        InputEvent& event = state->GetEvent();
        event.type = type;
        event.mousePosition = mouse;
        event.delta = delta;
        draws.clear();
        GUIClip::BeginOnGUI(*state);
        // The same `list` is handed in for each event, which is what lets a control find on a
        // repaint or release the ID it took on the press. Tests replace it with an empty one when
        // they want IDs counted from the start.
        state->BeginOnGUI(list);
        MonoObject* result = Probe("GUIScrollProbe", method, arguments.data(), static_cast<int>(arguments.size()));
        // Read before the brackets close, while the root clip is still on the stack: 1 means that
        // the probe popped whatever it pushed. After GUIClip::EndOnGUI an unbalanced begin could
        // no longer be told apart.
        stackAfterCall = state->clip.stack.size();
        state->EndOnGUI();
        GUIClip::EndOnGUI(*state);
        return result;
    }

    // One slider's inputs apart from its value. `rect` is x, y, width, height. `size` is the
    // visible amount: with 10 a press on the trough pages, with 0 it jumps to the pointer. `id` is
    // given by the test, so Hot() can be compared with it directly.
    struct Control
    {
        std::vector<float> rect;
        float size;
        float start;
        float end;
        bool horizontal;
        MonoObject* slider;
        MonoObject* thumb;
        int32_t id;
    };
    struct Answer
    {
        float value;
        bool changed;
    };

    // GUI.Slider for one event; the answer and GUI.changed after it.
    Answer Slider(const Control& c, InputEvent::Type type, Vector2f mouse, float value)
    {
        MonoArray* result = Floats(2);
        // Copies in locals, because the probe's arguments are untyped pointers that cannot point
        // into a const Control. Numbers and flags go by address, managed objects as the pointer
        // itself, and the flag has to be a MonoBoolean to match the managed bool.
        float size = c.size, start = c.start, end = c.end;
        MonoBoolean horizontal = c.horizontal;
        int32_t id = c.id;
        OnEvent(type, mouse, "Slider",
                {Floats({c.rect[0], c.rect[1], c.rect[2], c.rect[3]}), &value, &size, &start, &end, c.slider, c.thumb, &horizontal, &id, result});
        EXPECT_EQ(raised, "");
        const std::vector<float> out = Read(result);
        // The probe answers through two floats: the value, then GUI.changed as zero or nonzero.
        return {out[0], out[1] != 0};
    }

    // Styles trough, thumb, minus and plus button.
    MonoArray* Styles(std::initializer_list<MonoObject*> styles)
    {
        // The order is fixed by position, so the minus button has to come third and the plus
        // button fourth. Swapped, each button would be drawn at the other end and the step tests
        // would move the wrong way.
        MonoArray* array = ScriptingArrayNew(EngineClass("GUIStyle"), static_cast<int>(styles.size()));
        int i = 0;
        for (MonoObject* style : styles)
            mono_array_setref(array, i++, style);
        return array;
    }

    // Sends a scrollbar one event. Unlike Slider it passes no control ID, so the bar takes its IDs
    // from `list`, and a press followed by a repaint works as one hold only while the same list
    // stays in use between the calls.
    Answer Scrollbar(const std::vector<float>& rect, float value, float size, float from, float to, MonoArray* styles, bool horizontal,
                     InputEvent::Type type, Vector2f mouse)
    {
        MonoArray* result = Floats(2);
        MonoBoolean h = horizontal;
        OnEvent(type, mouse, "Scrollbar", {Floats({rect[0], rect[1], rect[2], rect[3]}), &value, &size, &from, &to, styles, &h, result});
        EXPECT_EQ(raised, "");
        const std::vector<float> out = Read(result);
        return {out[0], out[1] != 0};
    }

    // A skin of the tests' making (its built-in slots filled) for the forms that look styles up.
    MonoObject* NewSkin()
    {
        // The script for the skin class is made once per test, before the first skin, then reused
        // by later calls and destroyed in TearDown.
        if (m_SkinScript == nullptr)
            m_SkinScript = MonoScript::CreateForClass(EngineClass("GUISkin"));
        void* none[] = {nullptr};
        MonoObject* skin = InvokeTestStatic("GUIPassProbe", "NewSkin", none, 1);
        EXPECT_NE(skin, nullptr);
        // A style is looked up by name and the result is dropped; the call is made for what it
        // does to the skin. Afterwards the tests read the skin's style fields directly, and
        // SkinStyle expects each of them to be set.
        void* find[] = {skin, ScriptingStringNew("box")};
        InvokeTestStatic("GUIPassProbe", "FindStyle", find, 2);
        return skin;
    }
    // Reads a style straight from the skin's managed field, so the name must be the field's own,
    // such as m_VerticalScrollbar, and not a property's. The result is the skin's own style
    // object: changing its native record changes what the skin hands out.
    MonoObject* SkinStyle(MonoObject* skin, const char* field)
    {
        MonoObject* style = nullptr;
        mono_field_get_value(skin, mono_class_get_field_from_name(mono_object_get_class(skin), field), &style);
        EXPECT_NE(style, nullptr) << field;
        return style;
    }
    // The skin's style slot given a background of its own and fixed sizes.
    MonoObject* DrawnSkinStyle(MonoObject* skin, const char* field, float fixedWidth, float fixedHeight)
    {
        MonoObject* style = SkinStyle(skin, field);
        // The donor is made just for its texture. Its background ID is copied into the skin's
        // style, after which DrawsOf recognises that style by a texture no other style shares. The
        // texture itself stays owned by m_Textures.
        MonoObject* donor = DrawnStyle();
        Native(style).m_States[GUIStyle::kNormal].background = Native(donor).m_States[GUIStyle::kNormal].background;
        Native(style).m_FixedWidth = fixedWidth;
        Native(style).m_FixedHeight = fixedHeight;
        return style;
    }

    // A probe call that may raise: what it raised lands in `raised`.
    void MayRaise(const char* method, void** arguments = nullptr, int count = 0)
    {
        MonoMethod* probe = GetTestMethod("GUIScrollProbe", method, count);
        ASSERT_NE(probe, nullptr) << method;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(probe, nullptr, arguments, &exception);
        raised = DescribeManagedException(exception);
    }

    int32_t Hot() const { return GetGUIIDState().hotControl; }
    // True once a control has taken the event. It has to be asked before the next OnEvent, which
    // writes a new type over the mark.
    bool Used() const { return state->GetEvent().type == InputEvent::kUsed; }
    // Every slider case takes its own ID, so a hot control left over from an earlier case cannot
    // pass for the one under test.
    int32_t FreshID() { return state->GetPermanentControlID(); }

    // The control IDs handed out so far, kept between events. Its entry count shows how many IDs a
    // call took, and a count that stays the same on later events shows that they were found again.
    BehaviourGUIState list;
    std::vector<GUIDrawRecord> draws;
    // Clips left on the stack by the last probe call (1: only the root, balanced).
    size_t stackAfterCall = 0;

private:
    std::vector<Object*> m_Textures;
    // Made on the first NewSkin call and destroyed in TearDown; null in tests that use no skin.
    MonoScript* m_SkinScript = nullptr;
};

const InputEvent::Type kLayout = InputEvent::kLayout, kDown = InputEvent::kMouseDown, kUp = InputEvent::kMouseUp, kDrag = InputEvent::kMouseDrag,
                       kRepaint = InputEvent::kRepaint, kWheel = InputEvent::kScrollWheel;
}

TEST_F(GUISliderScrollTest, ATroughPressPagesNineTenthsOfTheThumbAtOnceThenRepeatsAfter250AndEvery30Milliseconds)
{
    // A 110-pixel trough, 10-pixel thumb, visible amount 10 of 0..100: one pixel per unit, the
    // thumb 20 pixels long. Held near the right end, the value never passes 90.
    const Control bar = {{0, 0, 110, 20}, 10, 0, 100, true, DrawnStyle(), DrawnStyle(10), FreshID()};
    // Every row is one event with the state expected after it. A page is 0.9 of the visible 10, so
    // the value runs 50, 59, 68, 77, 86, and then 95 is cut to 90, the range's end less the
    // visible amount. The rows at 249, 279 and 281 lie just beside a deadline to show that nothing
    // moves there.
    const struct Step
    {
        InputEvent::Type type;
        double milliseconds;
        float expected;
        bool changed;
        bool hotAfter;
    } steps[] = {
        {kLayout, 0, 50, false, false},
        {kDown, 0, 59, true, true},
        {kRepaint, 100, 59, false, true},
        {kRepaint, 249, 59, false, true},
        {kRepaint, 250, 68, true, true},
        {kRepaint, 279, 68, false, true},
        {kRepaint, 280, 77, true, true},
        {kRepaint, 281, 77, false, true},
        {kRepaint, 310, 86, true, true},
        {kRepaint, 340, 90, true, true},
        // The thumb (90..110) reached the pointer: the press ends.
        {kRepaint, 370, 90, false, false},
        {kUp, 380, 90, false, false},
    };
    // The answer becomes the next call's input. If 50 were passed each time, every repeat would
    // give 59 and the held press would seem stuck.
    float value = 50;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.type) + " at " + std::to_string(step.milliseconds));
        SetClock(step.milliseconds);
        const Answer answer = Slider(bar, step.type, Vector2f(109, 10), value);
        EXPECT_EQ(answer.value, step.expected);
        EXPECT_EQ(answer.changed, step.changed);
        EXPECT_EQ(Hot() == bar.id, step.hotAfter);
        value = answer.value;
    }
}

TEST_F(GUISliderScrollTest, PagingTowardsThePointerFollowsTheRangesDirection)
{
    // The thumb 20 pixels long at 50 of a 0..100 range (pixels 50..70) or of a reversed 100..0
    // range (pixels 40..60).
    const struct Case
    {
        // Paging moves the thumb towards the pointer on screen, so in a reversed range the sign of
        // the step turns round: to the right of the thumb means towards 0, and 50 becomes 41
        // instead of 59. Both steps are the 9 units of nine tenths of 10.
        const char* name;
        float start, end;
        float pointer;
        float expected;
    } cases[] = {
        {"right of the thumb", 0, 100, 100, 59},
        {"left of the thumb", 0, 100, 20, 41},
        {"reversed, right of the thumb", 100, 0, 100, 41},
        {"reversed, left of the thumb", 100, 0, 5, 59},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Control bar = {{0, 0, 110, 20}, 10, c.start, c.end, true, DrawnStyle(), DrawnStyle(10), FreshID()};
        const Answer answer = Slider(bar, kDown, Vector2f(c.pointer, 10), 50);
        EXPECT_EQ(answer.value, c.expected);
        EXPECT_TRUE(answer.changed);
        EXPECT_TRUE(Used());
        // The release gives up the hot control. Without it the next case would start with this
        // case's slider still holding the mouse.
        Slider(bar, kUp, Vector2f(c.pointer, 10), answer.value);
        EXPECT_EQ(Hot(), 0);
    }
}

TEST_F(GUISliderScrollTest, DraggingTheThumbByTenPixelsMovesTheValueByTen)
{
    // 110 pixels, no paddings, a 10-pixel thumb, 0..100: one pixel per unit. The thumb of 30
    // covers pixels 30..40.
    const Control slider = {{0, 0, 110, 20}, 0, 0, 100, true, DrawnStyle(), DrawnStyle(10), FreshID()};
    // The press lands inside the thumb, five pixels from its left edge. It takes the hot control
    // and fixes the starting point of the drag, but reports no change because the value is still
    // 30.
    Answer answer = Slider(slider, kDown, Vector2f(35, 10), 30);
    EXPECT_EQ(answer.value, 30) << "pressing the thumb itself moves nothing";
    EXPECT_FALSE(answer.changed);
    EXPECT_EQ(Hot(), slider.id);
    const struct Step
    {
        // With one pixel per unit the value follows the pointer's distance from the press at 35:
        // 30 + (45 - 35) = 40 and 30 + (25 - 35) = 20. Pointers at 300 and -50 lie outside the
        // control, yet the drag goes on, since the slider is hot, and the value is held at 100 and
        // 0.
        float pointer;
        float expected;
    } drags[] = {{45, 40}, {25, 20}, {300, 100}, {-50, 0}};
    for (const Step& drag : drags)
    {
        SCOPED_TRACE(drag.pointer);
        answer = Slider(slider, kDrag, Vector2f(drag.pointer, 10), answer.value);
        EXPECT_EQ(answer.value, drag.expected);
        EXPECT_TRUE(answer.changed);
        EXPECT_TRUE(Used());
    }
    answer = Slider(slider, kUp, Vector2f(0, 10), answer.value);
    EXPECT_TRUE(Used());
    EXPECT_EQ(Hot(), 0);
    // The slider is no longer hot, so the drag is neither applied nor used, although the pointer
    // is over its trough.
    answer = Slider(slider, kDrag, Vector2f(80, 10), answer.value);
    EXPECT_EQ(answer.value, 0) << "a drag after the release moves nothing";
    EXPECT_FALSE(Used());
}

TEST_F(GUISliderScrollTest, APlainSliderJumpsToThePointerAndANarrowThumbIsHitWithinTwelvePixels)
{
    // A 4-pixel thumb on 110 pixels: 1.06 pixels per unit; at 50 the thumb covers 53..57 and is
    // hit within 49..61.
    const struct Case
    {
        // The hit area is 12 pixels wide around the thumb's centre at 55, so 49.5 and 60.5 count
        // as pressing the thumb although it is drawn only over 53..57. One pixel beyond, at 48 or
        // 62, the press counts as the trough and the thumb's centre jumps there, which takes half
        // the thumb, 2 pixels, off the pointer.
        float pointer;
        float expected;
        bool changed;
    } cases[] = {
        {55, 50, false},
        {49.5f, 50, false},
        {60.5f, 50, false},
        {62, 56.603775f, true},   // (62 - 2) / 1.06
        {48, 43.396225f, true},
        {300, 50, false},         // outside the control: nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pointer);
        const Control slider = {{0, 0, 110, 20}, 0, 0, 100, true, DrawnStyle(), DrawnStyle(4), FreshID()};
        const Answer answer = Slider(slider, kDown, Vector2f(c.pointer, 10), 50);
        EXPECT_FLOAT_EQ(answer.value, c.expected);
        EXPECT_EQ(answer.changed, c.changed);
        Slider(slider, kUp, Vector2f(c.pointer, 10), answer.value);
    }
    // The jump starts a drag from the value it jumped to.
    const Control slider = {{0, 0, 110, 20}, 0, 0, 100, true, DrawnStyle(), DrawnStyle(10), FreshID()};
    // The press at 80 puts the centre of the 10-pixel thumb there: (80 - 5) / 1 = 75. The drag to
    // 90 then adds 10 and gives 85; counted from the old value of 50 it would have given 60.
    Answer answer = Slider(slider, kDown, Vector2f(80, 10), 50);
    EXPECT_EQ(answer.value, 75);
    answer = Slider(slider, kDrag, Vector2f(90, 10), answer.value);
    EXPECT_EQ(answer.value, 85);
}

TEST_F(GUISliderScrollTest, AnEmptyRangeOrAMissingStyleLeavesTheValueForEveryEvent)
{
    MonoObject* trough = DrawnStyle();
    MonoObject* thumb = DrawnStyle(10);
    const struct Case
    {
        // Each case differs from a working bar in one point. With a real range and both styles, a
        // press at 100 while the value is 20 would page to 29, so an unchanged 20 shows that the
        // slider gave up before it handled the event. It must not take the hot control either, or
        // later drags would go to a control that ignores them.
        const char* name;
        Control control;
    } cases[] = {
        {"start equals end", {{0, 0, 110, 20}, 10, 50, 50, true, trough, thumb, FreshID()}},
        {"no trough style", {{0, 0, 110, 20}, 10, 0, 100, true, nullptr, thumb, FreshID()}},
        {"no thumb style", {{0, 0, 110, 20}, 10, 0, 100, true, trough, nullptr, FreshID()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (InputEvent::Type type : {kDown, kRepaint, kDrag, kUp})
        {
            const Answer answer = Slider(c.control, type, Vector2f(100, 10), 20);
            EXPECT_EQ(answer.value, 20) << type;
            EXPECT_FALSE(answer.changed) << type;
            EXPECT_NE(Hot(), c.control.id) << type;
            EXPECT_FALSE(Used()) << type;
        }
    }
}

TEST_F(GUISliderScrollTest, ASliderDrawsItsTroughAndThumbWhereTheValueSits)
{
    MonoObject* trough = DrawnStyle();
    // A fixed size across the axis would override the rect's: each thumb has its length only.
    MonoObject* thumb = DrawnStyle(10, 0);
    MonoObject* tallThumb = DrawnStyle(0, 8);
    // Padding of the trough (left 2, right 4, top 1, bottom 3) narrows the travel and the thumb.
    Native(trough).m_Offsets[GUIStyle::kPadding] = RectOffset{2, 4, 1, 3};
    const struct Case
    {
        const char* name;
        // Horizontally the thumb starts at rect x + left padding + value: 10 + 2 + 30 = 42. Its
        // top is 20 + 1 = 21 and its height 20 - 1 - 3 = 16. Reversed, the distance is counted
        // from 90: 10 + 2 + (90 - 30) = 72. Vertically the same sum uses the top padding: 20 + 1 +
        // 30 = 51, or 20 + 1 + 60 = 81 when reversed.
        Control control;
        float value;
        std::vector<float> thumbRect;
    } cases[] = {
        // (106 - 6 - 10) / 90 = 1 pixel per unit.
        {"horizontal", {{10, 20, 106, 20}, 0, 0, 90, true, trough, thumb, FreshID()}, 30, {42, 21, 10, 16}},
        {"horizontal, the value held in range", {{10, 20, 106, 20}, 0, 0, 90, true, trough, thumb, FreshID()}, 120, {102, 21, 10, 16}},
        // A reversed range leaves the top padding out.
        {"horizontal, reversed", {{10, 20, 106, 20}, 0, 90, 0, true, trough, thumb, FreshID()}, 30, {72, 20, 10, 20}},
        // (102 - 4 - 8) / 90 = 1 pixel per unit.
        {"vertical", {{10, 20, 30, 102}, 0, 0, 90, false, trough, tallThumb, FreshID()}, 30, {12, 51, 24, 8}},
        {"vertical, reversed", {{10, 20, 30, 102}, 0, 90, 0, false, trough, tallThumb, FreshID()}, 30, {12, 81, 24, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pointer is kept away from the control, so that the plain drawing is what is
        // measured. For the value 120 the answer is still 120 while the thumb is drawn at 90: a
        // slider limits what it draws here, not what it hands back.
        const Answer answer = Slider(c.control, kRepaint, Vector2f(-100, -100), c.value);
        EXPECT_EQ(answer.value, c.value) << "a repaint without a press changes nothing";
        EXPECT_EQ(DrawsOf(trough), (std::vector<std::vector<float>>{c.control.rect}));
        EXPECT_EQ(DrawsOf(c.control.thumb), (std::vector<std::vector<float>>{c.thumbRect}));
        Slider(c.control, kLayout, Vector2f(-100, -100), c.value);
        EXPECT_TRUE(draws.empty()) << "nothing is drawn outside repaints";
    }
}

TEST_F(GUISliderScrollTest, TheSliderFormsTakeAControlIDOfTheirOwn)
{
    MonoObject* trough = DrawnStyle();
    MonoObject* thumb = DrawnStyle(10, 10);
    for (bool vertical : {false, true})
    {
        SCOPED_TRACE(vertical);
        // Starts each orientation with an empty list, so the single entry expected below is the
        // one this form took itself.
        list = BehaviourGUIState();
        const std::vector<float> rect = vertical ? std::vector<float>{0, 0, 20, 110} : std::vector<float>{0, 0, 110, 20};
        MonoArray* result = Floats(2);
        float value = 50, from = 0, to = 100;
        MonoBoolean v = vertical;
        // The pointer sits at 90 along the axis and the 10-pixel thumb leaves 100 pixels for 100
        // units, so the jump gives 90 - 5 = 85 in both orientations.
        const Vector2f press = vertical ? Vector2f(10, 90) : Vector2f(90, 10);
        OnEvent(kDown, press, "SliderForm", {&v, Floats({rect[0], rect[1], rect[2], rect[3]}), &value, &from, &to, trough, thumb, result});
        ASSERT_EQ(raised, "");
        ASSERT_EQ(list.entries.size(), 1u);
        EXPECT_FALSE(list.entries[0].focusable);
        // The hot control is the ID found in the list, so the press was taken under the form's own
        // ID. That entry cannot take keyboard focus.
        EXPECT_EQ(Hot(), list.entries[0].id);
        // A plain slider jumps: the 10-pixel thumb's centre goes under the pointer.
        EXPECT_EQ(Read(result), (std::vector<float>{85, 1}));
        // Runs on the same list as the press, so the form gets its old ID back and recognises
        // itself as the hot control. With a new list the release would not be sure to match.
        OnEvent(kUp, press, "SliderForm", {&v, Floats({rect[0], rect[1], rect[2], rect[3]}), &value, &from, &to, trough, thumb, result});
        EXPECT_EQ(Hot(), 0);
    }
}

TEST_F(GUISliderScrollTest, AHeldArrowButtonStepsAtOnceThenAfter250AndEvery30Milliseconds)
{
    // 130 pixels: a 10-pixel button at each end around a 110-pixel trough.
    MonoObject* trough = DrawnStyle();
    MonoObject* thumb = DrawnStyle();
    MonoObject* minus = DrawnStyle(10);
    MonoObject* plus = DrawnStyle(10);
    MonoArray* styles = Styles({trough, thumb, minus, plus});
    const std::vector<float> rect = {0, 0, 130, 20};
    const Vector2f overMinus(5, 10);
    // The press only arms the button; the first repaint over it makes the first step. This differs
    // from a press on the trough, which pages during the mouse-down itself. Later steps come on
    // the first repaint at or after 250, 280, 310 and 340 milliseconds, and 370 leaves the value
    // at the limit of 0.
    const struct Step
    {
        InputEvent::Type type;
        double milliseconds;
        float expected;
    } steps[] = {
        {kDown, 0, 50},   // the press itself steps nothing
        {kRepaint, 0, 40},
        {kRepaint, 100, 40},
        {kRepaint, 249, 40},
        {kRepaint, 250, 30},
        {kRepaint, 270, 30},
        {kRepaint, 280, 20},
        {kRepaint, 310, 10},
        {kRepaint, 340, 0},
        {kRepaint, 370, 0},   // held at the range's end
    };
    float value = 50;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.type) + " at " + std::to_string(step.milliseconds));
        SetClock(step.milliseconds);
        value = Scrollbar(rect, value, 10, 0, 100, styles, true, step.type, overMinus).value;
        EXPECT_EQ(value, step.expected);
    }

    // The bar's parts were drawn where the rect divides.
    SetClock(371);
    // One millisecond after the last repeat no step is due, so the bar is drawn for 50 although
    // the button is still held. The trough starts after the 10-pixel button, which puts the thumb
    // at 10 + 50 * 1.1 = 65, and its length is the visible amount, 10 * 1.1 = 11.
    Scrollbar(rect, 50, 10, 0, 100, styles, true, kRepaint, overMinus);
    EXPECT_EQ(DrawsOf(trough), (std::vector<std::vector<float>>{{10, 0, 110, 20}}));
    EXPECT_EQ(DrawsOf(minus), (std::vector<std::vector<float>>{{0, 0, 10, 20}}));
    EXPECT_EQ(DrawsOf(plus), (std::vector<std::vector<float>>{{120, 0, 10, 20}}));
    // No thumb size of its own: 1.1 pixels per unit, 11 pixels long.
    ASSERT_EQ(DrawsOf(thumb).size(), 1u);
    EXPECT_FLOAT_EQ(DrawsOf(thumb)[0][0], 65);
    EXPECT_FLOAT_EQ(DrawsOf(thumb)[0][2], 11);
}

TEST_F(GUISliderScrollTest, ReleasingOverAnArrowButtonStepsOnceMoreOnlyWhenTheRepeatIsDue)
{
    MonoArray* styles = Styles({DrawnStyle(), DrawnStyle(), DrawnStyle(10), DrawnStyle(10)});
    const std::vector<float> rect = {0, 0, 130, 20};
    const Vector2f overPlus(125, 10);
    const struct Case
    {
        // Both cases step from 50 to 60 on the first repaint. A release at 100 comes before the
        // deadline of 250 and leaves 60, while one at 260 is past it and counts as one more step,
        // to 70.
        const char* name;
        double releaseAt;
        float expected;
    } cases[] = {{"before the repeat", 100, 60}, {"after the repeat", 260, 70}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The clock goes back to 0 for the second case although the first ended at 101. The ASSERT
        // on 60 further down therefore also shows that no deadline from the earlier press holds
        // back a new one.
        SetClock(0);
        float value = Scrollbar(rect, 50, 10, 0, 100, styles, true, kDown, overPlus).value;
        value = Scrollbar(rect, value, 10, 0, 100, styles, true, kRepaint, overPlus).value;
        ASSERT_EQ(value, 60);
        SetClock(c.releaseAt);
        value = Scrollbar(rect, value, 10, 0, 100, styles, true, kUp, overPlus).value;
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(Hot(), 0);
        // The used release ended the repeat: the next press steps at once again.
        SetClock(c.releaseAt + 1);
        value = Scrollbar(rect, value, 10, 0, 100, styles, true, kDown, overPlus).value;
        value = Scrollbar(rect, value, 10, 0, 100, styles, true, kRepaint, overPlus).value;
        EXPECT_EQ(value, c.expected + 10);
        // This release is away from the bar, so it cannot add a step before the next case.
        Scrollbar(rect, value, 10, 0, 100, styles, true, kUp, Vector2f(-50, 10));
    }
}

TEST_F(GUISliderScrollTest, AScrollbarHoldsItsValueWithinTheRangeLessTheVisibleAmountEitherWay)
{
    MonoArray* styles = Styles({DrawnStyle(), DrawnStyle(), DrawnStyle(10), DrawnStyle(10)});
    const std::vector<float> rect = {0, 0, 130, 20};
    const struct Case
    {
        // The highest value is the range's upper end less the visible amount, 100 - 10 = 90, and
        // it is the same whichever end comes first: 95 becomes 90 for 0..100 and for 100..0.
        float from, to, value, expected;
    } clamps[] = {
        {0, 100, 95, 90}, {0, 100, -5, 0}, {0, 100, 40, 40}, {100, 0, 95, 90}, {100, 0, -5, 0}, {100, 0, 40, 40},
    };
    for (const Case& c : clamps)
    {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " at " + std::to_string(c.value));
        // Sent as a layout, to show that a scrollbar limits its value even on an event that
        // neither draws nor handles the mouse.
        EXPECT_EQ(Scrollbar(rect, c.value, 10, c.from, c.to, styles, true, kLayout, Vector2f(-50, 10)).value, c.expected);
    }

    // The buttons of a reversed bar step the other way.
    const struct Press
    {
        const char* name;
        Vector2f at;
        float from, to, expected;
    } presses[] = {
        {"minus", Vector2f(5, 10), 0, 100, 40},
        {"plus", Vector2f(125, 10), 0, 100, 60},
        {"minus, reversed", Vector2f(5, 10), 100, 0, 60},
        {"plus, reversed", Vector2f(125, 10), 100, 0, 40},
    };
    for (const Press& p : presses)
    {
        SCOPED_TRACE(p.name);
        // Two events are needed for one step: the press arms the button and the repaint moves the
        // value. The release after the check lets the next case begin without a held button.
        float value = Scrollbar(rect, 50, 10, p.from, p.to, styles, true, kDown, p.at).value;
        value = Scrollbar(rect, value, 10, p.from, p.to, styles, true, kRepaint, p.at).value;
        EXPECT_EQ(value, p.expected);
        Scrollbar(rect, value, 10, p.from, p.to, styles, true, kUp, p.at);
    }
}

TEST_F(GUISliderScrollTest, AVerticalScrollbarDividesItsRectByTheButtonsFixedHeights)
{
    MonoObject* trough = DrawnStyle();
    MonoObject* up = DrawnStyle(0, 15);
    MonoObject* down = DrawnStyle(0, 5);
    MonoArray* styles = Styles({trough, DrawnStyle(), up, down});
    // The up button takes 15 of the 120 pixels and the down button 5, which leaves a trough of 100
    // that starts at 20 + 15 = 35 and ends where the down button begins, at 135. Unequal heights
    // make a swap of the two visible.
    const std::vector<float> rect = {10, 20, 16, 120};
    Scrollbar(rect, 0, 10, 0, 100, styles, false, kRepaint, Vector2f(-50, -50));
    EXPECT_EQ(DrawsOf(trough), (std::vector<std::vector<float>>{{10, 35, 16, 100}}));
    EXPECT_EQ(DrawsOf(up), (std::vector<std::vector<float>>{{10, 20, 16, 15}}));
    EXPECT_EQ(DrawsOf(down), (std::vector<std::vector<float>>{{10, 135, 16, 5}}));
    // Held on the down button: the value steps by 10.
    float value = Scrollbar(rect, 0, 10, 0, 100, styles, false, kDown, Vector2f(15, 137)).value;
    value = Scrollbar(rect, value, 10, 0, 100, styles, false, kRepaint, Vector2f(15, 137)).value;
    EXPECT_EQ(value, 10);
    Scrollbar(rect, value, 10, 0, 100, styles, false, kUp, Vector2f(15, 137));
}

TEST_F(GUISliderScrollTest, TheStyledScrollbarFormsTakeThumbAndButtonsFromTheSkinByName)
{
    MonoObject* skin = NewSkin();
    const struct Case
    {
        bool vertical;
        // Field names in the skin. The probe is handed the bar's style alone, so the buttons and
        // the thumb can appear with these textures only if the form looked them up in the skin.
        const char *bar, *thumb, *minus, *plus;
        std::vector<float> rect, minusRect, plusRect;
    } cases[] = {
        {false, "m_HorizontalScrollbar", "m_HorizontalScrollbarThumb", "m_HorizontalScrollbarLeftButton", "m_HorizontalScrollbarRightButton",
         {0, 0, 130, 20}, {0, 0, 10, 20}, {122, 0, 8, 20}},
        {true, "m_VerticalScrollbar", "m_VerticalScrollbarThumb", "m_VerticalScrollbarUpButton", "m_VerticalScrollbarDownButton",
         {0, 0, 20, 130}, {0, 0, 20, 10}, {0, 122, 20, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bar);
        MonoObject* bar = SkinStyle(skin, c.bar);
        MonoObject* thumb = DrawnSkinStyle(skin, c.thumb, 0, 0);
        // The fixed size is set along the bar's axis and the other side left at 0, to be filled by
        // the rect. Minus is 10 and plus is 8, so plus starts at 130 - 8 = 122, and buttons taken
        // the wrong way round would not match.
        MonoObject* minus = DrawnSkinStyle(skin, c.minus, c.vertical ? 0 : 10, c.vertical ? 10 : 0);
        MonoObject* plus = DrawnSkinStyle(skin, c.plus, c.vertical ? 0 : 8, c.vertical ? 8 : 0);
        float value = 0, size = 10, from = 0, to = 100;
        MonoBoolean vertical = c.vertical;
        OnEvent(kRepaint, Vector2f(-50, -50), "NamedScrollbar",
                {skin, &vertical, Floats({c.rect[0], c.rect[1], c.rect[2], c.rect[3]}), &value, &size, &from, &to, bar});
        ASSERT_EQ(raised, "");
        EXPECT_EQ(DrawsOf(minus), (std::vector<std::vector<float>>{c.minusRect}));
        EXPECT_EQ(DrawsOf(plus), (std::vector<std::vector<float>>{c.plusRect}));
        EXPECT_EQ(DrawsOf(thumb).size(), 1u);
    }
}

TEST_F(GUISliderScrollTest, AGroupWithTheSharedNoneAndTheEmptyStyleNeverDrawsNorTakesTheMouse)
{
    MonoObject* style = DrawnStyle();
    const std::vector<float> rect = {10, 20, 50, 40};
    // Tells the probe which content to pass: the shared none object itself, or another that merely
    // equals it. The first two cases differ in nothing else, and their different mouse results
    // show that the check is by identity, not by equality.
    enum { kNone = 0, kEqualToNone = 1 };
    const struct Case
    {
        const char* name;
        int content;
        MonoObject* style;
        bool draws;          // the style's background on a repaint
        bool takesTheMouse;  // mouse used by every event over the group
    } cases[] = {
        {"none, the empty style", kNone, nullptr, false, false},
        {"a content merely equal to none, the empty style", kEqualToNone, nullptr, false, true},
        {"none, a style", kNone, style, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        list = BehaviourGUIState();
        for (InputEvent::Type type : {kLayout, kDown, kRepaint, kUp})
        {
            // The first point is inside the group's 10..60 by 20..60, the second outside on both
            // axes.
            for (Vector2f mouse : {Vector2f(30, 30), Vector2f(100, 100)})
            {
                SCOPED_TRACE(std::to_string(type) + (mouse.x == 30 ? " over the group" : " outside"));
                // OnEvent does not reset this flag, so without this line a group that took the
                // mouse once would seem to take it on every later event.
                state->mouseUsed = 0;
                MonoArray* result = Floats(5);
                int32_t content = c.content;
                OnEvent(type, mouse, "Group", {Floats({rect[0], rect[1], rect[2], rect[3]}), &content, c.style, result});
                ASSERT_EQ(raised, "");
                const std::vector<float> out = Read(result);
                // The clip: controls inside draw from the group's corner and see the mouse there.
                EXPECT_EQ(out[0], 10);
                EXPECT_EQ(out[1], 20);
                // The mouse is seen in the group's own space, also when it is outside: (30, 30)
                // becomes (20, 10) and (100, 100) becomes (90, 80).
                EXPECT_EQ(out[2], mouse.x - 10);
                EXPECT_EQ(out[3], mouse.y - 20);
                const bool over = mouse.x == 30;
                EXPECT_EQ(state->mouseUsed != 0, over && c.takesTheMouse);
                if (type == kRepaint && c.draws)
                {
                    EXPECT_EQ(DrawsOf(style), (std::vector<std::vector<float>>{rect}));
                }
                else
                {
                    EXPECT_TRUE(draws.empty());
                }
                EXPECT_EQ(stackAfterCall, 1u) << "the end popped what the begin pushed";
            }
        }
        // One passive ID for the group and one inside, the same on every event.
        ASSERT_EQ(list.entries.size(), 2u);
        EXPECT_FALSE(list.entries[0].focusable);
    }
}

namespace
{
// A scroll view's calls through the probe, with a skin whose bars are drawn.
class GUIScrollViewTest : public GUISliderScrollTest
{
protected:
    // The inherited SetUp can stop at a failed ASSERT, but that returns from the inherited method
    // alone, hence the check before any managed object is made. The bar sizes and margins set here
    // fix the numbers in the layout tests: a vertical bar costs 12 + 3 = 15 pixels of width, a
    // horizontal one 15 + 1 = 16 of height.
    void SetUp() override
    {
        GUISliderScrollTest::SetUp();
        if (HasFatalFailure())
            return;
        skin = NewSkin();
        horizontalBar = DrawnSkinStyle(skin, "m_HorizontalScrollbar", 0, 15);
        verticalBar = DrawnSkinStyle(skin, "m_VerticalScrollbar", 12, 0);
        Native(horizontalBar).m_Offsets[GUIStyle::kMargin].top = 1;
        Native(verticalBar).m_Offsets[GUIStyle::kMargin].left = 3;
        for (const char* part : {"m_HorizontalScrollbarThumb", "m_HorizontalScrollbarLeftButton", "m_HorizontalScrollbarRightButton",
                                 "m_VerticalScrollbarThumb", "m_VerticalScrollbarUpButton", "m_VerticalScrollbarDownButton"})
            DrawnSkinStyle(skin, part, 0, 0);
        background = DrawnStyle();
        // Its "on" state (both bars shown) draws a texture of its own.
        Native(background).m_States[GUIStyle::kOnNormal].background = Native(DrawnStyle()).m_States[GUIStyle::kNormal].background;
    }

    // Inputs of one scroll view call; the defaults make a test name just what it changes.
    // `position` is where the view sits, `view` is the content's rect. With `emptyBars` null is
    // passed for both bar styles. A `scrollTo` of zeros is what tests pass when they ask for no
    // scrolling.
    struct View
    {
        std::vector<float> position, view;
        bool alwaysHorizontal = false, alwaysVertical = false;
        bool emptyBars = false;
        bool withBackground = false;
        bool handleWheel = true;
        std::vector<float> scrollTo = {0, 0, 0, 0};
        std::vector<float> scrollToGroup = {0, 0, 0, 0}; // width 0: the scroll-to rect is in the view's space
    };
    // What one call answers: the scroll position, the content's origin as seen inside the view,
    // and the ID of a control taken after the view, which shows whether the view used up the same
    // number of IDs as before.
    struct Result
    {
        Vector2f scroll;
        Vector2f contentOrigin;
        int32_t idAfter;
    };

    Result ScrollView(const View& v, InputEvent::Type type, Vector2f scroll, Vector2f mouse = Vector2f(-50, -50), Vector2f delta = Vector2f(0, 0))
    {
        // The four rects travel in one array of sixteen floats in the order position, view,
        // scrollTo, scrollToGroup, and the five answers come back as scroll x and y, content
        // origin x and y, and the ID. The ID passes through a float, so it is cast back.
        MonoArray* result = Floats(5);
        MonoBoolean h = v.alwaysHorizontal, vv = v.alwaysVertical, wheel = v.handleWheel;
        const std::vector<float>& p = v.position;
        OnEvent(type, mouse, "ScrollView",
                {skin,
                 Floats({p[0], p[1], p[2], p[3], v.view[0], v.view[1], v.view[2], v.view[3], v.scrollTo[0], v.scrollTo[1], v.scrollTo[2], v.scrollTo[3],
                         v.scrollToGroup[0], v.scrollToGroup[1], v.scrollToGroup[2], v.scrollToGroup[3]}),
                 Floats({scroll.x, scroll.y}), &h, &vv, v.emptyBars ? nullptr : horizontalBar, v.emptyBars ? nullptr : verticalBar,
                 v.withBackground ? background : nullptr, &wheel, result},
                delta);
        EXPECT_EQ(raised, "");
        const std::vector<float> out = Read(result);
        return {Vector2f(out[0], out[1]), Vector2f(out[2], out[3]), static_cast<int32_t>(out[4])};
    }

    MonoObject* skin = nullptr;
    MonoObject* horizontalBar = nullptr;
    MonoObject* verticalBar = nullptr;
    MonoObject* background = nullptr;
};
}

TEST_F(GUIScrollViewTest, TheBarsAreReservedWhenAskedForOrWhenTheContentDoesNotFit)
{
    // A 100 x 100 view at (10, 20). The vertical bar: 12 wide, 3 from the content; the
    // horizontal one: 15 high, 1 below it.
    const struct Case
    {
        const char* name;
        // Needing one bar can make the other necessary. Content 100 wide and 300 high needs the
        // vertical bar, which leaves 100 - 15 = 85 of width, less than 100, so the horizontal bar
        // comes too and the height drops to 100 - 16 = 84. Content 80 wide still fits into 85 and
        // gets one bar.
        std::vector<float> view;
        bool alwaysHorizontal, alwaysVertical;
        std::vector<std::vector<float>> horizontalDraws, verticalDraws;
        std::vector<float> backgroundRect;
        bool on;
    } cases[] = {
        // Too tall: the vertical bar leaves 85 of width, too little for 100: both bars.
        {"taller and as wide", {0, 0, 100, 300}, false, false, {{10, 105, 85, 15}}, {{98, 20, 12, 84}}, {10, 20, 85, 84}, true},
        {"taller only", {0, 0, 80, 300}, false, false, {}, {{98, 20, 12, 100}}, {10, 20, 85, 100}, false},
        {"wider only", {0, 0, 300, 80}, false, false, {{10, 105, 100, 15}}, {}, {10, 20, 100, 84}, false},
        {"fits, both asked for", {0, 0, 50, 50}, true, true, {{10, 105, 85, 15}}, {{98, 20, 12, 84}}, {10, 20, 85, 84}, true},
        {"fits", {0, 0, 50, 50}, false, false, {}, {}, {10, 20, 100, 100}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        View v;
        v.position = {10, 20, 100, 100};
        v.view = c.view;
        v.alwaysHorizontal = c.alwaysHorizontal;
        v.alwaysVertical = c.alwaysVertical;
        v.withBackground = true;
        ScrollView(v, kRepaint, Vector2f(0, 0));
        EXPECT_EQ(DrawsOf(horizontalBar), c.horizontalDraws);
        EXPECT_EQ(DrawsOf(verticalBar), c.verticalDraws);
        // Stops the test here if nothing was drawn, since the next checks read draws[0]. That
        // entry must be the background: drawn later, it would cover the bars or the content.
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(V(draws[0].rect), c.backgroundRect) << "the background first";
        EXPECT_EQ(draws[0].texture, TextureOf(background, c.on ? GUIStyle::kOnNormal : GUIStyle::kNormal));
        EXPECT_EQ(stackAfterCall, 1u);
    }
}

TEST_F(GUIScrollViewTest, ALayoutTakesTheBarsSixIDsSoThatLaterControlsKeepTheirs)
{
    View v;
    v.position = {0, 0, 100, 100};
    v.view = {0, 0, 100, 300};
    // The layout runs first and fills the empty list, so it sets the order every later event has
    // to follow: entry 0 is the view, 1 to 3 one bar's slider and two buttons, 4 to 6 the other's,
    // and 7 the control behind the view.
    const Result layout = ScrollView(v, kLayout, Vector2f(0, 0));
    ASSERT_EQ(list.entries.size(), 8u) << "the view, six bar IDs, the control after it";
    const std::vector<ControlIDEntry>& e = list.entries;
    EXPECT_EQ(e[1].hint, e[4].hint) << "slider";
    for (int i : {2, 3, 5, 6})
        EXPECT_EQ(e[i].hint, e[2].hint) << "repeat button " << i;
    EXPECT_NE(e[1].hint, e[2].hint);
    for (const ControlIDEntry& entry : e)
        EXPECT_FALSE(entry.focusable);
    EXPECT_TRUE(draws.empty()) << "nothing is drawn or measured on a layout";

    // The later events ask for the same IDs in the same order. If one took more or fewer, the
    // control after the view would get another ID and lose, for example, a drag that is under way.
    for (InputEvent::Type type : {kRepaint, kDown, kLayout})
    {
        SCOPED_TRACE(type);
        const Result later = ScrollView(v, type, Vector2f(0, 0));
        EXPECT_EQ(later.idAfter, layout.idAfter);
        EXPECT_EQ(list.entries.size(), 8u) << "the bars asked for the layout's IDs";
    }
    // With both bars hidden the view still takes its six IDs on other events.
    v.view = {0, 0, 50, 50};
    EXPECT_EQ(ScrollView(v, kRepaint, Vector2f(0, 0)).idAfter, layout.idAfter);
    EXPECT_EQ(list.entries.size(), 8u);
}

TEST_F(GUIScrollViewTest, TheScrollPositionIsPinnedOrClampedOutsideLayouts)
{
    const struct Case
    {
        const char* name;
        std::vector<float> view;
        bool emptyBars;
        InputEvent::Type type;
        // On an axis where the content fits the scroll is pinned to 0; otherwise it is limited to
        // the content's length less the view's, 300 - 100 = 200, so 250 comes back as 200. The
        // layout row returns even a negative position untouched.
        Vector2f scroll, expected;
    } cases[] = {
        {"real bars, content fits", {0, 0, 50, 50}, false, kRepaint, Vector2f(30, 40), Vector2f(0, 0)},
        {"empty bars, content fits", {0, 0, 50, 50}, true, kRepaint, Vector2f(30, 40), Vector2f(0, 0)},
        {"empty bars, taller content", {0, 0, 100, 300}, true, kRepaint, Vector2f(0, 250), Vector2f(0, 200)},
        {"empty bars, wider content", {0, 0, 300, 100}, true, kDown, Vector2f(-20, 0), Vector2f(0, 0)},
        {"real bars, taller content held by the bar", {0, 0, 50, 300}, false, kRepaint, Vector2f(0, 250), Vector2f(0, 200)},
        {"a layout answers what it got", {0, 0, 50, 50}, false, kLayout, Vector2f(30, -50), Vector2f(30, -50)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        View v;
        v.position = {0, 0, 100, 100};
        v.view = c.view;
        v.emptyBars = c.emptyBars;
        const Result r = ScrollView(v, c.type, c.scroll);
        EXPECT_EQ(r.scroll, c.expected);
        // The content is offset by the (rounded) scroll position.
        EXPECT_EQ(r.contentOrigin, Vector2f(-c.expected.x, -c.expected.y));
    }
}

TEST_F(GUIScrollViewTest, TheWheelScrollsTwentyPerUnitWithinTheContentAndOnlyOverTheView)
{
    View v;
    v.position = {0, 0, 100, 100};
    v.view = {0, 0, 100, 300};
    v.emptyBars = true;
    const struct Step
    {
        const char* name;
        // Each unit of wheel movement is worth 20 pixels: 3 gives 60. The 30 units would lead to
        // 60 + 600 and are held at 200, and one unit up gives 180. The sideways turn is used as
        // well, though the content is exactly as wide as the view and cannot move.
        Vector2f mouse, delta;
        bool used;
        Vector2f next;
    } steps[] = {
        {"three units down", Vector2f(50, 50), Vector2f(0, 3), true, Vector2f(0, 60)},
        {"outside the view", Vector2f(150, 50), Vector2f(0, 3), false, Vector2f(0, 60)},
        {"far down: held at 300 - 100", Vector2f(50, 50), Vector2f(0, 30), true, Vector2f(0, 200)},
        {"one unit up", Vector2f(50, 50), Vector2f(0, -1), true, Vector2f(0, 180)},
        {"sideways: no room", Vector2f(50, 50), Vector2f(2, 0), true, Vector2f(0, 180)},
    };
    Vector2f scroll(0, 0);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // A wheel event returns the old position and keeps the new one for the view. The following
        // call, a layout here, delivers it, so a caller sees the movement one call late.
        const Result wheel = ScrollView(v, kWheel, scroll, step.mouse, step.delta);
        EXPECT_EQ(Used(), step.used);
        EXPECT_EQ(wheel.scroll, scroll) << "the wheel's call answers what it got";
        scroll = ScrollView(v, kLayout, wheel.scroll).scroll;
        EXPECT_EQ(scroll, step.next);
    }
    // Without wheel handling the event passes by.
    v.handleWheel = false;
    // Besides leaving the event unused, the view must store nothing, which is why the next layout
    // is checked to return the position it was given.
    ScrollView(v, kWheel, scroll, Vector2f(50, 50), Vector2f(0, -3));
    EXPECT_FALSE(Used());
    EXPECT_EQ(ScrollView(v, kLayout, scroll).scroll, scroll);
}

TEST_F(GUIScrollViewTest, AWheelOverShortContentStoresTheNegativeBoundUntilANonLayoutCall)
{
    for (bool emptyBars : {false, true})
    {
        SCOPED_TRACE(emptyBars ? "empty bars" : "real bars");
        list = BehaviourGUIState();
        View v;
        v.position = {0, 0, 100, 100};
        v.view = {0, 0, 100, 50};
        v.emptyBars = emptyBars;
        // Three units ask for 60, but the upper limit is content less view, 50 - 100 = -50, and it
        // wins over the lower limit of 0. The layout passes that -50 on, and the repaint, where
        // fitting content is pinned, brings it back to 0.
        ScrollView(v, kWheel, Vector2f(0, 0), Vector2f(50, 50), Vector2f(0, 3));
        EXPECT_TRUE(Used());
        EXPECT_EQ(ScrollView(v, kLayout, Vector2f(0, 0)).scroll, Vector2f(0, -50));
        EXPECT_EQ(ScrollView(v, kRepaint, Vector2f(0, -50)).scroll, Vector2f(0, 0));
    }
}

TEST_F(GUIScrollViewTest, ScrollToARectBelowTheVisibleAreaScrollsByTheOverhangOnTheNextCall)
{
    // The target is in the view's own space (that of its controls and view rect), or in that of
    // a group inside the view; wherever the view sits on screen and however far it is scrolled,
    // the overhang is measured there.
    const struct Case
    {
        const char* name;
        // The correction is how far the target sticks out of the visible part, added to the
        // current scroll. Scrolled by 40 the view shows 40..140, so a target over 140..170 adds 30
        // and gives 70, while one at 20 lies 20 above and gives 20. A target taller than the view
        // gets both corrections: +20 below and -10 above.
        std::vector<float> target;
        Vector2f next;
        std::vector<float> position = {0, 0, 100, 100};
        std::vector<float> view = {0, 0, 300, 300};
        Vector2f scroll = Vector2f(0, 0);
        // A width other than 0 makes the probe ask from inside this group. Its corner is added to
        // the target: 100 + 0..30 is the same 30 pixels below as in the first case.
        std::vector<float> group = {0, 0, 0, 0};
    } cases[] = {
        {"30 below", {0, 100, 10, 30}, Vector2f(0, 30)},
        {"30 right", {100, 0, 30, 10}, Vector2f(30, 0)},
        {"inside", {10, 10, 10, 10}, Vector2f(0, 0)},
        // Overhanging both edges: the two corrections add up.
        {"taller than the view: +20 - 10", {0, -10, 10, 130}, Vector2f(0, 10)},
        {"30 below, the view away from the screen's corner", {0, 100, 10, 30}, Vector2f(0, 30), {10, 20, 100, 100}},
        {"30 right, the view away from the screen's corner", {100, 0, 30, 10}, Vector2f(30, 0), {40, 5, 100, 100}},
        {"inside, the view away from the screen's corner", {10, 10, 10, 10}, Vector2f(0, 0), {10, 20, 100, 100}},
        {"scrolled by 40: 30 below what shows", {0, 140, 10, 30}, Vector2f(0, 70), {0, 0, 100, 100}, {0, 0, 300, 300}, Vector2f(0, 40)},
        {"scrolled by 40: inside what shows", {0, 50, 10, 30}, Vector2f(0, 40), {0, 0, 100, 100}, {0, 0, 300, 300}, Vector2f(0, 40)},
        {"scrolled by 40: 20 above what shows", {0, 20, 10, 10}, Vector2f(0, 20), {0, 0, 100, 100}, {0, 0, 300, 300}, Vector2f(0, 40)},
        {"a view rect with its own origin", {50, 150, 10, 30}, Vector2f(0, 30), {0, 0, 100, 100}, {50, 50, 300, 300}},
        {"in a group inside the view", {0, 0, 10, 30}, Vector2f(0, 30), {10, 20, 100, 100}, {0, 0, 300, 300}, Vector2f(0, 0), {20, 100, 50, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        list = BehaviourGUIState();
        View v;
        v.position = c.position;
        v.view = c.view;
        v.emptyBars = true;
        v.scrollTo = c.target;
        v.scrollToGroup = c.group;
        // The first call only makes the request; its answer is not looked at. The second has no
        // target and is given the same scroll as the first, so a different answer can only come
        // from what the view stored.
        ScrollView(v, kLayout, c.scroll);
        v.scrollTo = {0, 0, 0, 0};
        EXPECT_EQ(ScrollView(v, kLayout, c.scroll).scroll, c.next);
    }
}

TEST_F(GUIScrollViewTest, EndScrollViewWithoutAnOpenViewRaisesAndChangesNothing)
{
    for (InputEvent::Type type : {kLayout, kRepaint})
    {
        SCOPED_TRACE(type);
        // Written out by hand instead of going through OnEvent, because the exception is expected
        // and the clip stack has to be inspected before the brackets close.
        state->GetEvent().type = type;
        GUIClip::BeginOnGUI(*state);
        state->BeginOnGUI(list);
        // One extra clip on top of the root. A faulty end that popped something would remove it
        // and leave 1, where the check expects 2.
        GUIClip::Push(*state, Rectf(5, 5, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        MayRaise("EndScrollViewAlone");
        EXPECT_NE(raised.find("InvalidOperationException"), std::string::npos) << raised;
        EXPECT_EQ(state->clip.stack.size(), 2u) << "no clip was popped";
        // Scrolling outside every view has nothing to scroll.
        MayRaise("ScrollToOutsideViews");
        EXPECT_EQ(raised, "");
        // Takes off the clip pushed above, so that the closing brackets find the stack as they
        // left it.
        GUIClip::Pop(*state);
        state->EndOnGUI();
        GUIClip::EndOnGUI(*state);
    }
}

TEST_F(GUISliderScrollTest, TheFullFormsOutsideOnGUIRaiseBeforeTheyChangeAnything)
{
    state->GetEvent().type = kRepaint;
    // The clip stack is begun but the state's own BeginOnGUI is left out, so the depth is 0 and
    // the forms count as called outside OnGUI, while the stack can still show whether one of them
    // pushed a clip.
    GUIClip::BeginOnGUI(*state);
    ASSERT_EQ(state->onGUIDepth, 0);
    for (int32_t which : {0, 1, 2, 3})
    {
        SCOPED_TRACE(which);
        void* arguments[] = {&which};
        MayRaise("FullForm", arguments, 1);
        // Every one of the four forms must raise before it pushes a clip or takes the hot control;
        // otherwise the exception would leave a clip that no end call removes.
        EXPECT_NE(raised.find("ArgumentException"), std::string::npos) << raised;
        EXPECT_EQ(state->clip.stack.size(), 1u) << "no clip was pushed";
        EXPECT_EQ(Hot(), 0);
    }
    GUIClip::EndOnGUI(*state);
    // Inside an OnGUI call the same forms run and leave the clip stack balanced.
    for (int32_t which : {0, 1, 2, 3})
    {
        SCOPED_TRACE(which);
        // The same four calls with the full brackets are the counter-check: the exception above
        // came from the missing OnGUI call and not from the arguments.
        OnEvent(kRepaint, Vector2f(-50, -50), "FullForm", {&which});
        EXPECT_EQ(raised, "");
        EXPECT_EQ(stackAfterCall, 1u);
    }
}
