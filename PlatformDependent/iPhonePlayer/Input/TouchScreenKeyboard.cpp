/*
 * Shows, places and closes the on-screen keyboard for the script-side objects. Each object keeps
 * its own options, but the text, the flags and the views belong to the one KeyboardDelegate, so
 * the latest Show takes over from an earlier entry. Show fills and attaches the editor and makes
 * it first responder; the keyboard's notifications then lead through the delegate to LayoutViews,
 * which sets the frames and the reported area. Hide undoes this and sets done, which scripts can
 * poll.
 */
#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/Input/KeyboardDelegate.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>

namespace
{
// Process-wide keyboard state (main thread).
bool s_HideInputRequested = false;
// What the last Show decided, as opposed to what was requested: the toolbar's visibility follows
// this value.
bool s_InputHidden = false;
Rectf s_Area(0.0f, 0.0f, 0.0f, 0.0f);
UIView* s_ParentView = nullptr;

// Bounds both the table below and the check in Show, so the two must change together.
const unsigned kKeyboardTypeCount = 8;
// Per keyboard type (the system keyboard type of the same number): whether the input line may
// be hidden. The pads (number, phone, name phone) have no return key, so the line stays.
const bool kInputMayBeHidden[kKeyboardTypeCount] = {
    true,    // 0 default
    true,    // 1 ASCII capable
    true,    // 2 numbers and punctuation
    true,    // 3 URL
    false,   // 4 number pad
    false,   // 5 phone pad
    false,   // 6 name phone pad
    true,    // 7 e-mail address
};

// A status bar, when shown, takes 20 points off the application frame's height.
const float kStatusBarHeight = 20.0f;
// The multi-line editor's height on dense screens and on the others, in points.
const float kDenseTextViewHeight = 75.0f;
const float kTextViewHeight = 100.0f;
const float kDenseScreenDPI = 300.0f;
const float kToolbarHeight = 48.0f;
// The text field leaves room for the Done and Cancel buttons.
const float kToolbarButtonsWidth = 154.0f;

// A view set with SetParentView wins. Otherwise the key window's touch target is used, but not the
// window itself; null means the caller attaches nothing.
UIView* ParentView()
{
    if (s_ParentView != nullptr)
        return s_ParentView;
    UIWindow* window = UIWindow::GetKeyWindow();
    if (window == nullptr)
        return nullptr;
    UIView* target = window->GetTouchTarget();
    return target != window ? target : nullptr;
}

void ConfigureEditor(UITextInputView& editor, unsigned keyboardType, bool autocorrection, bool secure, bool alert)
{
    editor.keyboardType = keyboardType;
    editor.autocorrection = autocorrection;
    editor.secureTextEntry = secure;
    editor.alertAppearance = alert;
}
}

TouchScreenKeyboard::TouchScreenKeyboard(const char* text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure,
                                         bool alert, const char* placeholder)
    : m_KeyboardType(keyboardType)
    , m_Autocorrection(autocorrection)
    , m_Multiline(multiline)
    , m_Secure(secure)
    , m_Alert(alert)
    , m_Placeholder(placeholder != nullptr ? placeholder : "")
{
    // The delegate must exist before its text is set, and the text must be set before Show, which
    // copies it into the editor.
    CreateDelegate();
    KeyboardDelegate::Get()->text = text != nullptr ? text : "";
    Show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, m_Placeholder);
}

bool TouchScreenKeyboard::Show(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const std::string& placeholder)
{
    // Checked before anything else, so a bad type leaves an open keyboard untouched and never
    // indexes the table. The type is unsigned, so a negative number converted to it is also too
    // large.
    if (keyboardType >= kKeyboardTypeCount)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "TouchScreenKeyboard: keyboard type %u is not one of 0 to 7; the keyboard is not shown", keyboardType);
        ErrorString(message);
        return false;
    }
    CreateDelegate();
    KeyboardDelegate& keyboard = *KeyboardDelegate::Get();
    // Must come before the assignments below: Hide uses the old multiline and toolbar to decide
    // which views to detach.
    if (keyboard.active)
        Hide();

    keyboard.multiline = multiline;
    // The request counts only for a single line and a type that allows it: with hiding requested,
    // type 0 hides the line, while type 4 or a multi-line entry keeps it.
    s_InputHidden = s_HideInputRequested && !multiline && kInputMayBeHidden[keyboardType];
    UIKeyboardSetInputHidden(s_InputHidden);
    UIView* parent = ParentView();
    if (multiline)
    {
        keyboard.textView.SetText(keyboard.text);
        keyboard.textView.placeholder = placeholder;
        ConfigureEditor(keyboard.textView, keyboardType, autocorrection, secure, alert);
        keyboard.inputView = &keyboard.textView;
        keyboard.toolbar = &keyboard.viewToolbar;
        if (parent != nullptr)
            parent->AddSubview(&keyboard.textView);
    }
    else
    {
        keyboard.textField.placeholder = placeholder;
        keyboard.textField.SetText(keyboard.text);
        ConfigureEditor(keyboard.textField, keyboardType, autocorrection, secure, alert);
        // With the line hidden its toolbar and Done button are hidden too, so the return key is
        // labelled Done and ends the entry through TextFieldShouldReturn.
        keyboard.textField.returnKeyType = s_InputHidden ? UIReturnKeyDone : UIReturnKeyDefault;
        keyboard.inputView = &keyboard.textField;
        keyboard.toolbar = &keyboard.fieldToolbar;
    }
    if (parent != nullptr)
        parent->AddSubview(keyboard.toolbar);
    // The system keyboard comes up; its notifications lay the views out.
    keyboard.inputView->BecomeFirstResponder();
    // Cleared after the Hide above, which sets done; otherwise the new entry would look finished
    // from the start.
    keyboard.done = false;
    keyboard.canceled = false;
    // Set without waiting for the notification, so a second Show made before the keyboard appears
    // still closes this entry first.
    keyboard.active = true;
    return true;
}

void TouchScreenKeyboard::Hide()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    if (keyboard == nullptr)
        return;
    // Called directly so that the state is settled before the editor resigns. A hide notification
    // that follows finds active already false.
    keyboard->KeyboardWillHide();
    if (keyboard->inputView != nullptr)
        keyboard->inputView->ResignFirstResponder();
    // Kept for the next show.
    if (keyboard->multiline)
        keyboard->textView.RemoveFromSuperview();
    // The text field is a subview of its toolbar and leaves with it, so only the text view needs a
    // removal of its own.
    if (keyboard->toolbar != nullptr)
        keyboard->toolbar->RemoveFromSuperview();
    // Set here in every case, because KeyboardWillHide sets done only when an entry was active.
    keyboard->done = true;
}

void TouchScreenKeyboard::SetActive(bool active)
{
    if (active)
        Show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, m_Placeholder);
    else
        Hide();
}

// A non-empty editor text is also copied into the shared text, so a script that polls sees the
// typing before Done is pressed.
std::string TouchScreenKeyboard::GetText() const
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    if (keyboard == nullptr)
        return std::string();
    const UITextInputView& editor = m_Multiline ? static_cast<const UITextInputView&>(keyboard->textView) : keyboard->textField;
    if (!editor.GetText().empty())
        keyboard->text = editor.GetText();
    return keyboard->text;
}

void TouchScreenKeyboard::SetText(const char* text)
{
    CreateDelegate();
    KeyboardDelegate& keyboard = *KeyboardDelegate::Get();
    const std::string value = text != nullptr ? text : "";
    UITextInputView& editor = m_Multiline ? static_cast<UITextInputView&>(keyboard.textView) : keyboard.textField;
    // Both copies are written: GetText looks at the editor first and falls back on the shared
    // text, and the next Show refills the editor from the shared one.
    editor.SetText(value);
    keyboard.text = value;
}

bool TouchScreenKeyboard::IsDone()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    return keyboard != nullptr && keyboard->done;
}

bool TouchScreenKeyboard::IsCanceled()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    return keyboard != nullptr && keyboard->canceled;
}

bool TouchScreenKeyboard::IsVisible()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    return keyboard != nullptr && keyboard->visible;
}

Rectf TouchScreenKeyboard::GetArea()
{
    return s_Area;
}

void TouchScreenKeyboard::ClearArea()
{
    s_Area = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void TouchScreenKeyboard::SetHideInput(bool hide)
{
    // s_InputHidden stays as it is, so an entry already open keeps its toolbar; the next Show
    // applies the request.
    s_HideInputRequested = hide;
    // The system keyboard's flag follows the request until the next show decides it.
    UIKeyboardSetInputHidden(hide);
}

bool TouchScreenKeyboard::IsInputHidden()
{
    return s_InputHidden;
}

// Takes the system keyboard's top left corner and size and stacks the entry's views upwards from
// y.
void TouchScreenKeyboard::LayoutViews(float x, float y, float width, float height)
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    if (keyboard == nullptr)
        return;
    // What the status bar takes off the application frame, across the device's orientation.
    const CGRect screen = UIScreenGetMainBounds();
    CGRect application = screen;
    if (!UIApplicationIsStatusBarHidden())
        application.height -= kStatusBarHeight;
    const int orientation = UIDeviceGetOrientation();
    const bool portrait = orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
    // On a 320 x 480 screen with the status bar shown, d is 0 in portrait and 460 - 480 = -20
    // otherwise; subtracting it below puts the toolbar 20 points lower.
    const float d = portrait ? application.width - screen.width : application.height - screen.height;

    if (!keyboard->multiline)
    {
        // With y = 264 and d = 0 the toolbar runs from 216 to 264, ending where the keyboard
        // begins.
        keyboard->fieldToolbar.SetFrame(CGRectMake(0.0f, y - kToolbarHeight - d, width, kToolbarHeight));
        const CGRect field = keyboard->textField.GetFrame();
        // Only the width follows the keyboard: 320 leaves 320 - 154 = 166 for the field.
        keyboard->textField.SetFrame(CGRectMake(field.x, field.y, width - kToolbarButtonsWidth, field.height));
    }
    else
    {
        keyboard->viewToolbar.SetFrame(CGRectMake(0.0f, y - kToolbarHeight, width, kToolbarHeight));
        const float editorHeight = GetScreenDPI() > kDenseScreenDPI ? kDenseTextViewHeight : kTextViewHeight;
        // The editor sits on top of the toolbar: with y = 264 it starts at 264 - 48 - 100 = 116,
        // or at 141 on a dense screen.
        keyboard->textView.SetFrame(CGRectMake(0.0f, y - kToolbarHeight - editorHeight, width, editorHeight));
        // The text view starts hidden and is hidden again on closing, so it appears only here,
        // once it has its place.
        keyboard->textView.hidden = false;
    }
    s_Area = Rectf(x, y, width, height);
}

void TouchScreenKeyboard::CreateDelegate()
{
    KeyboardDelegate::Create();
}

void TouchScreenKeyboard::CloseIfOpen()
{
    if (KeyboardDelegate::Get() != nullptr)
        Hide();
}

// Hides the views without touching the visible flag, which RestoreViewsAfterRotation needs to know
// that there is an entry to bring back.
void TouchScreenKeyboard::HideViewsForRotation()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    if (keyboard == nullptr || !keyboard->visible)
        return;
    // The text field needs no such step, as hiding its toolbar hides it too.
    if (keyboard->multiline && keyboard->inputView != nullptr)
        keyboard->inputView->hidden = true;
    if (keyboard->toolbar != nullptr)
        keyboard->toolbar->hidden = true;
}

void TouchScreenKeyboard::RestoreViewsAfterRotation()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Get();
    if (keyboard == nullptr || !keyboard->visible || keyboard->inputView == nullptr)
        return;
    if (keyboard->multiline)
        keyboard->inputView->hidden = false;
    if (keyboard->toolbar != nullptr)
        keyboard->toolbar->hidden = false;
    // The system sends the keyboard's geometry again.
    keyboard->inputView->ResignFirstResponder();
    keyboard->inputView->BecomeFirstResponder();
}

void TouchScreenKeyboard::SetParentView(UIView* view)
{
    // Kept as a plain pointer, so the view must stay alive while it is set. Null returns to the
    // key window's target; views already attached stay where they are until the next Show.
    s_ParentView = view;
}
