/*
 * Drives the one system keyboard on behalf of objects that remember only their own settings. Text,
 * visibility and the done flag live behind the UIKeyboard functions, so text set through one
 * object is what another reads. The constructor and SetActive(true) both go through Show, which
 * sends the object's settings again.
 */
#include "PlatformDependent/iPhonePlayer/StandIn/TouchScreenKeyboard.h"

#include "Platform/UIKit/UIKeyboard.h"

TouchScreenKeyboard::TouchScreenKeyboard(const char* text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure,
                                         bool alert, const char* placeholder)
    : m_KeyboardType(keyboardType)
    , m_Autocorrection(autocorrection)
    , m_Multiline(multiline)
    , m_Secure(secure)
    , m_Alert(alert)
    , m_Placeholder(placeholder != nullptr ? placeholder : "")
{
    // Must come before Show, which opens the keyboard with whatever UIKeyboardGetText returns; a
    // null text becomes an empty one.
    UIKeyboardSetText(text != nullptr ? text : "");
    Show();
}

void TouchScreenKeyboard::Show() const
{
    UIKeyboardConfiguration configuration;
    configuration.keyboardType = m_KeyboardType;
    configuration.autocorrection = m_Autocorrection;
    configuration.multiline = m_Multiline;
    configuration.secure = m_Secure;
    configuration.alertAppearance = m_Alert;
    configuration.placeholder = m_Placeholder;
    // An open keyboard closes before it opens with the new settings.
    if (UIKeyboardIsVisible())
        UIKeyboardHide();
    // The initial text is the shared one as it stands, not one stored in this object, even if
    // another object set it last.
    UIKeyboardShow(configuration, UIKeyboardGetText());
}

std::string TouchScreenKeyboard::GetText() const
{
    return UIKeyboardGetText();
}

void TouchScreenKeyboard::SetText(const char* text)
{
    UIKeyboardSetText(text != nullptr ? text : "");
}

void TouchScreenKeyboard::SetActive(bool active)
{
    if (active)
        Show();
    else
        UIKeyboardHide();
}

bool TouchScreenKeyboard::IsDone()
{
    return UIKeyboardIsDone();
}

bool TouchScreenKeyboard::IsVisible()
{
    return UIKeyboardIsVisible();
}

Rectf TouchScreenKeyboard::GetArea()
{
    const CGRect frame = UIKeyboardGetFrame();
    return Rectf(frame.x, frame.y, frame.width, frame.height);
}

void TouchScreenKeyboard::SetHideInput(bool hide)
{
    UIKeyboardSetInputHidden(hide);
}

void TouchScreenKeyboard::CloseIfOpen()
{
    if (UIKeyboardIsVisible())
        UIKeyboardHide();
}
