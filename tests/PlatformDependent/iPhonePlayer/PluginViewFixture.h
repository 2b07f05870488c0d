#pragma once
// A key window holding two game views (as the player's window holds its views), headless, for
// the SMS and purchase plug-ins' tests; the status bar hidden, the device in portrait.
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class PluginViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        m_Window.reset(new UIWindow(CGRect{0.0f, 0.0f, 320.0f, 480.0f}));
        m_First.reset(new UIView(CGRect{0.0f, 0.0f, 320.0f, 480.0f}));
        m_Second.reset(new UIView(CGRect{0.0f, 0.0f, 10.0f, 10.0f}));
        m_Window->AddSubview(m_First.get());
        m_Window->AddSubview(m_Second.get());
        m_Window->MakeKeyAndVisible();
        UIApplicationSetStatusBarHidden(true, false);
        UIApplicationClearOpenedURLs();
        UIDeviceSetOrientation(1);
    }

    void TearDown() override
    {
        m_Second.reset();
        m_First.reset();
        m_Window.reset();
    }

    // The two game views are shown as they were at the start (after a Back: tag 1, touch flags on,
    // in their order), and nothing else is in the window.
    void ExpectGameViewsBack(bool restored)
    {
        ASSERT_EQ(m_Window->GetSubviews().size(), 2u);
        EXPECT_EQ(m_Window->GetSubviews()[0], m_First.get());
        EXPECT_EQ(m_Window->GetSubviews()[1], m_Second.get());
        for (UIView* view : {m_First.get(), m_Second.get()})
        {
            EXPECT_FALSE(view->hidden);
            EXPECT_EQ(view->tag, restored ? 1 : 0);
            EXPECT_EQ(view->exclusiveTouch, restored);
            EXPECT_EQ(view->multipleTouchEnabled, restored);
        }
    }

    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<UIView> m_First;
    std::unique_ptr<UIView> m_Second;
};
