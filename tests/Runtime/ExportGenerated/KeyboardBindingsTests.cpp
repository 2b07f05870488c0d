// The on-screen keyboard from compiled managed code, both faces (TouchScreenKeyboard and
// iPhoneKeyboard), over the platform keyboard stand-in, with the user's typing fed by the test:
// the packed opening arguments, text and done flag, showing and hiding again, the area, a
// keyboard whose native part is gone, and the device generation.
#include "tests/Runtime/ExportGenerated/BindingsProbeTest.h"

#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"
#include "Runtime/ExportGenerated/KeyboardBindings.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace
{
// Nearly every test loops over both names. The name goes to Call as the managed class, and
// comparing it with "TouchScreenKeyboard" picks the checks that are run on one face alone.
const char* const kFaces[] = {"TouchScreenKeyboard", "iPhoneKeyboard"};

// The field order matters, since the tests fill this by position: {false, true, false, false} is
// multiline alone. An empty {} leaves all four false.
struct Flags
{
    bool autocorrection, multiline, secure, alert;
};

class KeyboardBindingsTest : public BindingsProbeTest
{
protected:
    void SetUp() override
    {
        BindingsProbeTest::SetUp();
        UIKeyboardResetForTests();
    }
    void TearDown() override
    {
        // Destroy runs while the base fixture is still up, because Call depends on it. A keyboard
        // that the test has already destroyed is called again here, which does nothing.
        for (const auto& made : m_Made)
            Call(made.first, "Destroy", made.second, nullptr, 0);
        UIKeyboardResetForTests();
        BindingsProbeTest::TearDown();
    }

    // <face>.Open with all seven arguments.
    MonoObject* Open(const char* face, const char* text, int type, Flags flags, const char* placeholder)
    {
        // An invoke takes value arguments by address and strings as the object itself, so each
        // flag needs its own MonoBoolean that lives until the call returns.
        MonoBoolean f[] = {flags.autocorrection, flags.multiline, flags.secure, flags.alert};
        void* arguments[] = {ScriptingStringNew(text), &type, &f[0], &f[1], &f[2], &f[3], ScriptingStringNew(placeholder)};
        return Remember(face, Call(face, "Open", arguments, 7));
    }
    MonoObject* Remember(const char* face, MonoObject* keyboard)
    {
        // A null result is handed back but not recorded, so a test can expect Open to fail without
        // TearDown calling Destroy on null.
        if (keyboard != nullptr)
            m_Made.push_back({face, keyboard});
        return keyboard;
    }

    std::string Text(const char* face, MonoObject* keyboard) { return CallString(face, "get_text", keyboard); }
    void SetText(const char* face, MonoObject* keyboard, const char* text)
    {
        void* arguments[] = {ScriptingStringNew(text)};
        Call(face, "set_text", keyboard, arguments, 1);
    }
    // iPhoneKeyboard.area, read by compiled code.
    std::vector<float> Area()
    {
        // The test allocates the array and the managed probe fills it, in the order x, y, width,
        // height.
        MonoArray* result = Floats(4);
        void* arguments[] = {result};
        InvokeTestStatic("KeyboardProbe", "Area", arguments, 1);
        return Read(result);
    }
    // A null keyboard calls a static setter, as set_hideInput needs.
    void SetBool(const char* face, const char* setter, MonoObject* keyboard, bool value)
    {
        MonoBoolean flag = value;
        void* arguments[] = {&flag};
        Call(face, setter, keyboard, arguments, 1);
    }

private:
    // The face is kept with each keyboard because Destroy has to be called on the class that made
    // it.
    std::vector<std::pair<const char*, MonoObject*>> m_Made;
};
}

TEST_F(KeyboardBindingsTest, TheOpeningRecordsAreTheScriptsOnes)
{
    for (const char* face : kFaces)
    {
        SCOPED_TRACE(face);
        const std::string record = std::string(face) + "_InternalConstructorHelperArguments";
        // Offsets are compared field by field under the managed names, together with the total
        // size, so reordering the native struct without the script's record fails here.
        ExpectManagedRecordLayout(EngineClass(record.c_str()), sizeof(ScriptingKeyboardArguments),
            {{"text", offsetof(ScriptingKeyboardArguments, text)},
             {"textPlaceholder", offsetof(ScriptingKeyboardArguments, textPlaceholder)},
             {"keyboardType", offsetof(ScriptingKeyboardArguments, keyboardType)},
             {"autocorrection", offsetof(ScriptingKeyboardArguments, autocorrection)},
             {"multiline", offsetof(ScriptingKeyboardArguments, multiline)},
             {"secure", offsetof(ScriptingKeyboardArguments, secure)},
             {"alert", offsetof(ScriptingKeyboardArguments, alert)}});
    }
}

// Each flag reaches the native keyboard and the platform's keyboard in its own word.
TEST_F(KeyboardBindingsTest, OpenPassesEachFlagInItsOwnWord)
{
    // One flag is set per case, so two swapped words show up: if multiline arrived as secure, both
    // expectations of that case would fail. The "none" case catches a flag that is stuck on.
    const struct
    {
        const char* name;
        Flags flags;
    } cases[] = {
        {"autocorrection", {true, false, false, false}},
        {"multiline", {false, true, false, false}},
        {"secure", {false, false, true, false}},
        {"alert", {false, false, false, true}},
        {"none", {false, false, false, false}},
    };
    for (const char* face : kFaces)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(face) + " " + c.name);
            // The text and the placeholder differ, so exchanging the two strings would be noticed
            // as well. Keyboards from earlier rounds are still alive here, and the platform must
            // show the settings of the latest one.
            MonoObject* keyboard = Open(face, "start", 5, c.flags, "hint");
            ASSERT_NE(keyboard, nullptr) << raised;
            const TouchScreenKeyboard* native = ScriptingKeyboard(keyboard);
            ASSERT_NE(native, nullptr);
            EXPECT_EQ(native->GetKeyboardType(), 5u);
            EXPECT_EQ(native->IsAutocorrection(), c.flags.autocorrection);
            EXPECT_EQ(native->IsMultiline(), c.flags.multiline);
            EXPECT_EQ(native->IsSecure(), c.flags.secure);
            EXPECT_EQ(native->IsAlert(), c.flags.alert);
            EXPECT_EQ(native->GetPlaceholder(), "hint");
            const UIKeyboardConfiguration& shown = UIKeyboardGetConfiguration();
            EXPECT_TRUE(UIKeyboardIsVisible());
            EXPECT_EQ(shown.secure, c.flags.secure);
            EXPECT_EQ(shown.multiline, c.flags.multiline);
            EXPECT_EQ(shown.placeholder, "hint");
            EXPECT_EQ(UIKeyboardGetText(), "start");
        }
}

TEST_F(KeyboardBindingsTest, TheShortOpenHasNoAlertAndNoPlaceholder)
{
    int type = 3;
    MonoBoolean yes = 1;
    // The five-argument overload stops after secure. Its flags are all true, so an alert word
    // filled from a neighbouring flag would read true instead of the expected false.
    void* arguments[] = {ScriptingStringNew("t"), &type, &yes, &yes, &yes};
    MonoObject* keyboard = Remember("TouchScreenKeyboard", Call("TouchScreenKeyboard", "Open", arguments, 5));
    ASSERT_NE(keyboard, nullptr) << raised;
    const TouchScreenKeyboard& native = *ScriptingKeyboard(keyboard);
    EXPECT_TRUE(native.IsSecure());
    EXPECT_FALSE(native.IsAlert());
    EXPECT_EQ(native.GetPlaceholder(), "");
}

TEST_F(KeyboardBindingsTest, ANegativeTypeRaisesBeforeAnythingOpens)
{
    for (const char* face : kFaces)
    {
        SCOPED_TRACE(face);
        // The native type is unsigned, so -1 has no valid value there and the conversion raises.
        // Open then returns null and nothing is left to destroy.
        EXPECT_EQ(Open(face, "t", -1, {}, ""), nullptr);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix and lets the message follow.
        EXPECT_EQ(raised.rfind("System.OverflowException", 0), 0u) << raised;
        EXPECT_FALSE(UIKeyboardIsVisible());
    }
}

TEST_F(KeyboardBindingsTest, TheTextIsThePlatformKeyboardsAndReturnFinishesIt)
{
    for (const char* face : kFaces)
    {
        SCOPED_TRACE(face);
        // Only the TouchScreenKeyboard face is asked for get_done; for the other one the finish is
        // seen through visibility and the kept text.
        const bool hasDone = std::string(face) == "TouchScreenKeyboard";
        MonoObject* keyboard = Open(face, "ab", 0, {}, "");
        if (hasDone)
        {
            EXPECT_FALSE(CallBool(face, "get_done", keyboard));
        }
        // The three bytes E2 82 AC are one character in UTF-8, so the text only matches if it is
        // converted by character and not byte by byte. Typing adds to the opening "ab".
        UIKeyboardInsertText("c\xE2\x82\xAC");   // what the user types, with a euro sign
        EXPECT_EQ(Text(face, keyboard), "abc\xE2\x82\xAC");
        // Setting the text replaces all that was typed: "abc" with the euro sign becomes "new",
        // not a longer string.
        SetText(face, keyboard, "new");
        EXPECT_EQ(raised, "");
        EXPECT_EQ(UIKeyboardGetText(), "new");
        UIKeyboardPressReturn();
        if (hasDone)
        {
            EXPECT_TRUE(CallBool(face, "get_done", keyboard));
        }
        // Visibility is static, hence the null object, and is read through iPhoneKeyboard for both
        // faces.
        EXPECT_FALSE(CallBool("iPhoneKeyboard", "get_visible", nullptr));
        EXPECT_EQ(Text(face, keyboard), "new") << "finishing keeps the text";
    }
}

TEST_F(KeyboardBindingsTest, SetActiveHidesAndShowsAgainAsOpened)
{
    // The multiline flag, type 2 and "p" are this keyboard's own settings, which must come back
    // after another configuration has been shown.
    MonoObject* keyboard = Open("iPhoneKeyboard", "x", 2, {false, true, false, false}, "p");
    SetBool("iPhoneKeyboard", "set_active", keyboard, false);
    EXPECT_FALSE(CallBool("iPhoneKeyboard", "get_visible", nullptr));
    EXPECT_EQ(Area(), (std::vector<float> {0, 0, 0, 0})) << "no area while hidden";

    UIKeyboardConfiguration other;
    // This replaces the platform's current configuration, so merely showing the last keyboard
    // again would not be enough for the checks below.
    UIKeyboardShow(other, "x");   // another opener showed the keyboard meanwhile
    SetBool("iPhoneKeyboard", "set_active", keyboard, true);
    EXPECT_TRUE(CallBool("iPhoneKeyboard", "get_visible", nullptr));
    EXPECT_TRUE(UIKeyboardGetConfiguration().multiline) << "this keyboard's settings again";
    EXPECT_EQ(UIKeyboardGetConfiguration().keyboardType, 2u);
    EXPECT_EQ(UIKeyboardGetConfiguration().placeholder, "p");

    const CGRect frame = UIKeyboardGetFrame();
    // A height above zero keeps the comparison below from passing on the empty rectangle that a
    // hidden keyboard gives.
    EXPECT_GT(frame.height, 0.0f);
    EXPECT_EQ(Area(), (std::vector<float> {frame.x, frame.y, frame.width, frame.height}));
}

TEST_F(KeyboardBindingsTest, HideInputReachesThePlatformFromEitherFace)
{
    for (const char* face : kFaces)
        for (bool hide : {true, false})
        {
            SCOPED_TRACE(std::string(face) + (hide ? " hide" : " show"));
            SetBool(face, "set_hideInput", nullptr, hide);
            EXPECT_EQ(raised, "");
            EXPECT_EQ(UIKeyboardIsInputHidden(), hide);
        }
}

// Destroy frees the native part once; afterwards every call answers "" or false, changes
// nothing and raises nothing. The keyboard on screen stays.
TEST_F(KeyboardBindingsTest, AKeyboardWithoutItsNativePart)
{
    for (const char* face : kFaces)
    {
        SCOPED_TRACE(face);
        MonoObject* keyboard = Open(face, "kept", 0, {}, "");
        // Hiding and showing go straight to the platform, so the keyboard is on screen
        // independently of the managed object when that object is destroyed.
        UIKeyboardHide();
        UIKeyboardShowAgain();
        Call(face, "Destroy", keyboard, nullptr, 0);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(ScriptingKeyboard(keyboard), nullptr);
        Call(face, "Destroy", keyboard, nullptr, 0);
        EXPECT_EQ(raised, "") << "a second Destroy does nothing";
        EXPECT_TRUE(UIKeyboardIsVisible());

        EXPECT_EQ(Text(face, keyboard), "");
        EXPECT_EQ(raised, "");
        SetText(face, keyboard, "lost");
        EXPECT_EQ(raised, "");
        // The platform still holds the opening text, which shows that "lost" was dropped and that
        // the "" read above did not come from an emptied keyboard.
        EXPECT_EQ(UIKeyboardGetText(), "kept");
        if (std::string(face) == "TouchScreenKeyboard")
        {
            // Return makes the platform itself report done. The false from get_done therefore
            // comes from the missing native part, not from a keyboard still being edited.
            UIKeyboardPressReturn();
            EXPECT_TRUE(UIKeyboardIsDone());
            EXPECT_FALSE(CallBool(face, "get_done", keyboard));
            EXPECT_EQ(raised, "");
        }
        else
        {
            // Asking for false is the telling value, since the keyboard is visible and a working
            // call would hide it.
            SetBool(face, "set_active", keyboard, false);
            EXPECT_EQ(raised, "");
            EXPECT_TRUE(UIKeyboardIsVisible()) << "set_active does nothing";
        }
    }
}

TEST_F(KeyboardBindingsTest, TheDeviceGeneration)
{
    const std::pair<const char*, int> models[] = {{"iPhone6,1", 0}, {"iPhone3,1", 8}, {"iPad3,1", 12}};
    for (const std::pair<const char*, int>& model : models)
    {
        SCOPED_TRACE(model.first);
        UIDeviceSetHardwareModel(model.first);
        // The reset follows the new model so that the generation is worked out afresh and not
        // taken from the previous round.
        ResetDeviceInformationForTests();
        MonoObject* value = Call("iPhoneSettings", "get_generation", nullptr, 0);
        ASSERT_NE(value, nullptr) << raised;
        EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(value)), model.second);
    }
    // The hardware model is shared by the whole process, so it is put back, and the device
    // information reset again, for the tests that follow.
    UIDeviceResetSettings();
    ResetDeviceInformationForTests();
}
