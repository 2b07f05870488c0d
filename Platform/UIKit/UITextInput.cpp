/*
 * Connects text editors and toolbars with the system keyboard and keeps the list of notification
 * observers. BecomeFirstResponder hands the keyboard an editor and its settings; from then on the
 * editor asks the keyboard who is first responder instead of keeping a flag of its own. Observers
 * and toolbars live in two process-wide lists without locking. A toolbar enters its list on
 * construction and leaves it on destruction, so UIToolbarPressShown can find one without being
 * given a pointer.
 */
#include "Platform/UIKit/UITextInput.h"

#include "Platform/UIKit/UIKeyboard.h"

#include <algorithm>
#include <string>
#include <utility>

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
struct Observation
{
    int token;
    std::string name;
    UINotificationObserver observer;
};
std::vector<Observation>& Observations()
{
    // Created on first use, so an observer added while another file's statics are being set up
    // still finds a list.
    static std::vector<Observation> observations;
    return observations;
}
int s_NextToken = 1;

std::vector<UIToolbar*>& Toolbars()
{
    static std::vector<UIToolbar*> toolbars;
    return toolbars;
}

// The length of the text without its last UTF-8 character (continuation bytes are 10xxxxxx).
size_t EditorTextWithoutLastCharacter(const std::string& text)
{
    // For the bytes 61 C3 A9, end goes to 2 (A9, a continuation byte), then to 1 (C3, a lead
    // byte), and 1 is returned. Empty text gives 0.
    size_t end = text.size();
    while (end > 0)
    {
        --end;
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80)
            break;
    }
    return end;
}

// Attached to a window (or to a view with a superview chain ending in the key window).
bool IsInViewTree(const UIView& view)
{
    return view.GetSuperview() != nullptr;
}
}

int UINotificationCenterAddObserver(const char* name, UINotificationObserver observer)
{
    const int token = s_NextToken++;
    Observations().push_back(Observation{token, name != nullptr ? name : "", std::move(observer)});
    return token;
}

void UINotificationCenterRemoveObserver(int token)
{
    auto& list = Observations();
    list.erase(std::remove_if(list.begin(), list.end(), [token](const Observation& o) { return o.token == token; }), list.end());
}

void UINotificationCenterPost(const char* name, const UIKeyboardUserInfo* userInfo)
{
    // A copy: an observer may add or remove observers.
    const std::vector<Observation> observations = Observations();
    // Changes made by an observer count from the next post: one removed during this loop can still
    // be called from the copy.
    for (const Observation& observation : observations)
    {
        if (observation.name == name && observation.observer)
            observation.observer(userInfo);
    }
}

UITextInputView::~UITextInputView()
{
    UIKeyboardForgetFirstResponder(this);
}

void UITextInputView::SetFrame(const CGRect& frame)
{
    // Set before SetBounds, whose layout call may read it. GetFrame is not virtual: through a
    // UIView reference it still gives the frame from construction.
    m_Frame = frame;
    CGRect bounds = frame;
    bounds.x = 0.0f;
    bounds.y = 0.0f;
    SetBounds(bounds);
}

void UITextInputView::BecomeFirstResponder()
{
    UIKeyboardConfiguration configuration;
    configuration.keyboardType = keyboardType;
    configuration.autocorrection = autocorrection;
    configuration.multiline = IsMultiline();
    configuration.secure = secureTextEntry;
    configuration.alertAppearance = alertAppearance;
    configuration.placeholder = placeholder;
    UIKeyboardShowFor(this, configuration);
}

void UITextInputView::ResignFirstResponder()
{
    if (IsFirstResponder())
        UIKeyboardHide();
}

bool UITextInputView::IsFirstResponder() const
{
    return UIKeyboardGetFirstResponder() == this;
}

void UITextInputView::DeleteBackward()
{
    m_Text.resize(EditorTextWithoutLastCharacter(m_Text));
}

void UITextField::PressReturn()
{
    if (delegate != nullptr && delegate->TextFieldShouldReturn(*this))
        return;
    // Asked after the delegate ran, as it may have moved the keyboard to another editor, which
    // then keeps it.
    if (IsFirstResponder())
        UIKeyboardHide();
}

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame), m_Frame(frame)
{
    Toolbars().push_back(this);
}

UIToolbar::~UIToolbar()
{
    auto& list = Toolbars();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void UIToolbar::SetFrame(const CGRect& frame)
{
    m_Frame = frame;
    CGRect bounds = frame;
    bounds.x = 0.0f;
    bounds.y = 0.0f;
    SetBounds(bounds);
}

bool UIToolbar::Press(UIBarButtonSystemItem kind)
{
    for (const UIBarButtonItem& item : items)
    {
        if (item.kind == kind && item.action)
        {
            // A copy: the action may change the items.
            const std::function<void()> action = item.action;
            action();
            return true;
        }
    }
    return false;
}

bool UIToolbarPressShown(UIBarButtonSystemItem kind)
{
    // Walks from the newest toolbar to the oldest: with Done in both A and the later B, B's action
    // runs. A toolbar without a superview is passed over, and one lacking the item lets the search
    // go on.
    const std::vector<UIToolbar*> toolbars = Toolbars();
    for (auto it = toolbars.rbegin(); it != toolbars.rend(); ++it)
    {
        if (IsInViewTree(**it) && (*it)->Press(kind))
            return true;
    }
    return false;
}
