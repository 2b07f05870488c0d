#pragma once
// Stand-in for the message compose sheet of the platform's MessageUI: whether the device can
// send text messages (a setting, off on this system: it has no messaging), and the compose
// controller with its body, recipients and delegate. The user's finishing of a presented sheet
// comes from tests (MFMessageComposeFinish). Main thread only.
#include "Platform/UIKit/UIView.h"

#include <string>
#include <vector>

enum MessageComposeResult
{
    MessageComposeResultCancelled = 0,
    MessageComposeResultSent = 1,
    MessageComposeResultFailed = 2,
};

class MFMessageComposeViewController;

class MFMessageComposeViewControllerDelegate
{
public:
    virtual ~MFMessageComposeViewControllerDelegate() {}
    // messageComposeViewController:didFinishWithResult:
    virtual void MessageComposeDidFinish(MFMessageComposeViewController* controller, int result) = 0;
};

class MFMessageComposeViewController : public UIViewController
{
public:
    // canSendText
    static bool CanSendText();

    std::string body;
    std::vector<std::string> recipients;
    MFMessageComposeViewControllerDelegate* messageComposeDelegate = nullptr;   // not owned
};

// Whether CanSendText answers yes (no unless set).
void MFSetCanSendText(bool canSend);

// The user finishing the sheet that `presenter` shows modally: its delegate hears the result
// (any number; the platform's are MessageComposeResult). False when no compose sheet is shown.
bool MFMessageComposeFinish(UIViewController* presenter, int result);
