#include "Platform/UIKit/UIKeyboard.h"

#include "Platform/UIKit/UIDevice.h"

namespace
{
struct SystemKeyboard
{
    UIKeyboardConfiguration configuration;
    std::string text;
    bool visible = false;
    bool done = false;
    bool inputHidden = false;
};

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

void UIKeyboardShow(const UIKeyboardConfiguration& configuration, const std::string& text)
{
    SystemKeyboard& keyboard = Keyboard();
    keyboard.configuration = configuration;
    keyboard.text = text;
    UIKeyboardShowAgain();
}

void UIKeyboardShowAgain()
{
    Keyboard().visible = true;
    Keyboard().done = false;
}

void UIKeyboardHide()
{
    Keyboard().visible = false;
    Keyboard().done = true;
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
    return Keyboard().text;
}

void UIKeyboardSetText(const std::string& text)
{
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
    const float height = screen.width > screen.height ? kLandscapeKeyboardHeight : kPortraitKeyboardHeight;
    frame.x = 0.0f;
    frame.width = screen.width;
    frame.height = height < screen.height ? height : screen.height;
    frame.y = screen.height - frame.height;
    return frame;
}

void UIKeyboardInsertText(const char* utf8)
{
    if (Keyboard().visible && utf8 != nullptr)
        Keyboard().text += utf8;
}

void UIKeyboardDeleteBackward()
{
    SystemKeyboard& keyboard = Keyboard();
    if (keyboard.visible)
        keyboard.text.resize(WithoutLastCharacter(keyboard.text));
}

void UIKeyboardPressReturn()
{
    SystemKeyboard& keyboard = Keyboard();
    if (!keyboard.visible)
        return;
    if (keyboard.configuration.multiline)
    {
        keyboard.text += '\n';
        return;
    }
    UIKeyboardHide();
}

void UIKeyboardResetForTests()
{
    Keyboard() = SystemKeyboard();
}
