#pragma once
// The text-entry views of the view layer and what comes with them: a single-line text field, a
// multi-line text view, toolbars with Done and Cancel items, the first responder (the editor the
// system keyboard types into, UIKeyboard.h) and the keyboard's notifications, posted through the
// notification centre with the keyboard's end frame.
//
// Making an editor the first responder shows the system keyboard with the editor's settings and
// text; typing then edits the editor's text; resigning hides the keyboard. The notifications are
// posted at once, on the calling (main) thread, after the keyboard's state changed. Main thread
// only.
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <string>
#include <vector>

// Notification names.
extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification;

// The user info of a keyboard notification: the keyboard's end frame in window coordinates, and
// the same as its centre point and bounds (origin 0, 0), as the platform gives them.
struct UIKeyboardUserInfo
{
    CGRect endFrame;
    float endCenterX = 0.0f;
    float endCenterY = 0.0f;
    CGRect endBounds;
};

// The notification centre: observers by name; an observer gets the user info (null when the
// notification carries none). Observers are called in the order they were added.
typedef std::function<void(const UIKeyboardUserInfo* userInfo)> UINotificationObserver;
// Returns a token for UINotificationCenterRemoveObserver.
int UINotificationCenterAddObserver(const char* name, UINotificationObserver observer);
void UINotificationCenterRemoveObserver(int token);
void UINotificationCenterPost(const char* name, const UIKeyboardUserInfo* userInfo);

enum UIReturnKeyType
{
    UIReturnKeyDefault = 0,
    UIReturnKeyDone = 9,
};

// What an editor asks of its delegate.
class UITextInputDelegate
{
public:
    virtual ~UITextInputDelegate() = default;
    // The return key of a single-line field; true: the key was handled.
    virtual bool TextFieldShouldReturn(class UITextField& /*field*/) { return false; }
};

// The part the text field and the text view share: the text and the keyboard settings.
class UITextInputView : public UIView
{
public:
    explicit UITextInputView(const CGRect& frame) : UIView(frame), m_Frame(frame) {}
    ~UITextInputView() override;

    const CGRect& GetFrame() const { return m_Frame; }
    void SetFrame(const CGRect& frame);

    // UTF-8.
    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }

    unsigned keyboardType = 0;
    bool autocorrection = true;
    bool secureTextEntry = false;
    bool alertAppearance = false;
    UIReturnKeyType returnKeyType = UIReturnKeyDefault;
    float fontSize = 17.0f;
    UITextInputDelegate* delegate = nullptr;

    // Shown while the text is empty.
    std::string placeholder;

    virtual bool IsMultiline() const = 0;

    // Shows the system keyboard for this editor (another first responder resigns first).
    void BecomeFirstResponder();
    // Hides the system keyboard when this editor has it.
    void ResignFirstResponder();
    bool IsFirstResponder() const;

    // Typing from the system keyboard.
    void InsertText(const char* utf8) { m_Text += utf8; }
    void DeleteBackward();
    // The return key: a line break in a multi-line editor; a field asks its delegate and, when
    // the delegate did not handle it, finishes like the system keyboard (it hides).
    virtual void PressReturn() = 0;

private:
    CGRect m_Frame;
    std::string m_Text;
};

class UITextField : public UITextInputView
{
public:
    explicit UITextField(const CGRect& frame) : UITextInputView(frame) {}
    bool IsMultiline() const override { return false; }
    void PressReturn() override;

    int borderStyle = 0;        // 3: rounded rectangle
    int clearButtonMode = 0;    // 1: while editing
};

class UITextView : public UITextInputView
{
public:
    explicit UITextView(const CGRect& frame) : UITextInputView(frame) {}
    bool IsMultiline() const override { return true; }
    void PressReturn() override { InsertText("\n"); }
};

// The editor the system keyboard types into, or null.
UITextInputView* UIKeyboardGetFirstResponder();

enum UIBarButtonSystemItem
{
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
    UIBarButtonCustomView = -1,
};

// A toolbar item: a system button with its action, or a custom view (not owned).
struct UIBarButtonItem
{
    UIBarButtonSystemItem kind = UIBarButtonSystemItemDone;
    std::function<void()> action;
    UIView* customView = nullptr;
};

class UIToolbar : public UIView
{
public:
    explicit UIToolbar(const CGRect& frame);
    ~UIToolbar() override;

    const CGRect& GetFrame() const { return m_Frame; }
    void SetFrame(const CGRect& frame);

    std::vector<UIBarButtonItem> items;

    // Runs the action of the first item of that kind; false when there is none.
    bool Press(UIBarButtonSystemItem kind);

private:
    CGRect m_Frame;
};

// The desktop window's keys for the toolbar in a view tree that is attached to something (the
// front one, added last): Done and Cancel. False when no such toolbar has the item.
bool UIToolbarPressShown(UIBarButtonSystemItem kind);
