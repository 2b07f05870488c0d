#pragma once
// Stand-in for the platform services' on-screen keyboard, over the system keyboard of the view
// layer (Platform/UIKit/UIKeyboard.h), which holds the one text, the done flag and the area all
// keyboard objects share. A keyboard object keeps how it was opened (type, flags, placeholder)
// so that it can be shown again. No toolbar or input line is drawn. Main thread only. The
// platform-services area replaces this file.
#include "Runtime/Math/Rect.h"

#include <string>

class TouchScreenKeyboard
{
public:
    // Stores the settings, sets the keyboard's text and shows it (a text view for multi-line
    // entry, else a text field). The type is passed on unchanged.
    TouchScreenKeyboard(const char* text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                        const char* placeholder);
    // Frees the settings only: a keyboard on screen stays as it is.
    ~TouchScreenKeyboard() = default;

    TouchScreenKeyboard(const TouchScreenKeyboard&) = delete;
    TouchScreenKeyboard& operator=(const TouchScreenKeyboard&) = delete;

    // The keyboard's current text, UTF-8.
    std::string GetText() const;
    void SetText(const char* text);
    // True shows the keyboard again with this object's settings, false hides it.
    void SetActive(bool active);

    unsigned GetKeyboardType() const { return m_KeyboardType; }
    bool IsAutocorrection() const { return m_Autocorrection; }
    bool IsMultiline() const { return m_Multiline; }
    bool IsSecure() const { return m_Secure; }
    bool IsAlert() const { return m_Alert; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }

    // The platform keyboard's state, the same for every keyboard object.
    static bool IsDone();
    static bool IsVisible();
    // The screen area the keyboard covers, in points of the drawing view; empty while hidden.
    static Rectf GetArea();
    // Hides the input line above the keyboard from the next show on.
    static void SetHideInput(bool hide);

    // The shell's calls: the delegate exists from the start here; at shutdown an open keyboard
    // is hidden; no views to hide or restore around a rotation.
    static void CreateDelegate() {}
    static void CloseIfOpen();
    static void HideViewsForRotation() {}
    static void RestoreViewsAfterRotation() {}

private:
    void Show() const;

    unsigned m_KeyboardType;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
    std::string m_Placeholder;
};
