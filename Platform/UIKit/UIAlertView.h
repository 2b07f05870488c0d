#pragma once
// Stand-in for UIKit's alert view with one button: a title, a message and the button's text.
// Showing it prints one console line (standard output), "Alert: <title> | <message> | [<button>]",
// as this system has nowhere else to show it, and records it for tests. Main thread only.
#include <string>
#include <vector>

struct UIAlertViewRecord
{
    std::string title;
    std::string message;
    std::string button;
};

class UIAlertView
{
public:
    UIAlertView(const std::string& title, const std::string& message, const std::string& cancelButton)
        : m_Record{title, message, cancelButton}
    {
    }

    void Show();
    const UIAlertViewRecord& GetRecord() const { return m_Record; }

private:
    UIAlertViewRecord m_Record;
};

// The alerts shown since the last clear, oldest first.
std::vector<UIAlertViewRecord> UIAlertViewGetShown();
void UIAlertViewClearShown();
