/*
 * Holds the state of the single keyboard and routes text either to the first responder, when there
 * is one, or to the keyboard's own string. Showing marks the keyboard visible and then posts its
 * frame; hiding posts the old frame, takes over the editor's text, clears the state and posts the
 * frame below the screen. Observers run inside these calls, so the order of state changes and
 * posts decides what they can read.
 */
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"

#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UITextInput.h"

namespace
{
struct SystemKeyboard
{
    UIKeyboardConfiguration configuration;
    std::string text;
    bool visible = false;
    bool done = false;
    bool inputHidden = false;
    UITextInputView* firstResponder = nullptr;
};

// Built on first use, so the state is ready even when another file's static initialisation reaches
// it first.
SystemKeyboard& Keyboard()
{
    static SystemKeyboard keyboard;
    return keyboard;
}

const float kPortraitKeyboardHeight = 216.0f;    // points
const float kLandscapeKeyboardHeight = 162.0f;

// The length of the text without its last UTF-8 character (continuation bytes are 10xxxxxx).
size_t WithoutLastCharacter(const std::string& text)
{
    // Steps back over continuation bytes until a lead byte or ASCII byte is found. For the bytes
    // 61 C3 A9, A9 is skipped, C3 stops the loop and 1 is returned, leaving "a". Empty text gives
    // 0.
    size_t end = text.size();
    while (end > 0)
    {
        --end;
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80)
            break;
    }
    return end;
}
}

namespace
{
UIKeyboardUserInfo UserInfoFor(const CGRect& frame)
{
    UIKeyboardUserInfo info;
    info.endFrame = frame;
    // The centre is in the same coordinates as the frame: x 0, y 264, 320 by 216 gives 160 and
    // 372.
    info.endCenterX = frame.x + frame.width / 2.0f;
    info.endCenterY = frame.y + frame.height / 2.0f;
    info.endBounds.width = frame.width;
    info.endBounds.height = frame.height;
    return info;
}

void PostShown()
{
    // The visible flag must already be set here, since the frame of a hidden keyboard is empty.
    const UIKeyboardUserInfo info = UserInfoFor(UIKeyboardGetFrame());
    UINotificationCenterPost(UIKeyboardDidShowNotification, &info);
    UINotificationCenterPost(UIKeyboardDidChangeFrameNotification, &info);
}
}

void UIKeyboardShow(const UIKeyboardConfiguration& configuration, const std::string& text)
{
    SystemKeyboard& keyboard = Keyboard();
    // Drops an editor before the new text is stored: hiding copies the editor's text into the
    // keyboard's string and sets done, and the lines below then overwrite both.
    if (keyboard.firstResponder != nullptr)
        UIKeyboardHide();
    keyboard.configuration = configuration;
    keyboard.text = text;
    UIKeyboardShowAgain();
}

void UIKeyboardShowFor(UITextInputView* editor, const UIKeyboardConfiguration& configuration)
{
    SystemKeyboard& keyboard = Keyboard();
    // Showing again for the same editor skips the hide, so observers get a new show without a hide
    // before it.
    if (keyboard.firstResponder != nullptr && keyboard.firstResponder != editor)
        UIKeyboardHide();
    keyboard.configuration = configuration;
    keyboard.firstResponder = editor;
    UIKeyboardShowAgain();
}

void UIKeyboardShowAgain()
{
    // The first responder is left as it is. After a hide it is null, so typing continues in the
    // text copied from the last editor.
    Keyboard().visible = true;
    Keyboard().done = false;
    PostShown();
}

void UIKeyboardHide()
{
    SystemKeyboard& keyboard = Keyboard();
    // Remembered because the flag is cleared before the second post. Hiding a hidden keyboard
    // posts nothing but still sets done.
    const bool wasVisible = keyboard.visible;
    if (wasVisible)
    {
        // Taken while the keyboard still counts as visible; after the flag is cleared the frame
        // would be empty.
        const UIKeyboardUserInfo info = UserInfoFor(UIKeyboardGetFrame());
        UINotificationCenterPost(UIKeyboardWillHideNotification, &info);
    }
    // Copied before the pointer is dropped, so that UIKeyboardGetText still returns what was typed
    // once the editor is detached.
    if (keyboard.firstResponder != nullptr)
        keyboard.text = keyboard.firstResponder->GetText();
    keyboard.firstResponder = nullptr;
    keyboard.visible = false;
    keyboard.done = true;
    if (wasVisible)
    {
        // The keyboard slides out below the screen.
        const CGRect screen = UIScreenGetMainBounds();
        // Built by hand because UIKeyboardGetFrame has no frame for a hidden keyboard. On a 320 by
        // 480 screen it is y 480, 320 by 216.
        CGRect gone;
        gone.y = screen.height;
        gone.width = screen.width;
        gone.height = screen.width > screen.height ? 162.0f : 216.0f;
        const UIKeyboardUserInfo info = UserInfoFor(gone);
        UINotificationCenterPost(UIKeyboardDidChangeFrameNotification, &info);
    }
}

UITextInputView* UIKeyboardGetFirstResponder()
{
    return Keyboard().firstResponder;
}

void UIKeyboardForgetFirstResponder(UITextInputView* editor)
{
    SystemKeyboard& keyboard = Keyboard();
    if (editor == nullptr || keyboard.firstResponder != editor)
        return;
    // The editor must still be able to answer GetText here, so an editor going away has to call
    // this before its text is gone.
    keyboard.text = editor->GetText();
    keyboard.firstResponder = nullptr;
    keyboard.visible = false;
    keyboard.done = true;
}

bool UIKeyboardIsVisible()
{
    return Keyboard().visible;
}

const UIKeyboardConfiguration& UIKeyboardGetConfiguration()
{
    return Keyboard().configuration;
}

const std::string& UIKeyboardGetText()
{
    if (const UITextInputView* editor = Keyboard().firstResponder)
        return editor->GetText();
    return Keyboard().text;
}

void UIKeyboardSetText(const std::string& text)
{
    // Unlike typing, this also works while the keyboard is hidden. Both copies are written, but
    // the editor's is the one read while it is attached.
    if (UITextInputView* editor = Keyboard().firstResponder)
        editor->SetText(text);
    Keyboard().text = text;
}

bool UIKeyboardIsDone()
{
    return Keyboard().done;
}

void UIKeyboardSetInputHidden(bool hidden)
{
    Keyboard().inputHidden = hidden;
}

bool UIKeyboardIsInputHidden()
{
    return Keyboard().inputHidden;
}

CGRect UIKeyboardGetFrame()
{
    CGRect frame;
    if (!Keyboard().visible)
        return frame;
    const CGRect screen = UIScreenGetMainBounds();
    // A square screen counts as portrait. A 480 by 320 screen gives height 162 and y 158; a screen
    // lower than the keyboard is covered whole.
    const float height = screen.width > screen.height ? kLandscapeKeyboardHeight : kPortraitKeyboardHeight;
    frame.x = 0.0f;
    frame.width = screen.width;
    frame.height = height < screen.height ? height : screen.height;
    frame.y = screen.height - frame.height;
    return frame;
}

void UIKeyboardInsertText(const char* utf8)
{
    if (!Keyboard().visible || utf8 == nullptr)
        return;
    if (UITextInputView* editor = Keyboard().firstResponder)
        editor->InsertText(utf8);
    else
        Keyboard().text += utf8;
}

void UIKeyboardDeleteBackward()
{
    SystemKeyboard& keyboard = Keyboard();
    if (!keyboard.visible)
        return;
    if (UITextInputView* editor = keyboard.firstResponder)
        editor->DeleteBackward();
    else
        keyboard.text.resize(WithoutLastCharacter(keyboard.text));
}

void UIKeyboardPressReturn()
{
    SystemKeyboard& keyboard = Keyboard();
    if (!keyboard.visible)
        return;
    if (UITextInputView* editor = keyboard.firstResponder)
    {
        // What return means is left to the editor; the keyboard does not hide itself on this path.
        editor->PressReturn();
        return;
    }
    if (keyboard.configuration.multiline)
    {
        keyboard.text += '\n';
        return;
    }
    UIKeyboardHide();
}

void UIKeyboardResetForTests()
{
    // Drops the editor pointer without fetching its text and without posting notifications.
    Keyboard() = SystemKeyboard();
}
