/*
 * Shows a web page over the player until the button's callback runs Action, which takes both views
 * out and resumes the player. The controller keeps owning the views after a close, so Load can add
 * them again.
 */
#include "PlatformDependent/iPhonePlayer/WebView/WebViewController.h"

#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Misc/Player/Player.h"

namespace
{
constexpr int kSystemButton = 1;
constexpr const char* kErrorPage = "<html><center><font size=+5 color='red'>An error occurred:<br>%@</font></center></html>";
} // namespace

// The frames meet without a gap: 16 + 432 = 448, where the button starts.
WebViewController::WebViewController()
    : m_WebView(std::make_unique<UIWebView>(CGRect {0.0f, 16.0f, 320.0f, 432.0f}))
    , m_CloseButton(std::make_unique<UIButton>(kSystemButton, CGRect {0.0f, 448.0f, 320.0f, 32.0f}))
{
    m_WebView->backgroundColor = UIColor::White();
    m_WebView->scalesPageToFit = true;
    m_WebView->delegate = this;
    m_CloseButton->title = "Close";
    m_CloseButton->backgroundColor = UIColor {0.0f, 0.0f, 0.0f, 0.0f};
    m_CloseButton->touchUpInside = [this] { Action(); };
}

WebViewController::~WebViewController()
{
    // The window was given raw pointers, so both views must leave it before the unique_ptr members
    // free them.
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
}

void WebViewController::Load(const std::string& url)
{
    if (UIWindow* window = UIWindow::GetKeyWindow())
    {
        window->AddSubview(m_WebView.get());
        window->AddSubview(m_CloseButton.get());
    }
    UIApplicationSetStatusBarHidden(false, true);
    m_WebView->LoadRequest(url);
}

void WebViewController::Action()
{
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
    UIApplicationSetStatusBarHidden(true, true);
    SetPlayerPause(kPlayerRunning);
}

void WebViewController::WebViewDidFailLoadWithError(UIWebView& view, const std::string& localizedDescription)
{
    // The format's one placeholder ("%@") takes the description.
    std::string page = kErrorPage;
    // The search runs before the description goes in, so a "%@" inside the description stays as
    // plain text.
    page.replace(page.find("%@"), 2, localizedDescription);
    view.LoadHTMLString(page);
}
