#pragma once
// The system keyboard: the one on-screen keyboard of the process and the text field (or, for
// multi-line entry, text view) it types into. Opening it makes it the first responder: it shows,
// its done flag clears and its text is what the opener gives. What the user types arrives through
// the typing entry points below: from the desktop window's keyboard (SDL2 text input, see
// UIWindowBackend.h) in the player, from the test in tests. Main thread only.
#include "Platform/UIKit/UIGeometry.h"

#include <string>

// How the keyboard is shown: the layout (passed through as its number), the flags and the
// placeholder shown while the text is empty.
struct UIKeyboardConfiguration
{
    unsigned keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alertAppearance = false;
    std::string placeholder;
};

// Shows the keyboard with the configuration and the text (UTF-8); clears the done flag.
void UIKeyboardShow(const UIKeyboardConfiguration& configuration, const std::string& text);
// Shows it again with its last configuration and text; clears the done flag.
void UIKeyboardShowAgain();
// Hides the keyboard and sets the done flag; the text stays.
void UIKeyboardHide();
bool UIKeyboardIsVisible();
const UIKeyboardConfiguration& UIKeyboardGetConfiguration();

// The text of the field the keyboard types into, UTF-8.
const std::string& UIKeyboardGetText();
void UIKeyboardSetText(const std::string& text);

// Set when the keyboard closed (the user finished the text, or it was hidden); cleared by
// showing.
bool UIKeyboardIsDone();

// Hides the text field shown above the keyboard (all keyboards).
void UIKeyboardSetInputHidden(bool hidden);
bool UIKeyboardIsInputHidden();

// The screen part the keyboard covers, in points from the top left of the main screen: the
// bottom 216 points in portrait, 162 in landscape; an empty rect while hidden.
CGRect UIKeyboardGetFrame();

// Typing, ignored while the keyboard is hidden: text appended at the end (UTF-8), the last
// character removed, and the return key, which adds a line break to a multi-line text and
// otherwise finishes the text (the keyboard hides, done set).
void UIKeyboardInsertText(const char* utf8);
void UIKeyboardDeleteBackward();
void UIKeyboardPressReturn();

// The first responder (UITextInput.h): the editor the keyboard types into. Showing for an editor
// hides the keyboard of another one first; GetText, SetText and typing then use the editor's text.
// Every show posts UIKeyboardDidShowNotification and UIKeyboardDidChangeFrameNotification with
// the keyboard's frame; every hide of a shown keyboard posts UIKeyboardWillHideNotification and
// then UIKeyboardDidChangeFrameNotification with a frame just below the screen.
class UITextInputView;
void UIKeyboardShowFor(UITextInputView* editor, const UIKeyboardConfiguration& configuration);
UITextInputView* UIKeyboardGetFirstResponder();
// An editor going away stops being the first responder (the keyboard hides without notifications).
void UIKeyboardForgetFirstResponder(UITextInputView* editor);
