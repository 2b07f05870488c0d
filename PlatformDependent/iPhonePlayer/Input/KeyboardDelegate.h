#pragma once
// The controller of the on-screen keyboard: one object, made on first use, that owns the editors
// and toolbars and the keyboard's state. A single-line entry shows a text field inside a toolbar
// with Done and Cancel; a multi-line entry shows a text view above a toolbar with Done and Cancel;
// both sit just above the system keyboard inside the drawing view. The script-side keyboard
// objects (TouchScreenKeyboard.h) drive it. Main thread only; it lives until the process ends.
#include "Platform/UIKit/UITextInput.h"

#include <string>

class KeyboardDelegate : public UITextInputDelegate
{
public:
    // The delegate, or null before TouchScreenKeyboard::CreateDelegate made it.
    static KeyboardDelegate* Get();
    // Makes it once: the views of the table below and the three keyboard notifications.
    static KeyboardDelegate& Create();

    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    std::string text;               // the text last read from or written to the keyboard, UTF-8
    UITextView textView;            // multi-line editor: (0, 480, 480, 30), font 18, hidden
    UITextField textField;          // single-line editor: (0, 0, 120, 30), border 3, font 20
    UITextInputView* inputView = nullptr;   // the editor in use
    UIToolbar viewToolbar;          // (0, 160, 320, 64), hidden: Done, Cancel
    UIToolbar fieldToolbar;         // (0, 160, 320, 64), hidden: the text field, Done, Cancel
    UIToolbar* toolbar = nullptr;   // the toolbar in use
    bool multiline = false;
    bool active = false;            // the keyboard is (being) shown
    bool done = false;              // closed: Done, Cancel, return key or a programmatic hide
    bool canceled = false;          // closed with Cancel
    bool visible = false;           // the system keyboard is on screen

    // The notifications.
    void KeyboardDidShow(const UIKeyboardUserInfo* info);
    void KeyboardWillHide();
    void KeyboardDidChangeFrame(const UIKeyboardUserInfo* info);

    // The buttons. Done copies the editor's text into text and hides; Cancel empties both and
    // hides with canceled set.
    void TextViewDone() { Finish(textView); }
    void TextViewCancel() { Cancel(textView); }
    void TextFieldDone() { Finish(textField); }
    void TextFieldCancel() { Cancel(textField); }
    // The text field's return key: Done, answering yes.
    bool TextFieldShouldReturn(UITextField& field) override;

private:
    KeyboardDelegate();
    void Finish(UITextInputView& editor);
    void Cancel(UITextInputView& editor);
};
