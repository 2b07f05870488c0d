// The view layer's additions for the plug-ins: hidden views get no touches, modal controllers,
// the status bar, URLs kept (nothing opens), the device orientation, and the one-button alert's
// console line.
#include "Platform/UIKit/UIAlertView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(UIViewAdditionsTest, TheTouchTargetIsTheFrontViewShown)
{
    unsetenv("DISPLAY");
    UIWindow window(CGRect{0.0f, 0.0f, 10.0f, 10.0f});
    UIView back(CGRect{0.0f, 0.0f, 10.0f, 10.0f});
    UIView front(CGRect{0.0f, 0.0f, 10.0f, 10.0f});
    EXPECT_EQ(window.GetTouchTarget(), &window);
    window.AddSubview(&back);
    window.AddSubview(&front);
    EXPECT_EQ(window.GetTouchTarget(), &front);
    front.hidden = true;
    EXPECT_EQ(window.GetTouchTarget(), &back);
    back.hidden = true;
    EXPECT_EQ(window.GetTouchTarget(), &window);
}

TEST(UIViewAdditionsTest, AModalControllerIsShownUntilDismissed)
{
    UIViewController presenter, modal;
    EXPECT_EQ(presenter.GetModalViewController(), nullptr);
    presenter.PresentModalViewController(&modal, true);
    EXPECT_EQ(presenter.GetModalViewController(), &modal);
    presenter.DismissModalViewController(false);
    EXPECT_EQ(presenter.GetModalViewController(), nullptr);
}

TEST(UIViewAdditionsTest, StatusBarUrlsAndOrientationAreKept)
{
    EXPECT_TRUE(UIApplicationIsStatusBarHidden()) << "hidden at start";
    UIApplicationSetStatusBarHidden(false, true);
    EXPECT_FALSE(UIApplicationIsStatusBarHidden());
    UIApplicationSetStatusBarHidden(true, false);

    UIApplicationClearOpenedURLs();
    EXPECT_FALSE(UIApplicationOpenURL("sms:123")) << "nothing opens here";
    EXPECT_FALSE(UIApplicationOpenURL("http://example.invalid/"));
    EXPECT_EQ(UIApplicationGetOpenedURLs(), (std::vector<std::string>{"sms:123", "http://example.invalid/"}));
    UIApplicationClearOpenedURLs();

    EXPECT_EQ(UIDeviceGetOrientation(), 1) << "portrait unless set";
    UIDeviceSetOrientation(4);
    EXPECT_EQ(UIDeviceGetOrientation(), 4);
    UIDeviceResetSettings();
    EXPECT_EQ(UIDeviceGetOrientation(), 1);
}

TEST(UIViewAdditionsTest, AnAlertPrintsOneConsoleLineAndIsRecorded)
{
    UIAlertViewClearShown();
    std::fflush(stdout);
    char path[] = "/tmp/mirel-alert-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    UIAlertView("Title", "The message", "Ok").Show();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    char buffer[256] = {};
    const ssize_t read = pread(file, buffer, sizeof(buffer) - 1, 0);
    close(file);
    unlink(path);
    EXPECT_EQ(std::string(buffer, read > 0 ? static_cast<size_t>(read) : 0), "Alert: Title | The message | [Ok]\n");
    ASSERT_EQ(UIAlertViewGetShown().size(), 1u);
    EXPECT_EQ(UIAlertViewGetShown()[0].message, "The message");
    EXPECT_EQ(UIAlertViewGetShown()[0].button, "Ok");
}
