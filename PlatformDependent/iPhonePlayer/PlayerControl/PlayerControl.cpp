/*
 * Holds the one table of functions through which pausing, views and video controllers are reached.
 * GetPlayerControl returns it by reference, so entries are replaced in place and take effect at
 * the next call through the table.
 */
#include "PlatformDependent/iPhonePlayer/PlayerControl/PlayerControl.h"

#include "Platform/MediaPlayer/MPMoviePlayerViewController.h"
#include "Platform/UIKit/UIView.h"
#include "Runtime/Misc/Player/Player.h"

namespace
{
void PauseForApplication(bool paused) { SetPlayerPause(paused ? kPlayerPausedInBackground : kPlayerRunning); }
UIView* KeyWindowView() { return UIWindow::GetKeyWindow(); }
UIViewController* KeyWindowRoot() { return UIWindow::GetKeyWindow() != nullptr ? UIWindow::GetKeyWindow()->GetRootViewController() : nullptr; }
UIWindow* KeyWindow() { return UIWindow::GetKeyWindow(); }
MPMoviePlayerViewController* PlainVideoViewController(const std::string& url) { return new MPMoviePlayerViewController(url); }

// Filled by position: the order has to follow the fields of PlayerControl.
PlayerControl Defaults() { return PlayerControl{&PauseForApplication, &SetPlayerPause, &KeyWindowView, &KeyWindowRoot, &KeyWindow, &PlainVideoViewController}; }
PlayerControl s_Control = Defaults();
}

PlayerControl& GetPlayerControl() { return s_Control; }
void ResetPlayerControl() { s_Control = Defaults(); }
