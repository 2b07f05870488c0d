// The in-application web page: its two views, loading over a loopback server (the page kept,
// the delegate told on the main run loop), the error page on a failure and closing.
#include "PlatformDependent/iPhonePlayer/WebView/WebViewController.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/Support/RecordingHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// Exact comparison is fine here because the layouts are whole numbers, which floats hold without
// rounding.
bool SameFrame(const CGRect& a, const CGRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// A delegate call arrives as one item of the main run loop once the fetch is done: the loop is
// run until the view says the load ended (bounded).
void RunUntilLoaded(UIWebView& view)
{
    // The limit turns a load that never ends into a failed check instead of a hanging test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view.IsLoading() && std::chrono::steady_clock::now() < deadline)
    {
        // The zero wait keeps a pass from blocking, so the deadline is looked at between passes.
        RunLoop::GetMain().RunInMode(kRunLoopDefaultMode, 0.0, true);
        std::this_thread::yield();
    }
    EXPECT_FALSE(view.IsLoading());
}

// The window is made key and visible because Load puts the controller's views into it. The status
// bar starts hidden so that a test can see Load show it.
class WebViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without DISPLAY the process has no default X display to connect to, so the tests behave
        // the same on a desktop and on a machine without a screen.
        unsetenv("DISPLAY");
        window.MakeKeyAndVisible();
        UIApplicationSetStatusBarHidden(true, false);
    }
    UIWindow window {CGRect {0.0f, 0.0f, 320.0f, 480.0f}};
};

TEST_F(WebViewControllerTest, ThePageAndTheCloseButtonAreLaidOutUnderTheStatusBar)
{
    WebViewController controller;
    UIWebView& page = controller.GetWebView();
    UIButton& close = controller.GetCloseButton();
    // The three parts fill the 480 points without a gap: the page runs from 16 to 448 and the
    // button from 448 to 480.
    EXPECT_TRUE(SameFrame(page.GetFrame(), CGRect {0.0f, 16.0f, 320.0f, 432.0f}));
    EXPECT_TRUE(SameFrame(close.GetFrame(), CGRect {0.0f, 448.0f, 320.0f, 32.0f}));
    EXPECT_TRUE(page.scalesPageToFit);
    EXPECT_EQ(page.backgroundColor.red, 1.0f);
    EXPECT_EQ(page.delegate, &controller);
    EXPECT_EQ(close.buttonType, 1);
    EXPECT_EQ(close.title, "Close");
    EXPECT_EQ(close.backgroundColor.alpha, 0.0f);
    EXPECT_EQ(page.GetSuperview(), nullptr) << "shown only by Load";
}

TEST_F(WebViewControllerTest, ALoadedPageIsKeptAndClosingRemovesBothViews)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(200, "OK", "<p>news</p>"); });
    WebViewController controller;
    controller.Load(server.Url("/news"));
    // Both views are up as soon as Load returns, before the page has arrived.
    EXPECT_EQ(controller.GetWebView().GetSuperview(), &window);
    EXPECT_EQ(controller.GetCloseButton().GetSuperview(), &window);
    EXPECT_FALSE(UIApplicationIsStatusBarHidden());
    RunUntilLoaded(controller.GetWebView());
    EXPECT_EQ(controller.GetWebView().GetPage(), "<p>news</p>");
    // The server answers every path alike, so the recorded request is what proves the right one
    // was asked for. The count is asserted first because the next line indexes the list.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/news");

    // A touch that begins and ends on the button closes the page.
    UITouch touch;
    touch.x = 100.0f;
    // The button covers 448 to 480 from top to bottom and the full width, so (100, 460) lies
    // inside it.
    touch.y = 460.0f;
    controller.GetCloseButton().TouchesBegan({touch}, UIEvent {});
    controller.GetCloseButton().TouchesEnded({touch}, UIEvent {});
    EXPECT_EQ(controller.GetWebView().GetSuperview(), nullptr);
    EXPECT_EQ(controller.GetCloseButton().GetSuperview(), nullptr);
    EXPECT_TRUE(UIApplicationIsStatusBarHidden());
}

TEST_F(WebViewControllerTest, AFailedLoadShowsTheErrorPageWithTheDescription)
{
    // A body comes with the 500, but the status alone makes the load a failure and the page shows
    // the error text instead of "broken".
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::Response(500, "Internal Server Error", "broken"); });
    WebViewController controller;
    controller.Load(server.Url("/page"));
    RunUntilLoaded(controller.GetWebView());
    EXPECT_EQ(controller.GetWebView().GetPage(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>The server answered 500.</font></center></html>");

    // The same controller loads again without being closed. The unsupported scheme must end in the
    // error page by the same path, replacing the earlier message.
    controller.Load("ftp://127.0.0.1/file");
    RunUntilLoaded(controller.GetWebView());
    EXPECT_EQ(controller.GetWebView().GetPage(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>The URL's scheme is not supported.</font></center></html>");
}

// A view that goes while its page loads tells no one.
TEST_F(WebViewControllerTest, AViewDestroyedWhileLoadingCallsNoDelegate)
{
    // Both outcomes raise the same counter, so neither a finish nor a failure can slip by. The
    // delegate is declared outside the inner block and so outlives the view.
    struct Counting : UIWebViewDelegate
    {
        int calls = 0;
        void WebViewDidFinishLoad(UIWebView&) override { ++calls; }
        void WebViewDidFailLoadWithError(UIWebView&, const std::string&) override { ++calls; }
    } delegate;
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::kStall; });
    {
        UIWebView view(CGRect {0.0f, 0.0f, 10.0f, 10.0f});
        view.delegate = &delegate;
        view.LoadRequest(server.Url("/slow"));
        // Waiting for the request makes sure the view goes in the middle of the load and not
        // before it has started.
        ASSERT_TRUE(server.WaitForRequests(1));
    }
    // A delegate call left in the queue would be delivered by this pass and counted.
    RunLoop::GetMain().RunInMode(kRunLoopDefaultMode, 0.0, false);
    EXPECT_EQ(delegate.calls, 0);
}
} // namespace
