// Text fields, text areas and password fields driven event by event as the engine delivers
// events to an OnGUI call, over the platform keyboard stand-in with the user's typing fed by the
// test: the maximum length, opening the keyboard on a press, following its text on repaint, the
// changed flag when it is done, a second field taking the keyboard over, and password masking.
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The characters of the last text drawn, read back from its glyphs' texture cells (the test
// font puts the cell of code c at u = c / 128).
void RecordDrawnText(const GUIDrawRecord& record, void* drawn)
{
    if (record.kind != GUIDrawRecord::kText || record.generator == nullptr)
        return;
    std::string& text = *static_cast<std::string*>(drawn);
    text.clear();
    const std::vector<TextVertex>& vertices = record.generator->GetGeometry().vertices;
    // The last quad stands for the end of the text.
    for (size_t i = 0; i + 7 < vertices.size(); i += 4)
    {
        float u = vertices[i].uv.x;
        for (size_t j = 1; j < 4; ++j)
            u = std::min(u, vertices[i + j].uv.x);
        text.push_back(static_cast<char>(std::lround(u * 128)));
    }
}

class TextFieldTest : public OnGUIEventTest
{
protected:
    void SetUp() override
    {
        OnGUIEventTest::SetUp();
        if (HasFatalFailure())
            return;
        UIKeyboardResetForTests();
        Run("UseSkin", {NewStyle(), NewStyle()});
        ASSERT_EQ(raised, "");
        state->keyboardControl = 0;
    }
    void TearDown() override
    {
        UIKeyboardResetForTests();
        state->keyboardControl = 0;
        OnGUIEventTest::TearDown();
    }

    MonoObject* Run(const char* method, std::initializer_list<void*> arguments)
    {
        std::vector<void*> list(arguments);
        return Probe("TextEditProbe", method, list.data(), static_cast<int>(list.size()));
    }

    // One event (type, mouse position) through the probe's method, bracketed as the engine
    // brackets an OnGUI call; the event's type afterwards lands in typeAfter.
    MonoObject* Deliver(int type, float x, float y, const char* method, std::initializer_list<void*> arguments)
    {
        MonoObject* result = DeliverEvent(type, x, y, [&]() { return Run(method, arguments); });
        typeAfter = state->GetEvent().type;
        EXPECT_EQ(raised, "") << method;
        return result;
    }

    // A text control of the kind on the rect (10, 10, 100, 20).
    std::string Text(int type, float x, float y, const char* kind, const std::string& text, int maxLength = -1)
    {
        MonoArray* rect = Floats({10, 10, 100, 20});
        return StringOrNull(Deliver(type, x, y, "Text", {ScriptingStringNew(kind), rect, ScriptingStringNew(text.c_str()), &maxLength}));
    }
    bool Changed() { return BoolResult(Run("Changed", {})); }

    std::string Password(int type, float x, float y, const std::string& password, bool changedBefore)
    {
        MonoArray* rect = Floats({10, 10, 100, 20});
        MonoBoolean before = changedBefore;
        return StringOrNull(Deliver(type, x, y, "Password", {rect, ScriptingStringNew(password.c_str()), &before}));
    }

    int typeAfter = 0;
};

const char* const kKinds[] = {"field", "area", "fieldStyled", "areaStyled"};
}

TEST_F(TextFieldTest, TheMaximumLengthCutsTheTextOnEveryEventBeforeAnyKeyboardOpens)
{
    for (const char* kind : kKinds)
        for (int type : {InputEvent::kLayout, InputEvent::kMouseDown, InputEvent::kMouseUp, InputEvent::kKeyDown, InputEvent::kRepaint})
        {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(type));
            EXPECT_EQ(Text(type, 200, 200, kind, "abcdefg", 5), "abcde");
            EXPECT_EQ(Text(type, 200, 200, kind, "abcdefg", -1), "abcdefg");
            EXPECT_EQ(Text(type, 200, 200, kind, "abcdefg", 0), "");
            EXPECT_FALSE(UIKeyboardIsVisible());
        }
}

TEST_F(TextFieldTest, APressOpensTheKeyboardWhoseTextTheFieldFollowsUntilDone)
{
    const struct
    {
        const char* kind;
        bool multiline;
    } kinds[] = {{"field", false}, {"area", true}, {"fieldStyled", true}, {"areaStyled", false}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        UIKeyboardResetForTests();
        // A press outside does nothing; other events leave the control alone.
        EXPECT_EQ(Text(InputEvent::kMouseDown, 200, 15, k.kind, "hi"), "hi");
        EXPECT_EQ(typeAfter, InputEvent::kMouseDown) << "not used";
        EXPECT_FALSE(UIKeyboardIsVisible());

        EXPECT_EQ(Text(InputEvent::kMouseDown, 20, 15, k.kind, "hi"), "hi");
        EXPECT_EQ(typeAfter, InputEvent::kUsed);
        ASSERT_TRUE(UIKeyboardIsVisible());
        EXPECT_EQ(UIKeyboardGetText(), "hi");
        const UIKeyboardConfiguration& shown = UIKeyboardGetConfiguration();
        EXPECT_EQ(shown.multiline, k.multiline);
        EXPECT_TRUE(shown.autocorrection);
        EXPECT_FALSE(shown.secure);
        EXPECT_EQ(shown.keyboardType, 0u);
        EXPECT_NE(state->keyboardControl, 0) << "the field takes the keyboard control";
        EXPECT_EQ(GetGUIIDState().hotControl, state->keyboardControl);

        UIKeyboardInsertText("xy");
        EXPECT_EQ(Text(InputEvent::kRepaint, 0, 0, k.kind, "hi"), "hixy");
        EXPECT_FALSE(Changed());
        EXPECT_EQ(Text(InputEvent::kLayout, 0, 0, k.kind, "hixy"), "hixy") << "only repaints read the keyboard";
        UIKeyboardInsertText("z");
        EXPECT_EQ(Text(InputEvent::kKeyDown, 0, 0, k.kind, "hixy"), "hixy");

        // Done (a single-line keyboard finishes on return; a multi-line one is hidden).
        if (k.multiline)
            UIKeyboardHide();
        else
            UIKeyboardPressReturn();
        ASSERT_TRUE(UIKeyboardIsDone());
        EXPECT_EQ(Text(InputEvent::kRepaint, 0, 0, k.kind, "hixy"), "hixyz");
        EXPECT_TRUE(Changed()) << "the end of the entry";
        // The field no longer follows the keyboard.
        UIKeyboardSetText("other");
        EXPECT_EQ(Text(InputEvent::kRepaint, 0, 0, k.kind, "hixyz"), "hixyz");
        EXPECT_FALSE(Changed());
        state->keyboardControl = 0;
    }
}

TEST_F(TextFieldTest, TheMaximumLengthCutsWhatIsTypedOnRepaint)
{
    EXPECT_EQ(Text(InputEvent::kMouseDown, 20, 15, "field", "abc", 5), "abc");
    UIKeyboardInsertText("defg");
    EXPECT_EQ(UIKeyboardGetText(), "abcdefg");
    EXPECT_EQ(Text(InputEvent::kRepaint, 0, 0, "field", "abc", 5), "abcde");
}

TEST_F(TextFieldTest, PressingASecondFieldTakesTheKeyboardOver)
{
    MonoArray* first = Floats({10, 10, 100, 20});
    MonoArray* second = Floats({10, 40, 100, 20});
    MonoArray* texts = ScriptingArrayNew(mono_get_string_class(), 2);
    mono_array_setref(texts, 0, ScriptingStringNew("one"));
    mono_array_setref(texts, 1, ScriptingStringNew("two"));
    auto value = [&](int i) { return StringOrNull(reinterpret_cast<MonoObject*>(mono_array_get(texts, MonoString*, i))); };
    auto step = [&](int type, float x, float y) { Deliver(type, x, y, "TwoFields", {first, second, texts}); };

    step(InputEvent::kMouseDown, 20, 15);
    EXPECT_EQ(UIKeyboardGetText(), "one");
    UIKeyboardInsertText("!");
    step(InputEvent::kRepaint, 0, 0);
    EXPECT_EQ(value(0), "one!");
    EXPECT_EQ(value(1), "two");

    step(InputEvent::kMouseDown, 20, 45);
    EXPECT_EQ(UIKeyboardGetText(), "two") << "the keyboard opens on the second field's text";
    UIKeyboardInsertText("?");
    step(InputEvent::kRepaint, 0, 0);
    EXPECT_EQ(value(0), "one!") << "the first keeps the last text it took over";
    EXPECT_EQ(value(1), "two?");
    UIKeyboardInsertText("?");
    step(InputEvent::kRepaint, 0, 0);
    EXPECT_EQ(value(0), "one!");
    EXPECT_EQ(value(1), "two??");
}

// The field that had the keyboard is looked up by its control ID; an object another control
// keeps under that ID meanwhile is not replaced.
TEST_F(TextFieldTest, TakingTheKeyboardOverLeavesOtherControlsStateAlone)
{
    MonoArray* first = Floats({10, 10, 100, 20});
    MonoArray* second = Floats({10, 40, 100, 20});
    MonoArray* texts = ScriptingArrayNew(mono_get_string_class(), 2);
    mono_array_setref(texts, 0, ScriptingStringNew("one"));
    mono_array_setref(texts, 1, ScriptingStringNew("two"));
    Deliver(InputEvent::kMouseDown, 20, 15, "TwoFields", {first, second, texts});
    int firstID = state->keyboardControl;
    ASSERT_NE(firstID, 0);
    EXPECT_TRUE(BoolResult(Deliver(InputEvent::kMouseDown, 20, 45, "OtherStateAfterTakeOver", {first, second, &firstID})));
    EXPECT_NE(state->keyboardControl, firstID) << "the second field took the keyboard";
    EXPECT_EQ(UIKeyboardGetText(), "b");
}

TEST_F(TextFieldTest, PasswordsAreMaskedOnRepaintAndMouseDownOnly)
{
    const struct
    {
        int type;
        const char* shown;
    } cases[] = {
        {InputEvent::kRepaint, "###"}, {InputEvent::kMouseDown, "###"}, {InputEvent::kLayout, "abc"},
        {InputEvent::kKeyDown, "abc"}, {InputEvent::kMouseUp, "abc"},   {InputEvent::kMouseDrag, "abc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(StringOrNull(Deliver(c.type, 0, 0, "Masked", {ScriptingStringNew("abc")})), c.shown);
    }
}

TEST_F(TextFieldTest, APasswordFieldAnswersTheOldPasswordUntilTheKeyboardIsDone)
{
    for (bool changedBefore : {false, true})
    {
        SCOPED_TRACE(changedBefore);
        UIKeyboardResetForTests();
        state->keyboardControl = 0;
        EXPECT_EQ(Password(InputEvent::kRepaint, 0, 0, "secret", changedBefore), "secret");
        EXPECT_EQ(Changed(), changedBefore);

        EXPECT_EQ(Password(InputEvent::kMouseDown, 20, 15, "secret", changedBefore), "secret");
        ASSERT_TRUE(UIKeyboardIsVisible());
        EXPECT_EQ(UIKeyboardGetText(), "secret") << "the keyboard gets the plain password";
        EXPECT_TRUE(UIKeyboardGetConfiguration().secure);
        EXPECT_FALSE(UIKeyboardGetConfiguration().multiline);

        UIKeyboardInsertText("1");
        EXPECT_EQ(Password(InputEvent::kRepaint, 0, 0, "secret", changedBefore), "secret") << "still typing";
        EXPECT_EQ(Changed(), changedBefore);

        UIKeyboardPressReturn();
        EXPECT_EQ(Password(InputEvent::kRepaint, 0, 0, "secret", changedBefore), "secret1");
        EXPECT_TRUE(Changed());
        EXPECT_EQ(Password(InputEvent::kRepaint, 0, 0, "secret1", changedBefore), "secret1");
        EXPECT_EQ(Changed(), changedBefore);
    }
}

// A password being typed is drawn masked: the text taken from the keyboard is the field's value
// (returned once done) but never shows on screen.
TEST_F(TextFieldTest, APasswordBeingTypedIsDrawnMasked)
{
    TestFont font;
    MonoObject* style = NewStyle();
    GetNativeRecord<GUIStyle>(style)->m_Font = font->GetInstanceID();
    Run("UseSkin", {style, style});
    ASSERT_EQ(raised, "");
    std::string drawn;
    SetGUIDrawObserver(&RecordDrawnText, &drawn);

    // A plain field draws what is typed.
    Text(InputEvent::kMouseDown, 20, 15, "field", "hi");
    UIKeyboardInsertText("s");
    EXPECT_EQ(Text(InputEvent::kRepaint, 0, 0, "field", "hi"), "his");
    EXPECT_EQ(drawn, "his");
    UIKeyboardPressReturn();
    Text(InputEvent::kRepaint, 0, 0, "field", "his");

    Password(InputEvent::kRepaint, 0, 0, "pw", false);
    EXPECT_EQ(drawn, "**");
    Password(InputEvent::kMouseDown, 20, 15, "pw", false);
    UIKeyboardInsertText("x7");
    drawn.clear();
    EXPECT_EQ(Password(InputEvent::kRepaint, 0, 0, "pw", false), "pw");
    EXPECT_EQ(drawn, "****");
    UIKeyboardPressReturn();
    drawn.clear();
    EXPECT_EQ(Password(InputEvent::kRepaint, 0, 0, "pw", false), "pwx7");
    EXPECT_EQ(drawn, "****");
    SetGUIDrawObserver(nullptr, nullptr);
}
