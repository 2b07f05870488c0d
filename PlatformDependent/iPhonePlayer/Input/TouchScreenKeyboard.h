#pragma once
// The engine's on-screen keyboard objects over the keyboard controller (KeyboardDelegate.h). A
// keyboard object is a small record of how it was opened (type, flags, placeholder); the text,
// the done, canceled and visible flags and the covered area are the controller's, the same for
// every object. Main thread only.
#include "Runtime/Math/Rect.h"

#include <string>

class UIView;

class TouchScreenKeyboard
{
public:
    // Fills the record, makes the controller when needed, sets its text and shows the keyboard.
    // A keyboard type outside 0-7 is refused (logged): nothing is shown.
    TouchScreenKeyboard(const char* text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                        const char* placeholder);
    // Frees the record only: a keyboard on screen stays as it is.
    ~TouchScreenKeyboard() = default;

    TouchScreenKeyboard(const TouchScreenKeyboard&) = delete;
    TouchScreenKeyboard& operator=(const TouchScreenKeyboard&) = delete;

    // The editor's text (the text view for a multi-line record, else the text field) when it has
    // some, else the stored text; UTF-8.
    std::string GetText() const;
    // Sets the editor's text (by this record's multiline flag) and the stored text.
    void SetText(const char* text);
    // True shows the keyboard with this record's settings, false hides it.
    void SetActive(bool active);

    unsigned GetKeyboardType() const { return m_KeyboardType; }
    bool IsAutocorrection() const { return m_Autocorrection; }
    bool IsMultiline() const { return m_Multiline; }
    bool IsSecure() const { return m_Secure; }
    bool IsAlert() const { return m_Alert; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }

    // Shows the keyboard; an active one is hidden first. False (logged) for a type outside 0-7.
    static bool Show(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const std::string& placeholder);
    static void Hide();
    static bool IsDone();
    static bool IsCanceled();
    // The system keyboard is on screen (false while no controller exists).
    static bool IsVisible();
    // The screen area the keyboard covers, in points of the drawing view; (0, 0, 0, 0) while hidden.
    static Rectf GetArea();
    // Hides the input line above the keyboard from the next show on (pads keep it: types 4-6).
    static void SetHideInput(bool hide);
    // Whether the last show hid the input line.
    static bool IsInputHidden();
    // The views' place: given rectangle of the system keyboard (x, y, w, h) in the drawing view.
    static void LayoutViews(float x, float y, float width, float height);
    // The area becomes (0, 0, 0, 0): the keyboard is going.
    static void ClearArea();

    // The shell's calls: the controller at the run loop's set-up; at shutdown an open keyboard is
    // hidden; before and after an interface rotation the views hide and come back.
    static void CreateDelegate();
    static void CloseIfOpen();
    static void HideViewsForRotation();
    static void RestoreViewsAfterRotation();

    // The view the editors and toolbars are added to; null (the default): the key window's front
    // view, the drawing view.
    static void SetParentView(UIView* view);

private:
    unsigned m_KeyboardType;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
    std::string m_Placeholder;
};
