// The on-screen keyboard's controller and engine objects over the view layer's editors,
// toolbars and system keyboard: what shows for each keyboard type, how Done, Cancel and the
// return key end the entry, where the views sit above the keyboard and what scripts read.
#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"
#include "Platform/UIKit/UITextInput.h"
#include "PlatformDependent/iPhonePlayer/Input/KeyboardDelegate.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Every test starts with a 320 by 480 point screen at scale 1, a hidden status bar and no open
// entry. The keyboard controller is reached through static calls and keeps its state between
// tests, so both SetUp and TearDown put it back. The tests drive it through TouchScreenKeyboard
// and look at the views behind it through the delegate.
class TouchScreenKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIDeviceResetSettings();
        UIScreenSetMain(320.0f, 480.0f, 1.0f);
        UIApplicationSetStatusBarHidden(true, false);
        TouchScreenKeyboard::SetParentView(&drawingView);
        TouchScreenKeyboard::CreateDelegate();
        // An entry left open by an earlier test is ended first, and only then is the system
        // keyboard's own state reset.
        TouchScreenKeyboard::Hide();
        UIKeyboardResetForTests();
        TouchScreenKeyboard::SetHideInput(false);
        delegate = KeyboardDelegate::Get();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use
        // the delegate without checking it again.
        ASSERT_NE(delegate, nullptr);
    }
    void TearDown() override
    {
        TouchScreenKeyboard::Hide();
        // The drawing view is a member and dies with the fixture, while the controller's parent
        // view outlives it. Without this call the controller would keep a pointer to a destroyed
        // view.
        TouchScreenKeyboard::SetParentView(nullptr);
        TouchScreenKeyboard::SetHideInput(false);
        UIApplicationSetStatusBarHidden(true, false);
        UIDeviceResetSettings();
    }

    // Constructing the object already shows the keyboard, so a caller makes its settings (hide
    // request, screen, orientation) before this call. The caller owns the result and keeps it for
    // as long as it uses the entry.
    std::unique_ptr<TouchScreenKeyboard> Open(const char* text, unsigned type, bool multiline = false, const char* placeholder = "")
    {
        return std::make_unique<TouchScreenKeyboard>(text, type, true, multiline, false, false, placeholder);
    }

    UIView drawingView{CGRectMake(0, 0, 320, 480)};
    KeyboardDelegate* delegate = nullptr;
};

TEST_F(TouchScreenKeyboardTest, TheInputLineHidesOnlyForTypesThatAllowIt)
{
    // The last column of the keyboard-type table: the pads (4, 5, 6) keep their input line.
    const bool mayHide[8] = {true, true, true, true, false, false, false, true};
    for (unsigned type = 0; type < 8; ++type)
    {
        SCOPED_TRACE(type);
        // The request comes before Open because it is taken into account when the keyboard is
        // shown.
        TouchScreenKeyboard::SetHideInput(true);
        auto keyboard = Open("t", type);
        EXPECT_EQ(TouchScreenKeyboard::IsInputHidden(), mayHide[type]);
        EXPECT_EQ(delegate->fieldToolbar.hidden, mayHide[type]) << "the toolbar holds the input line";
        // With the toolbar hidden there is no Done button on screen, so the return key becomes
        // Done. Type 4 keeps its toolbar and therefore the default return key.
        EXPECT_EQ(delegate->textField.returnKeyType, mayHide[type] ? UIReturnKeyDone : UIReturnKeyDefault);
        EXPECT_EQ(UIKeyboardGetConfiguration().keyboardType, type) << "the system keyboard of the same number";
        // Without the request the line always shows.
        TouchScreenKeyboard::SetHideInput(false);
        // The entry is still open here. Activating it again shows it anew, which is when the
        // withdrawn request takes effect.
        keyboard->SetActive(true);
        EXPECT_FALSE(TouchScreenKeyboard::IsInputHidden());
        EXPECT_FALSE(delegate->fieldToolbar.hidden);
        EXPECT_EQ(delegate->textField.returnKeyType, UIReturnKeyDefault);
    }
    // A multi-line entry never hides it.
    TouchScreenKeyboard::SetHideInput(true);
    // Type 0 may hide its line, as the loop has just shown, so only the multi-line flag can be
    // what keeps it visible.
    auto multi = Open("t", 0, true);
    EXPECT_FALSE(TouchScreenKeyboard::IsInputHidden());
    EXPECT_FALSE(delegate->viewToolbar.hidden);
}

// Each case opens an entry with "abc", types "de" and ends it in one way. Whatever the way, the
// entry must be done, both keyboards down, the toolbar detached and the area zero; only the
// canceled flag and the text differ.
TEST_F(TouchScreenKeyboardTest, DoneCancelAndTheReturnKeyEndTheEntry)
{
    enum Ending { kReturnKey, kDone, kCancel, kEscapeKey, kKeypadDone };
    struct Case
    {
        const char* name;
        bool multiline;
        Ending ending;
        const char* text;     // what the script reads afterwards
        bool canceled;
    };
    const Case cases[] = {
        {"field return key", false, kReturnKey, "abcde", false},
        {"field Done", false, kDone, "abcde", false},
        {"field Cancel", false, kCancel, "", true},
        {"field Escape in the window", false, kEscapeKey, "", true},
        {"field keypad Enter in the window", false, kKeypadDone, "abcde", false},
        {"view Done", true, kDone, "abcde", false},
        {"view Cancel", true, kCancel, "", true},
        {"view Escape in the window", true, kEscapeKey, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto keyboard = Open("abc", 0, c.multiline);
        ASSERT_TRUE(TouchScreenKeyboard::IsVisible());
        // The case before left the entry done, so this also checks that opening a new one clears
        // the flag.
        EXPECT_FALSE(TouchScreenKeyboard::IsDone());
        UIKeyboardInsertText("de");
        EXPECT_EQ(keyboard->GetText(), "abcde") << "the editor's text while typing";
        // There are two toolbars, one for each kind of editor. The one in use is picked here
        // because it is both pressed and, after the ending, checked for having left the drawing
        // view.
        UIToolbar& toolbar = c.multiline ? delegate->viewToolbar : delegate->fieldToolbar;
        switch (c.ending)
        {
        case kReturnKey: UIKeyboardPressReturn(); break;
        case kDone: ASSERT_TRUE(toolbar.Press(UIBarButtonSystemItemDone)); break;
        case kCancel: ASSERT_TRUE(toolbar.Press(UIBarButtonSystemItemCancel)); break;
        // This press names no toolbar: it must find the shown one by itself, as a key in the
        // window has to. It returns false if there is none, which ends the test.
        case kEscapeKey: ASSERT_TRUE(UIToolbarPressShown(UIBarButtonSystemItemCancel)); break;
        case kKeypadDone: ASSERT_TRUE(UIToolbarPressShown(UIBarButtonSystemItemDone)); break;
        }
        // A canceled entry is done as well, so a script has to ask IsCanceled to tell the two
        // apart.
        EXPECT_TRUE(TouchScreenKeyboard::IsDone());
        EXPECT_EQ(TouchScreenKeyboard::IsCanceled(), c.canceled);
        EXPECT_EQ(keyboard->GetText(), c.text);
        EXPECT_FALSE(TouchScreenKeyboard::IsVisible());
        EXPECT_FALSE(UIKeyboardIsVisible());
        EXPECT_EQ(toolbar.GetSuperview(), nullptr) << "the toolbar is taken off the drawing view";
        EXPECT_EQ(TouchScreenKeyboard::GetArea(), Rectf(0, 0, 0, 0));
    }
    // The return key of a multi-line editor is a line break.
    auto keyboard = Open("a", 0, true);
    UIKeyboardPressReturn();
    EXPECT_FALSE(TouchScreenKeyboard::IsDone());
    EXPECT_EQ(keyboard->GetText(), "a\n");
}

TEST_F(TouchScreenKeyboardTest, TheAreaIsTheSystemKeyboardsWhileShownAndZeroAfter)
{
    auto keyboard = Open("", 0);
    const CGRect frame = UIKeyboardGetFrame();
    // Without this check a keyboard of no height could let the comparison below pass on an empty
    // rectangle.
    ASSERT_GT(frame.height, 0.0f);
    EXPECT_EQ(TouchScreenKeyboard::GetArea(), Rectf(frame.x, frame.y, frame.width, frame.height));
    EXPECT_TRUE(TouchScreenKeyboard::IsVisible());
    keyboard->SetActive(false);
    EXPECT_EQ(TouchScreenKeyboard::GetArea(), Rectf(0, 0, 0, 0));
    EXPECT_FALSE(TouchScreenKeyboard::IsVisible());
    EXPECT_TRUE(TouchScreenKeyboard::IsDone());
    // Another opener hiding the system keyboard ends the entry just as well.
    keyboard->SetActive(true);
    // The call goes straight to the system keyboard and not through the controller, which must
    // still notice it. The entry was activated again just before, so IsDone cannot be left over
    // from the first ending.
    UIKeyboardHide();
    EXPECT_EQ(TouchScreenKeyboard::GetArea(), Rectf(0, 0, 0, 0));
    EXPECT_TRUE(TouchScreenKeyboard::IsDone());
}

// Positions are checked relative to the system keyboard's frame, so the test does not depend on
// its size. From the keyboard upwards come a toolbar 48 points high and, for a multi-line entry,
// the editor directly on top of it.
TEST_F(TouchScreenKeyboardTest, TheViewsSitJustAboveTheKeyboard)
{
    struct Case
    {
        const char* name;
        float scale;           // 160 DPI times the scale
        bool multiline;
        int orientation;
        bool statusBar;
        // The height falls from 100 at scale 1 to 75 at scale 2 and stays 75 at scale 3.
        // Single-line cases leave it 0 and do not read it.
        float editorHeight;    // multi-line editor
        // It is subtracted from the toolbar's place: -20 puts the bar at kb.y - 48 + 20, which is
        // kb.y - 28. Only the landscape case with a status bar has it.
        float d;               // what the status bar takes off the application frame
    };
    const Case cases[] = {
        {"single line, portrait", 1.0f, false, UIInterfaceOrientationPortrait, false, 0, 0},
        {"single line, portrait with status bar", 1.0f, false, UIInterfaceOrientationPortrait, true, 0, 0},
        {"single line, landscape with status bar", 1.0f, false, UIInterfaceOrientationLandscapeLeft, true, 0, -20},
        {"multi-line at 160 DPI", 1.0f, true, UIInterfaceOrientationPortrait, false, 100, 0},
        {"multi-line at 320 DPI", 2.0f, true, UIInterfaceOrientationPortrait, false, 75, 0},
        {"multi-line at 480 DPI", 3.0f, true, UIInterfaceOrientationPortrait, true, 75, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Screen, orientation and status bar are all set before Open, since showing the entry is
        // what places the views.
        UIScreenSetMain(320.0f, 480.0f, c.scale);
        UIDeviceSetOrientation(c.orientation);
        UIApplicationSetStatusBarHidden(!c.statusBar, false);
        auto keyboard = Open("", 0, c.multiline);
        const CGRect kb = UIKeyboardGetFrame();
        if (c.multiline)
        {
            const CGRect bar = delegate->viewToolbar.GetFrame();
            EXPECT_EQ(bar.y, kb.y - 48);
            EXPECT_EQ(bar.width, kb.width);
            EXPECT_EQ(bar.height, 48);
            const CGRect editor = delegate->textView.GetFrame();
            EXPECT_EQ(editor.height, c.editorHeight);
            // With the 100 point editor this is kb.y - 148, so its bottom edge meets the toolbar's
            // top edge.
            EXPECT_EQ(editor.y, kb.y - 48 - c.editorHeight);
            EXPECT_EQ(editor.width, kb.width);
            EXPECT_FALSE(delegate->textView.hidden);
            EXPECT_EQ(delegate->textView.GetSuperview(), &drawingView);
        }
        else
        {
            const CGRect bar = delegate->fieldToolbar.GetFrame();
            EXPECT_EQ(bar.y, kb.y - 48 - c.d);
            EXPECT_EQ(bar.width, kb.width);
            const CGRect field = delegate->textField.GetFrame();
            // On a keyboard 320 points wide the field gets 166; the other 154 stay free on the
            // toolbar.
            EXPECT_EQ(field.width, kb.width - 154);
            EXPECT_EQ(field.height, 30);
        }
        // This pointer follows the toolbar in use, so one check covers both kinds of entry.
        EXPECT_EQ(delegate->toolbar->GetSuperview(), &drawingView);
        // Ending the entry takes the views down before the next case changes the screen.
        keyboard->SetActive(false);
        EXPECT_TRUE(delegate->textView.hidden);
        EXPECT_EQ(delegate->textView.GetSuperview(), nullptr);
    }
}

TEST_F(TouchScreenKeyboardTest, TextReadsTheEditorWhenItHasSomeElseTheStoredText)
{
    auto field = Open("first", 0);
    UIKeyboardInsertText("!");
    delegate->TextFieldDone();
    EXPECT_EQ(field->GetText(), "first!");
    // A multi-line record reads the text view, whose text was never set: the stored text.
    LogCapture log;
    // Type 9 is refused, so no keyboard comes up and the text view is left alone, yet the object
    // can still be asked for its text.
    TouchScreenKeyboard multi("", 9, false, true, false, false, "");
    EXPECT_EQ(multi.GetText(), "") << "the record's text is stored even when its type is refused";
    // The stored text belongs to the delegate and is shared by all keyboard objects, so changing
    // it here changes what this one reads.
    delegate->text = "stored";
    EXPECT_EQ(multi.GetText(), "stored");
    // Setting the text reaches the record's editor and the stored text.
    field->SetText("set");
    EXPECT_EQ(delegate->textField.GetText(), "set");
    EXPECT_EQ(field->GetText(), "set");
    // The second object was not touched: it reads "set" because it falls back to the same stored
    // text.
    EXPECT_EQ(multi.GetText(), "set");
}

TEST_F(TouchScreenKeyboardTest, ShowWhileActiveClosesTheOldOneFirst)
{
    int willHide = 0;
    // The observer holds a reference to the local counter, so it has to be removed before this
    // function returns.
    const int token = UINotificationCenterAddObserver(UIKeyboardWillHideNotification, [&willHide](const UIKeyboardUserInfo*) { ++willHide; });
    auto first = Open("one", 0);
    UIKeyboardInsertText("x");
    // The second entry differs in type, editor and placeholder, so any setting left from the first
    // would show in the checks below.
    auto second = Open("two", 7, true, "mail");
    UINotificationCenterRemoveObserver(token);
    // At least one notification is asked for, not an exact number.
    EXPECT_GE(willHide, 1) << "the first keyboard went down";
    EXPECT_FALSE(TouchScreenKeyboard::IsDone()) << "reset by the new show";
    EXPECT_TRUE(TouchScreenKeyboard::IsVisible());
    EXPECT_EQ(delegate->fieldToolbar.GetSuperview(), nullptr);
    // The delegate's current editor must have moved from the field to the text view.
    EXPECT_EQ(delegate->inputView, &delegate->textView);
    EXPECT_TRUE(delegate->textView.IsFirstResponder());
    EXPECT_EQ(UIKeyboardGetConfiguration().keyboardType, 7u);
    EXPECT_EQ(UIKeyboardGetConfiguration().placeholder, "mail");
    EXPECT_EQ(second->GetText(), "two");
}

TEST_F(TouchScreenKeyboardTest, ATypeOutsideTheTableIsRefused)
{
    // 8 is the first number past the table, and the last value is the largest unsigned one, which
    // would pass a bounds check made on a signed number.
    for (unsigned type : {8u, 100u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(type);
        // A fresh capture for each type keeps the count of exactly one message from adding up over
        // the loop.
        LogCapture log;
        auto keyboard = Open("x", type);
        EXPECT_EQ(log.CountContaining("keyboard type " + std::to_string(type) + " is not one of 0 to 7"), 1u);
        EXPECT_FALSE(UIKeyboardIsVisible());
        EXPECT_FALSE(TouchScreenKeyboard::IsVisible());
        // The refusal is not only for the first show: activating the object later brings up
        // nothing either.
        keyboard->SetActive(true);
        EXPECT_FALSE(UIKeyboardIsVisible());
    }
}

// The two calls work as a pair around a rotation and touch only the views. The entry itself stays
// open, so the editor has the focus and its text afterwards.
TEST_F(TouchScreenKeyboardTest, ARotationHidesTheViewsAndShowsThemAgain)
{
    auto keyboard = Open("r", 0, true);
    TouchScreenKeyboard::HideViewsForRotation();
    EXPECT_TRUE(delegate->textView.hidden);
    EXPECT_TRUE(delegate->viewToolbar.hidden);
    TouchScreenKeyboard::RestoreViewsAfterRotation();
    EXPECT_FALSE(delegate->textView.hidden);
    EXPECT_FALSE(delegate->viewToolbar.hidden);
    EXPECT_TRUE(TouchScreenKeyboard::IsVisible());
    EXPECT_TRUE(delegate->textView.IsFirstResponder());
    EXPECT_EQ(keyboard->GetText(), "r");
}
}
