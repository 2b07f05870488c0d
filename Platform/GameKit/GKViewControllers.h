#pragma once
// Stand-in for the game service's own screens: the achievements and the leaderboard view
// controllers (Platform/UIKit), each telling its delegate when the player closes it. Nothing is
// drawn; presenting one is the presenter's modal view controller (UIViewController). Main thread.
#include "Platform/UIKit/UIView.h"

#include <string>

class GKScreenDelegate
{
public:
    virtual ~GKScreenDelegate() {}
    // achievementViewControllerDidFinish: / leaderboardViewControllerDidFinish:
    virtual void ScreenDidFinish(UIViewController& controller) = 0;
};

class GKScreenViewController : public UIViewController
{
public:
    // Not owned.
    void SetScreenDelegate(GKScreenDelegate* delegate) { m_Delegate = delegate; }
    GKScreenDelegate* GetScreenDelegate() const { return m_Delegate; }
    // The player closing the screen (tests): tells the delegate, which may release this.
    void Close()
    {
        if (m_Delegate != nullptr)
            m_Delegate->ScreenDidFinish(*this);
    }

private:
    GKScreenDelegate* m_Delegate = nullptr;
};

class GKAchievementViewController : public GKScreenViewController
{
};

class GKLeaderboardViewController : public GKScreenViewController
{
public:
    bool hasCategory = false;
    std::string category;
    int timeScope = 2;
};
