/*
 * Turns button presses, the return key and the system keyboard's notifications into changes of one
 * shared keyboard state. TouchScreenKeyboard::Show picks the editor and toolbar and raises the
 * keyboard; the notifications then arrive here, and their geometry goes back to
 * TouchScreenKeyboard::LayoutViews. Finish and Cancel settle the text and call
 * TouchScreenKeyboard::Hide, which calls KeyboardWillHide directly and then sets done.
 */
#include "PlatformDependent/iPhonePlayer/Input/KeyboardDelegate.h"

#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"

#include <functional>
#include <utility>

namespace
{
KeyboardDelegate* s_Delegate = nullptr;

UIBarButtonItem Button(UIBarButtonSystemItem kind, std::function<void()> action)
{
    UIBarButtonItem item;
    item.kind = kind;
    item.action = std::move(action);
    return item;
}
}

KeyboardDelegate* KeyboardDelegate::Get()
{
    return s_Delegate;
}

KeyboardDelegate& KeyboardDelegate::Create()
{
    if (s_Delegate == nullptr)
        s_Delegate = new KeyboardDelegate();   // lives until the process ends
    return *s_Delegate;
}

// These frames are only starting values, since LayoutViews replaces them once the keyboard's
// geometry is known. The text field is the exception: it keeps its position and height and gets
// only a new width.
KeyboardDelegate::KeyboardDelegate()
    : textView(CGRectMake(0, 480, 480, 30))
    , textField(CGRectMake(0, 0, 120, 30))
    , viewToolbar(CGRectMake(0, 160, 320, 64))
    , fieldToolbar(CGRectMake(0, 160, 320, 64))
{
    textView.fontSize = 18.0f;
    textView.hidden = true;
    textView.delegate = this;
    textField.borderStyle = 3;
    textField.fontSize = 20.0f;
    textField.clearButtonMode = 1;
    textField.delegate = this;

    viewToolbar.hidden = true;
    viewToolbar.items = {Button(UIBarButtonSystemItemDone, [this] { TextViewDone(); }),
                         Button(UIBarButtonSystemItemCancel, [this] { TextViewCancel(); })};
    fieldToolbar.hidden = true;
    UIBarButtonItem field;
    field.kind = UIBarButtonCustomView;
    field.customView = &textField;
    fieldToolbar.items = {field, Button(UIBarButtonSystemItemDone, [this] { TextFieldDone(); }),
                          Button(UIBarButtonSystemItemCancel, [this] { TextFieldCancel(); })};
    fieldToolbar.AddSubview(&textField);

    // The handlers hold a plain this, so the object must outlive them; Create makes it once and
    // never deletes it.
    UINotificationCenterAddObserver(UIKeyboardDidShowNotification, [this](const UIKeyboardUserInfo* info) { KeyboardDidShow(info); });
    UINotificationCenterAddObserver(UIKeyboardWillHideNotification, [this](const UIKeyboardUserInfo*) { KeyboardWillHide(); });
    UINotificationCenterAddObserver(UIKeyboardDidChangeFrameNotification, [this](const UIKeyboardUserInfo* info) { KeyboardDidChangeFrame(info); });
}

void KeyboardDelegate::KeyboardDidShow(const UIKeyboardUserInfo* info)
{
    if (info == nullptr || inputView == nullptr)
        return;
    // This notification gives a centre and a size, while LayoutViews wants the top left corner:
    // centre (160, 372) with size 320 x 216 gives (0, 264).
    const float x = info->endCenterX - info->endBounds.width / 2.0f;
    const float y = info->endCenterY - info->endBounds.height / 2.0f;
    TouchScreenKeyboard::LayoutViews(x, y, info->endBounds.width, info->endBounds.height);
    if (toolbar != nullptr)
        toolbar->hidden = TouchScreenKeyboard::IsInputHidden();
    active = true;
    visible = true;
}

void KeyboardDelegate::KeyboardWillHide()
{
    // Cleared before the check below, so the reported area is empty even when no entry was ever
    // shown.
    TouchScreenKeyboard::ClearArea();
    if (inputView == nullptr)
        return;
    if (toolbar != nullptr)
        toolbar->hidden = true;
    textView.hidden = true;
    // The system keyboard going away on its own (hidden by another opener, dismissed) ends the
    // entry too: the script sees it done.
    if (active)
        done = true;
    active = false;
    visible = false;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const UIKeyboardUserInfo* info)
{
    if (info == nullptr)
        return;
    if (toolbar != nullptr)
        toolbar->hidden = TouchScreenKeyboard::IsInputHidden();
    active = true;
    visible = true;
    // Window coordinates are the drawing view's: it fills the window from its origin.
    const CGRect frame = info->endFrame;
    // Show adds the toolbar to the drawing view, so its superview gives the height to compare
    // with; a detached toolbar falls back on the screen's height.
    const UIView* parent = toolbar != nullptr ? toolbar->GetSuperview() : nullptr;
    const float viewHeight = parent != nullptr ? parent->GetBounds().height : UIScreenGetMainBounds().height;
    // A keyboard whose top is at or below the view's bottom edge has left the screen: in a view
    // 480 high, y = 480 ends here and y = 264 goes on to the layout.
    if (frame.y >= viewHeight)
    {
        active = false;
        visible = false;
        if (toolbar != nullptr)
            toolbar->hidden = true;
        textView.hidden = true;
        return;
    }
    TouchScreenKeyboard::LayoutViews(frame.x, frame.y, frame.width, frame.height);
}

bool KeyboardDelegate::TextFieldShouldReturn(UITextField& field)
{
    Finish(field);
    return true;
}

// Takes the editor's text even when it is empty, so Done on an erased entry leaves no older text
// behind.
void KeyboardDelegate::Finish(UITextInputView& editor)
{
    text = editor.GetText();
    TouchScreenKeyboard::Hide();
}

void KeyboardDelegate::Cancel(UITextInputView& editor)
{
    // The editor loses the typed text too, so that reading the keyboard's text gives the empty
    // text the script was told about.
    text.clear();
    editor.SetText("");
    // Hide sets done and leaves canceled alone, so a cancelled entry reads as both until the next
    // Show clears them.
    canceled = true;
    TouchScreenKeyboard::Hide();
}
