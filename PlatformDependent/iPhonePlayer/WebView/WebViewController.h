#pragma once
// An in-application web page with a Close button under it: the page fills the window below the
// status bar, the button the strip at the bottom. Closing removes both, hides the status bar and
// resumes the player. A page that fails to load shows an error page with the failure's
// description. Nothing in the player opens one yet; it is complete for the code that will.
// Main thread only.
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWebView.h"

#include <memory>
#include <string>

class WebViewController : public UIViewController, public UIWebViewDelegate
{
public:
    // Makes the web view (frame (0, 16, 320, 432), white, pages scaled to fit, this controller
    // as its delegate) and the button (system type 1, frame (0, 448, 320, 32), "Close", clear).
    WebViewController();
    // Removes both views from the window.
    ~WebViewController() override;

    // Adds the page and the button to the key window, shows the status bar and loads the URL.
    void Load(const std::string& url);
    // The button's action: removes both views, hides the status bar, resumes the player.
    void Action();

    void WebViewDidFailLoadWithError(UIWebView& view, const std::string& localizedDescription) override;

    UIWebView& GetWebView() { return *m_WebView; }
    UIButton& GetCloseButton() { return *m_CloseButton; }

private:
    std::unique_ptr<UIWebView> m_WebView;
    std::unique_ptr<UIButton> m_CloseButton;
};
