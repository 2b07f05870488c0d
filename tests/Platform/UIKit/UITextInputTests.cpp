// The editors, the first responder and the keyboard notifications of the view layer.
#include "Platform/UIKit/UITextInput.h"

#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The tests drive text editors through the keyboard's global functions and check both the editor's
// text and what the keyboard reports. The fixture resets the device and keyboard state, then
// registers one observer per notification name; each posting is appended to one shared list in the
// order it arrives. A test compares that list as a whole, and clears it when a later step needs a
// fresh start.
struct Posted
{
    std::string name;
    bool hasInfo;
    UIKeyboardUserInfo info;
};

class UITextInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIDeviceResetSettings();
        UIKeyboardResetForTests();
        for (const char* name : {UIKeyboardDidShowNotification, UIKeyboardWillHideNotification, UIKeyboardDidChangeFrameNotification})
            m_Tokens.push_back(UINotificationCenterAddObserver(name, [this, name](const UIKeyboardUserInfo* info) {
                // The name is captured by value because the loop variable is gone when the
                // observer runs. A null info is stored as a default one, and hasInfo tells the two
                // apart.
                posted.push_back(Posted{name, info != nullptr, info != nullptr ? *info : UIKeyboardUserInfo()});
            }));
    }
    void TearDown() override
    {
        // The observers hold a pointer to this fixture, so they go before it does, and before the
        // reset below, whose postings would otherwise still be recorded.
        for (int token : m_Tokens)
            UINotificationCenterRemoveObserver(token);
        UIKeyboardResetForTests();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Posted& p : posted)
            names.push_back(p.name);
        return names;
    }
    std::vector<Posted> posted;

private:
    std::vector<int> m_Tokens;
};

TEST_F(UITextInputTest, TheFirstResponderGetsTheTypingAndTheNotificationsCarryTheEndFrame)
{
    UITextField field(CGRectMake(0, 0, 120, 30));
    field.SetText("ab");
    field.keyboardType = 3;
    field.placeholder = "hint";
    field.BecomeFirstResponder();
    EXPECT_TRUE(field.IsFirstResponder());
    EXPECT_TRUE(UIKeyboardIsVisible());
    EXPECT_EQ(UIKeyboardGetConfiguration().keyboardType, 3u);
    EXPECT_EQ(UIKeyboardGetConfiguration().placeholder, "hint");
    EXPECT_FALSE(UIKeyboardGetConfiguration().multiline);
    // Comparing whole vectors fixes the order and the count, so this also proves that no hide
    // notification was posted.
    EXPECT_EQ(Names(), (std::vector<std::string>{UIKeyboardDidShowNotification, UIKeyboardDidChangeFrameNotification}));
    const CGRect frame = UIKeyboardGetFrame();
    for (const Posted& p : posted)
    {
        ASSERT_TRUE(p.hasInfo);
        EXPECT_EQ(p.info.endFrame.y, frame.y);
        EXPECT_EQ(p.info.endFrame.height, frame.height);
        EXPECT_EQ(p.info.endCenterX, frame.x + frame.width / 2);
        EXPECT_EQ(p.info.endCenterY, frame.y + frame.height / 2);
        // The bounds start at 0 in their own coordinates, wherever the frame lies.
        EXPECT_EQ(p.info.endBounds.x, 0);
        EXPECT_EQ(p.info.endBounds.width, frame.width);
    }

    // The text is "c" and a two-byte UTF-8 letter. One delete must take both bytes: "ab" grows by
    // "c" and the letter, then shrinks to "abc".
    UIKeyboardInsertText("c\xC3\xA9");
    UIKeyboardDeleteBackward();
    EXPECT_EQ(field.GetText(), "abc");
    EXPECT_EQ(UIKeyboardGetText(), "abc");
    UIKeyboardSetText("set");
    EXPECT_EQ(field.GetText(), "set");

    // Without a delegate the return key finishes like the system keyboard.
    posted.clear();
    UIKeyboardPressReturn();
    EXPECT_FALSE(UIKeyboardIsVisible());
    EXPECT_TRUE(UIKeyboardIsDone());
    EXPECT_FALSE(field.IsFirstResponder());
    // This is an ASSERT because posted[1], the frame change, is read next.
    ASSERT_EQ(Names(), (std::vector<std::string>{UIKeyboardWillHideNotification, UIKeyboardDidChangeFrameNotification}));
    EXPECT_GE(posted[1].info.endFrame.y, UIScreenGetMainBounds().height) << "the keyboard leaves below the screen";
    UIKeyboardInsertText("x");
    EXPECT_EQ(field.GetText(), "set") << "no typing while hidden";
}

TEST_F(UITextInputTest, AnotherEditorTakesTheKeyboardAndAGoneEditorLetsItGo)
{
    // Declared outside the block so that it outlives the field.
    UITextView view(CGRectMake(0, 0, 10, 10));
    {
        UITextField field(CGRectMake(0, 0, 10, 10));
        field.BecomeFirstResponder();
        // The field is not asked to resign first: taking the keyboard is enough to end its turn.
        view.BecomeFirstResponder();
        EXPECT_FALSE(field.IsFirstResponder());
        EXPECT_TRUE(view.IsFirstResponder());
        EXPECT_TRUE(UIKeyboardGetConfiguration().multiline);
        UIKeyboardPressReturn();
        EXPECT_EQ(view.GetText(), "\n") << "a line break in a multi-line editor";
        // The field takes the keyboard back just before its scope ends, so it is destroyed while
        // it is the first responder. No pointer to it may remain.
        field.BecomeFirstResponder();
    }
    EXPECT_EQ(UIKeyboardGetFirstResponder(), nullptr);
    EXPECT_FALSE(UIKeyboardIsVisible());
    view.ResignFirstResponder();   // not the first responder: nothing
    EXPECT_FALSE(UIKeyboardIsVisible());
}

class ReturnCounter : public UITextInputDelegate
{
public:
    bool TextFieldShouldReturn(UITextField&) override
    {
        ++returns;
        // Returning true does not hide the keyboard, as the test below shows; with a delegate set,
        // the key no longer finishes by itself.
        return true;
    }
    int returns = 0;
};

TEST_F(UITextInputTest, ToolbarItemsAndTheFieldsDelegate)
{
    UIView parent(CGRectMake(0, 0, 320, 480));
    UIToolbar bar(CGRectMake(0, 0, 320, 48));
    int done = 0, cancel = 0;
    bar.items = {UIBarButtonItem{UIBarButtonSystemItemDone, [&done] { ++done; }, nullptr},
                 UIBarButtonItem{UIBarButtonSystemItemCancel, [&cancel] { ++cancel; }, nullptr}};
    EXPECT_FALSE(UIToolbarPressShown(UIBarButtonSystemItemCancel)) << "not in a view tree";
    parent.AddSubview(&bar);
    // A plain parent view is enough for the bar to be found; no window is needed.
    EXPECT_TRUE(UIToolbarPressShown(UIBarButtonSystemItemCancel));
    EXPECT_TRUE(bar.Press(UIBarButtonSystemItemDone));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cancel, 1);
    // The bar has no item of this kind, so nothing is pressed and the result is false.
    EXPECT_FALSE(bar.Press(UIBarButtonCustomView));

    ReturnCounter delegate;
    UITextField field(CGRectMake(0, 0, 10, 10));
    // Held by raw pointer: the delegate is declared before the field and so is destroyed after it.
    field.delegate = &delegate;
    field.BecomeFirstResponder();
    UIKeyboardPressReturn();
    EXPECT_EQ(delegate.returns, 1);
    EXPECT_TRUE(UIKeyboardIsVisible()) << "the delegate handled the key";
}
}
