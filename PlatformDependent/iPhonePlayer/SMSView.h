#pragma once
// The SMS plug-in's view controller: covers the game's views with its own (empty) view, presents
// the platform's message compose sheet for one number and text, reports when the sheet finished
// (`n`), follows the device orientation, and restores the game's views. It also answers the two
// bundle values "provider" (an integer) and "agent" (a text). One instance (GetSMSView), made on
// first use and never released. Main thread only.
#include "Platform/MessageUI/MFMessageComposeViewController.h"

#include <memory>
#include <string>
#include <vector>

class UIWindow;

class SMSView : public UIViewController, public MFMessageComposeViewControllerDelegate
{
public:
    SMSView();
    ~SMSView() override;

    // Start:with:with: the status bar is shown and n reset; mode 1 opens "sms:<number>" with the
    // system; mode 0 hides the key window's subviews (tag 1) and puts this view over them; other
    // modes do nothing more.
    void Start(const std::string& number, const std::string& text, int mode);
    // Presents the compose sheet when the device can send text; nothing otherwise.
    void Send();
    // Hides the status bar, removes this view and shows the views Start hid (tag 1) again, in front.
    void Back();
    // n = 1: the sheet finished.
    void Return() { m_N = 1; }
    int GetN() const { return m_N; }
    // The device orientation as the game's code: portrait or upside down -1, landscape left 1,
    // landscape right 2, any other 0.
    int CheckRotate() const;
    // The leading integer of the bundle's "provider.txt", 0 when missing or unreadable.
    int GetProvider() const;
    // The text of the bundle's "agent.txt", "0" when missing or unreadable.
    std::string GetAgent() const;

    void MessageComposeDidFinish(MFMessageComposeViewController* controller, int result) override;

private:
    UIWindow* m_NewWindow = nullptr;               // the key window while the view is shown; not owned
    std::vector<std::string> m_MassageNumber;      // the sheet's recipients (one number)
    std::string m_MassageText;                     // the sheet's body
    int m_N = 0;
    std::unique_ptr<UIView> m_OwnView;
    std::unique_ptr<MFMessageComposeViewController> m_Composer;
};

SMSView& GetSMSView();

// Hides every subview of window (exclusive and multiple touch off, tag 1) and adds cover on top;
// ShowTaggedSubviews undoes it for the subviews with tag 1 and brings each to the front. Shared
// by the SMS and store views.
void CoverWindowSubviews(UIWindow* window, UIView* cover);
void ShowTaggedSubviews(UIWindow* window);

// A bundle resource "<name>.txt" as text; false when it is missing or cannot be read.
bool ReadBundleText(const char* name, std::string& text);
