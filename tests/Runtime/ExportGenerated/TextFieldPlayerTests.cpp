// A text field in the player: the player's engine draws on an OpenGL ES 2.0 pbuffer (Mesa), a
// level the data builder writes holds an OnGUI script with one text field in the built-in skin,
// a touch fed through the player's input layer presses the field, which opens the on-screen
// keyboard, and what the user types on it shows in the field in the engine's next screenshot.
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
class TextFieldPlayerTest : public PlayerPbufferTest
{
protected:
    void SetUp() override
    {
        PlayerPbufferTest::SetUp();
        UIKeyboardResetForTests();
    }

    void TearDown() override
    {
        PlayerPbufferTest::TearDown();
        UIKeyboardResetForTests();
    }

    static std::string FieldText()
    {
        MonoObject* value = InvokeTestStatic("TextFieldBehaviour", "Text", nullptr, 0);
        return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
    }
};

}

TEST_F(TextFieldPlayerTest, WhatIsTypedOnTheKeyboardShowsInTheFieldInTheNextFrame)
{
    InvokeTestStatic("TextFieldBehaviour", "Reset", nullptr, 0);
    LoadScriptLevel("textfield-level", "TextFieldBehaviour", "Text field");
    GameObject* holder = FindLevelObject("Text field");
    ASSERT_NE(holder, nullptr);
    Frame();
    const PNGReadBack before = Screenshot("empty.png");
    ASSERT_TRUE(before.ok);
    ASSERT_EQ(before.width, kPlayerPbufferWidth);
    EXPECT_FALSE(UIKeyboardIsVisible());

    // The field is (20, 20, 200, 40): the finger goes down and up on it.
    Frame(UITouchPhaseBegan, 100, 40);
    Frame(UITouchPhaseEnded, 100, 40);
    ASSERT_TRUE(UIKeyboardIsVisible()) << "the press opens the keyboard";
    EXPECT_EQ(UIKeyboardGetText(), "");
    Frame();
    const PNGReadBack pressed = Screenshot("pressed.png");
    ASSERT_TRUE(pressed.ok);

    UIKeyboardInsertText("WWWW");
    Frame();
    EXPECT_EQ(FieldText(), "WWWW");
    const PNGReadBack typed = Screenshot("typed.png");
    ASSERT_TRUE(typed.ok);

    // The text shows inside the field, left-aligned after its padding; nothing changes outside
    // the field.
    EXPECT_GT(CountChangedPixels(pressed, typed, 22, 22, 120, 36), 30) << "the typed text is drawn";
    EXPECT_EQ(CountChangedPixels(pressed, typed, 0, 70, kPlayerPbufferWidth, kPlayerPbufferHeight - 70), 0);
    EXPECT_EQ(CountChangedPixels(pressed, typed, 230, 0, kPlayerPbufferWidth - 230, 70), 0);

    // Done: the field keeps the text and draws it the same.
    UIKeyboardPressReturn();
    Frame();
    EXPECT_EQ(FieldText(), "WWWW");
    const PNGReadBack done = Screenshot("done.png");
    ASSERT_TRUE(done.ok);
    EXPECT_EQ(CountChangedPixels(typed, done, 22, 22, 120, 36), 0);

    DestroyObjectWithChecks(holder);
}
