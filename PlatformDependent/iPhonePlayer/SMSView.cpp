#include "PlatformDependent/iPhonePlayer/SMSView.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

void CoverWindowSubviews(UIWindow* window, UIView* cover)
{
    if (window == nullptr)
        return;
    for (UIView* view : window->GetSubviews())
    {
        view->exclusiveTouch = false;
        view->multipleTouchEnabled = false;
        view->tag = 1;
        view->hidden = true;
    }
    window->AddSubview(cover);
}

void ShowTaggedSubviews(UIWindow* window)
{
    if (window == nullptr)
        return;
    // A copy: bringing a view to the front reorders the list.
    const std::vector<UIView*> subviews = window->GetSubviews();
    for (UIView* view : subviews)
    {
        if (view->tag != 1)
            continue;
        view->exclusiveTouch = true;
        view->multipleTouchEnabled = true;
        view->hidden = false;
        window->BringSubviewToFront(view);
    }
}

bool ReadBundleText(const char* name, std::string& text)
{
    const std::string path = NSBundlePathForResource(name, "txt");
    if (path.empty())
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

SMSView::SMSView() : m_OwnView(new UIView(UIScreenGetMainBounds()))
{
    SetView(m_OwnView.get());
}

SMSView::~SMSView() = default;

void SMSView::Start(const std::string& number, const std::string& text, int mode)
{
    UIApplicationSetStatusBarHidden(false, true);
    m_N = 0;
    if (mode == 1)
    {
        // The system's messages application takes over (this system opens no "sms:" URL).
        UIApplicationOpenURL("sms:" + number);
        return;
    }
    if (mode != 0)
        return;
    m_MassageText = text;
    m_MassageNumber.assign(1, number);
    m_NewWindow = UIWindow::GetKeyWindow();
    CoverWindowSubviews(m_NewWindow, GetView());
}

void SMSView::Send()
{
    if (!MFMessageComposeViewController::CanSendText())
        return;
    std::unique_ptr<MFMessageComposeViewController> composer(new MFMessageComposeViewController());
    composer->body = m_MassageText;
    composer->recipients = m_MassageNumber;
    composer->messageComposeDelegate = this;
    DismissModalViewController(false);
    PresentModalViewController(composer.get(), true);
    m_Composer = std::move(composer);
}

void SMSView::MessageComposeDidFinish(MFMessageComposeViewController* /*controller*/, int result)
{
    switch (result)
    {
    case MessageComposeResultCancelled: LogString("Result: canceled"); break;
    case MessageComposeResultSent: LogString("Result: sent"); break;
    case MessageComposeResultFailed: LogString("Result: failed"); break;
    default: LogString("Result: not sent"); break;
    }
    Return();
    DismissModalViewController(true);
}

void SMSView::Back()
{
    UIApplicationSetStatusBarHidden(true, true);
    GetView()->RemoveFromSuperview();
    ShowTaggedSubviews(m_NewWindow);
    // The window is the application's: no pointer to it is kept past the restore.
    m_NewWindow = nullptr;
}

int SMSView::CheckRotate() const
{
    switch (UIDeviceGetOrientation())
    {
    case 1:
    case 2: return -1;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
    }
}

int SMSView::GetProvider() const
{
    std::string text;
    if (!ReadBundleText("provider", text))
        return 0;
    // The leading integer (after white space, with a sign), 0 when the text has none; a value
    // past the integer range stops at its limit.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

std::string SMSView::GetAgent() const
{
    std::string text;
    return ReadBundleText("agent", text) ? text : std::string("0");
}

SMSView& GetSMSView()
{
    // Made on first use rather than before main: the screen's settings it reads must exist first.
    static SMSView* view = new SMSView();
    return *view;
}
