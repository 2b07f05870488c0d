// The system keyboard: what typing does while it shows and while it is hidden, the done flag,
// and the screen part it covers in either orientation.
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"

#include <gtest/gtest.h>

namespace
{
class UIKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { UIKeyboardResetForTests(); }
    void TearDown() override
    {
        UIKeyboardResetForTests();
        // The screen size is global and one test changes it, so a portrait screen of 320 x 480 is
        // put back.
        UIScreenSetMain(320, 480, 2);
    }

    static void Open(bool multiline, const char* text)
    {
        UIKeyboardConfiguration configuration;
        configuration.multiline = multiline;
        UIKeyboardShow(configuration, text);
    }
};
}

TEST_F(UIKeyboardTest, TypingChangesTheTextOnlyWhileShown)
{
    // The keyboard is hidden after the reset, so this text is dropped and not kept for the next
    // opening.
    UIKeyboardInsertText("lost");
    EXPECT_EQ(UIKeyboardGetText(), "");

    Open(false, "ab");
    UIKeyboardInsertText("c\xC3\xA9");   // "c" and a two-byte character
    EXPECT_EQ(UIKeyboardGetText(), "abc\xC3\xA9");
    // Deletes a whole UTF-8 character: both C3 and A9 go, since removing one byte would leave a
    // broken text.
    UIKeyboardDeleteBackward();
    EXPECT_EQ(UIKeyboardGetText(), "abc") << "one character, both of its bytes";
    UIKeyboardDeleteBackward();
    UIKeyboardDeleteBackward();
    UIKeyboardDeleteBackward();
    // Three deletions empty "abc", and this fourth one finds nothing to remove.
    UIKeyboardDeleteBackward();
    EXPECT_EQ(UIKeyboardGetText(), "") << "deleting from nothing stays empty";

    UIKeyboardHide();
    UIKeyboardInsertText("x");
    UIKeyboardDeleteBackward();
    // Setting the text works while hidden, unlike the typing above.
    UIKeyboardSetText("set");
    EXPECT_EQ(UIKeyboardGetText(), "set") << "the opener may still set the text";
}

TEST_F(UIKeyboardTest, ReturnFinishesAOneLineTextAndBreaksAMultiLineOne)
{
    Open(true, "a");
    // In a multi-line text, return is just another character and the keyboard stays open.
    UIKeyboardPressReturn();
    EXPECT_EQ(UIKeyboardGetText(), "a\n");
    EXPECT_TRUE(UIKeyboardIsVisible());
    EXPECT_FALSE(UIKeyboardIsDone());

    Open(false, "b");
    UIKeyboardPressReturn();
    EXPECT_EQ(UIKeyboardGetText(), "b");
    EXPECT_FALSE(UIKeyboardIsVisible());
    EXPECT_TRUE(UIKeyboardIsDone());

    // Opens the keyboard again with the text it had, so "b" is still there.
    UIKeyboardShowAgain();
    EXPECT_TRUE(UIKeyboardIsVisible());
    EXPECT_FALSE(UIKeyboardIsDone()) << "showing clears done";
    EXPECT_EQ(UIKeyboardGetText(), "b");
    UIKeyboardHide();
    EXPECT_TRUE(UIKeyboardIsDone()) << "hiding closes the text too";
}

TEST_F(UIKeyboardTest, TheFrameIsTheBottomOfTheScreenWhileShown)
{
    const struct
    {
        const char* name;
        float width, height;
        // The keyboard is 216 high in portrait and 162 in landscape, and y is the screen height
        // less that: 480 - 216 = 264 and 320 - 162 = 158. On a screen only 100 high it is cut to
        // 100, so y stays at 0 and does not turn negative.
        CGRect expected;
    } cases[] = {
        {"portrait", 320, 480, {0, 264, 320, 216}},
        {"landscape", 480, 320, {0, 158, 480, 162}},
        {"a screen lower than the keyboard", 320, 100, {0, 0, 320, 100}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The screen is set before opening, so the frame is worked out for this row's size.
        UIScreenSetMain(c.width, c.height, 2);
        Open(false, "");
        const CGRect frame = UIKeyboardGetFrame();
        EXPECT_EQ(frame.x, c.expected.x);
        EXPECT_EQ(frame.y, c.expected.y);
        EXPECT_EQ(frame.width, c.expected.width);
        EXPECT_EQ(frame.height, c.expected.height);
        UIKeyboardHide();
        // A hidden keyboard covers nothing, so both sizes are zero.
        const CGRect hidden = UIKeyboardGetFrame();
        EXPECT_EQ(hidden.width, 0.0f);
        EXPECT_EQ(hidden.height, 0.0f);
    }
}
