#pragma once
// Stand-in for UIKit's web view and system button as the web page controller uses them.
//
// The web view loads a page over http or https with libcurl on a thread of its own and tells its
// delegate, on the main run loop, that the load started and then finished or failed (with the
// transport's description of the failure, or the server's status). The page is kept, not
// rendered: nothing draws web content on this system. An HTML string given to the view becomes
// its page at once. Main thread only, except where said.
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <memory>
#include <string>

class UIWebView;

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() = default;
    virtual void WebViewDidStartLoad(UIWebView&) {}
    virtual void WebViewDidFinishLoad(UIWebView&) {}
    virtual void WebViewDidFailLoadWithError(UIWebView&, const std::string& /*localizedDescription*/) {}
};

class UIWebView : public UIView
{
public:
    explicit UIWebView(const CGRect& frame);
    // Cancels a load in progress; no delegate call follows.
    ~UIWebView() override;

    UIColor backgroundColor = UIColor::White();
    bool scalesPageToFit = false;
    UIWebViewDelegate* delegate = nullptr;   // not owned

    // Starts loading the URL (a load in progress is cancelled). Only http and https are
    // fetched; another scheme fails at once with its description.
    void LoadRequest(const std::string& url);
    // The page becomes the text (as loaded from baseURL, kept for what the page names).
    void LoadHTMLString(const std::string& html, const std::string& baseURL = std::string());
    const std::string& GetPage() const { return m_Page; }
    const std::string& GetURL() const { return m_URL; }
    bool IsLoading() const { return m_Loading; }

private:
    struct Load;
    void Cancel();
    void Finished(bool ok, const std::string& body, const std::string& description);

    std::string m_Page;
    std::string m_URL;
    bool m_Loading = false;
    std::shared_ptr<Load> m_Load;
};

// A system button: a view with a title whose action runs when a touch that began on it ends on
// it (touch-up-inside).
class UIButton : public UIView
{
public:
    UIButton(int buttonType, const CGRect& frame) : UIView(frame), buttonType(buttonType) {}

    int buttonType;
    std::string title;
    UIColor backgroundColor = UIColor::White();
    std::function<void()> touchUpInside;

    // Runs the action as a touch up inside would.
    void SendActions();
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;

private:
    bool m_Tracking = false;
};
